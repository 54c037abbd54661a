#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/texture.h"
#include "platform/wallet/wallet_connect_session.h"

namespace starlume::wallet {

enum class Wallets { None = 0, MetaMask = 1, Trust = 2 };

// One wallet of the registry's list.
struct AppEntry {
  std::string id;
  std::string name;
  // The logo by size ("sm", "md", "lg") once downloaded.
  std::map<std::string, engine::Sprite> images;
};

// The designer values of the host's template, with the settings it reads: the bridge used when no
// custom one is set and the registry's address.
struct WalletConnectData {
  static constexpr std::string_view AssetPath = "Starlume/WalletConnect";

  Wallets DefaultWallet = Wallets::MetaMask;
  bool waitForWalletOnStart = true;
  std::string customBridgeUrl;
  int chainId = 1;
  standin::wallet::ClientMeta AppData;
  std::string DefaultBridgeUrl = "https://bridge.walletconnect.test";
  std::string RegistryUrl = "https://registry.walletconnect.test";

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(
        Field("DefaultWallet", &WalletConnectData::DefaultWallet),
        Field("waitForWalletOnStart", &WalletConnectData::waitForWalletOnStart),
        Field("customBridgeUrl", &WalletConnectData::customBridgeUrl), Field("chainId", &WalletConnectData::chainId),
        Field("AppName", &WalletConnectData::appName_), Field("AppDescription", &WalletConnectData::appDescription_),
        Field("AppUrl", &WalletConnectData::appUrl_), Field("AppIcons", &WalletConnectData::appIcons_),
        Field("DefaultBridgeUrl", &WalletConnectData::DefaultBridgeUrl),
        Field("RegistryUrl", &WalletConnectData::RegistryUrl));
  }
  // The client metadata from its four designer fields.
  void MakeAppData() { AppData = {appName_, appDescription_, appUrl_, appIcons_}; }

  std::string appName_;
  std::string appDescription_;
  std::string appUrl_;
  std::vector<std::string> appIcons_;
};

// The wallet-connection host: owns one WalletConnect v1 session, prepares the default wallet from the
// registry and opens the wallet app by deep link. The session's connect runs on a worker; its events
// arrive off the main thread.
class WalletConnect : public engine::Component {
 public:
  static constexpr std::string_view TemplatePath = "Starlume/WalletConnect";
  static engine::Event<>& WalletPrepared();
  // Registers the host's template with its designer data.
  static void RegisterTemplate();

  WalletConnectData data;
  std::map<std::string, AppEntry> SupportedWallets;
  // The registry's order of `SupportedWallets`.
  std::vector<std::string> SupportedWalletOrder;
  AppEntry SelectedWallet;
  engine::Event<> ConnectedEvent;
  engine::Event<const standin::wallet::SessionData&> ConnectedEventSession;

  void Initialize();
  void StartConnect();
  void OpenDeepLink();
  void OpenDeepLink(const AppEntry& wallet);
  void OpenMobileWallet();
  void OpenMobileWallet(const AppEntry& wallet);
  void Disconnect();
  engine::Routine FetchWalletList(bool downloadImages);
  engine::Routine DownloadImagesFor(std::string id, std::vector<std::string> sizes = {"sm", "md", "lg"});
  void WaitForWalletConnection(std::function<void(const standin::wallet::SessionData&)> onConnected);

  bool Connected() const;
  // The full connection URI: hand it to the wallet app only.
  std::string ConnectURL() const;
  const std::shared_ptr<standin::wallet::WalletConnectSession>& Session() const { return session_; }

 protected:
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  engine::Routine ConnectRoutine(std::function<void(const standin::wallet::SessionData&)> listener);
  engine::Routine DefaultWalletRoutine();
  engine::Routine TransportWait();
  void Teardown(bool onlyWhenConnected);

  std::shared_ptr<standin::wallet::WalletConnectSession> session_;
};

}  // namespace starlume::wallet

template <>
struct engine::EnumNames<starlume::wallet::Wallets> {
  static constexpr std::array<std::string_view, 3> names{"None", "MetaMask", "Trust"};
};
