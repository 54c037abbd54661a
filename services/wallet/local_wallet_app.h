#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/web_request.h"
#include "platform/stand_in.h"
#include "platform/wallet/bridge_socket.h"
#include "platform/wallet/wallet_connect_session.h"

// A wallet app on the same device, as the game's "wc:" links reach it: given a full connection URI
// it joins the URI's bridge, reads the session request and approves it with its account and chain id,
// rejects it, or stays silent; later it can end the session from its side. Any other request of the
// game (signing, transactions) is answered with an error: it signs nothing. Opening it sends the game
// the application pause, and its answer is followed by the resume, as switching apps would. What it
// did goes to wallet_app.jsonl in the data folder (never the URI or the key).
namespace services::wallet {

class LocalWalletApp {
 public:
  enum class Mode { Approve, Reject, Silent };

  struct Settings {
    std::string account = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
    int chainId = 137;
    standin::wallet::ClientMeta meta{"Local Wallet", "The simulated wallet app", "https://wallet.local.test", {}};
    engine::WebSettings web;
  };

  // Delivers an application notice to the game; the default posts to the world that opened the link.
  using GameNotice = std::function<void(bool paused)>;

  explicit LocalWalletApp(Settings settings);
  ~LocalWalletApp();
  LocalWalletApp(const LocalWalletApp&) = delete;
  LocalWalletApp& operator=(const LocalWalletApp&) = delete;

  // Answers every "wc:" link the engine opens from now on, until destroyed.
  void ListenToOpenedLinks();
  // Handles one opened link: the game is paused, the wallet answers, the game resumes.
  void Open(const std::string& link);

  // Test controls.
  void SetMode(Mode mode);
  void SetChainId(int chainId);
  void SetAccount(std::string account);
  void SetGameNotice(GameNotice notice);
  // Ends the approved session from the wallet's side.
  void EndSession();
  // Session requests answered (approved or rejected) so far, and those left silent.
  int Answered() const;
  int Ignored() const;
  int LinksOpened() const;
  // A connection link is in hand: opened, and its session request neither answered nor left silent
  // yet, nor the link refused.
  bool Answering() const;
  bool HasSession() const;
  const standin::SentLog& sent() const { return sent_; }

 private:
  struct Link;
  void Join(const standin::wallet::ConnectionUri& uri, const GameNotice& notice, int link);
  void Handled(int link);
  void OnMessage(const std::string& text);
  void Answer(const engine::json::Json& request);
  void Publish(const std::string& topic, const engine::json::Json& message);

  mutable std::mutex mutex_;
  Settings settings_;
  Mode mode_ = Mode::Approve;
  GameNotice notice_;
  engine::EventToken linkToken_;
  std::shared_ptr<standin::wallet::BridgeSocket> socket_;
  standin::wallet::SessionKey key_{};
  std::string walletId_;
  std::string handshakeTopic_;
  std::string peerId_;
  bool sessionOpen_ = false;
  GameNotice pendingResume_;
  int answered_ = 0;
  int ignored_ = 0;
  int linksOpened_ = 0;
  // Connection links numbered as they are opened, and the last one handled.
  int linkNumber_ = 0;
  int handledLink_ = 0;
  std::vector<std::thread> workers_;
  standin::SentLog sent_{"wallet_app.jsonl"};
};

}  // namespace services::wallet
