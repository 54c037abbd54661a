#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "engine/device.h"
#include "platform/wallet/wallet_connect_session.h"
#include "services/wallet/local_bridge_relay.h"
#include "services/wallet/local_wallet_app.h"
#include "tests/support/test_world.h"
#include "tests/support/wait_until.h"

namespace services::wallet::testing_wallet {

using testing_support::WaitUntil;

// The whole text of every file in `folder`.
std::string AllFileText(const std::filesystem::path& folder);

// The local relay and registry on a free port, and the simulated wallet joined to them, with the data
// folder in a temp folder (their JSON-lines files go there).
class WalletServicesTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  standin::wallet::WalletConnectSession::Options SessionOptions(int chainId = 1) const;
  // A second relay of the test's own, with `change` made to the fixture relay's options.
  std::unique_ptr<LocalBridgeRelay> StartRelay(const std::function<void(LocalBridgeRelay::Options&)>& change);
  // Starts the session's connect on a worker and hands its link to the wallet once the session
  // request waits at the bridge.
  std::future<engine::Result<standin::wallet::SessionData>> ConnectThroughWallet(
      standin::wallet::WalletConnectSession& session);

  testing_support::TempDir temp_;
  std::unique_ptr<LocalBridgeRelay> relay_;
  std::unique_ptr<LocalWalletApp> wallet_;
  std::string previousDataPath_;
};

}  // namespace services::wallet::testing_wallet
