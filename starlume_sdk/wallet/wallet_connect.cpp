/*
 * Runs the wallet side of the game over a single session: a template builds the host object with
 * its designer data, and initializing it makes the session, starts the default wallet's
 * preparation and may begin a connect. Initialization has to come before a connect, as the connect
 * routine hands the session to its worker thread. That worker passes its result back through a
 * shared task, so listeners are called from the routine and not from the worker. Each request the
 * session sends is answered by opening the wallet app on the main thread. Destruction and quitting
 * both disconnect the session.
 */
#include "starlume_sdk/wallet/wallet_connect.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/web_request.h"
#include "engine/world.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::wallet {
namespace {

using standin::wallet::SessionData;

constexpr const char* kTag = "WalletConnect";

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because tolower has undefined behaviour for negative values,
  // which a plain char holding a non-ASCII byte can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// An empty text counts as blank, since all_of holds for an empty range.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// What the worker's connect leaves for the routine that waits for it.
struct ConnectTask {
  // Set after the result is written. The atomic store and load order the two, so the routine may
  // read the result without a lock once it sees true.
  std::atomic<bool> done{false};
  std::optional<engine::Result<SessionData>> result;
};

}  // namespace

engine::Event<>& WalletConnect::WalletPrepared() {
  // Created at the first call and not deleted, so the event still exists for code that runs during
  // program exit.
  static auto* event = new engine::Event<>();
  return *event;
}

void WalletConnect::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), [](engine::World& world, engine::GameObject* parent) {
    auto* object = world.CreateGameObject("WalletConnect", parent);
    auto* host = object->AddComponent<WalletConnect>();
    auto data = engine::Resources::Load<WalletConnectData>(WalletConnectData::AssetPath);
    // If the load fails, the host keeps the defaults declared in WalletConnectData and the object
    // is still made.
    if (data) {
      host->data = **data;
    } else {
      engine::Log::Error("[StarlumeSDK] The wallet connection's designer data cannot be loaded: " + data.error());
    }
    // The client metadata is not among the JSON fields, so it has to be put together after the
    // load and before Initialize copies it into the session's options.
    host->data.MakeAppData();
    return object;
  });
}

void WalletConnect::Initialize() {
  // A custom address of spaces alone is treated as not set, so the default bridge is used two
  // lines on.
  if (IsBlank(data.customBridgeUrl)) data.customBridgeUrl.clear();
  standin::wallet::WalletConnectSession::Options options;
  options.clientMeta = data.AppData;
  options.bridgeUrl = data.customBridgeUrl.empty() ? data.DefaultBridgeUrl : data.customBridgeUrl;
  options.chainId = data.chainId;
  options.web = *engine::ProcessWebSettings::Get();
  session_ = std::make_shared<standin::wallet::WalletConnectSession>(std::move(options));
  if (data.DefaultWallet != Wallets::None) StartCoroutine(DefaultWalletRoutine());
  // The handler can run after the host is gone, so it holds a handle and checks it once the posted
  // step runs.
  engine::Ref<WalletConnect> self(this);
  session_->OnSend.Subscribe([self](const engine::json::Json&) {
    // Requests go out on a worker; the link is opened on the main thread.
    if (auto* world = engine::World::Current()) {
      world->Post([self] {
        if (self.IsAlive()) self->OpenMobileWallet();
      });
    }
  });
  if (data.waitForWalletOnStart) {
    core::SLLogger::Log(kTag, "waitForWalletOnStart");
    StartConnect();
    StartCoroutine(TransportWait());
  }
}

void WalletConnect::StartConnect() {
  core::SLLogger::Log(kTag, "StartConnect");
  engine::Ref<WalletConnect> self(this);
  StartCoroutine(ConnectRoutine([self](const SessionData& session) {
    if (!self.IsAlive()) return;
    self->ConnectedEvent.Invoke();
    self->ConnectedEventSession.Invoke(session);
  }));
}

void WalletConnect::WaitForWalletConnection(std::function<void(const SessionData&)> onConnected) {
  StartCoroutine(ConnectRoutine(std::move(onConnected)));
}

engine::Routine WalletConnect::ConnectRoutine(std::function<void(const SessionData&)> listener) {
  core::SLLogger::Log(kTag, "Waiting for Wallet connection");
  auto task = std::make_shared<ConnectTask>();
  // The thread shares ownership of the task and the session, so both outlive a host that is
  // destroyed while Connect still waits. This is what allows the detach.
  std::thread([task, session = session_] {
    task->result = session->Connect();
    task->done.store(true);
  }).detach();
  auto finished = [task] { return task->done.load(); };
  co_await engine::WaitUntil{finished};
  // The star opens the optional, and the negation then asks the Result inside it whether the
  // connect failed.
  if (!*task->result) {
    core::SLLogger::LogError(kTag, "The wallet connection failed: " + task->result->error());
    co_return;
  }
  const auto& session = task->result->value();
  listener(session);
  engine::Log::Info("End of ConnectAsync");
  if (!session.accounts.empty()) engine::Prefs::SetString("Account", session.accounts[0]);
}

engine::Routine WalletConnect::TransportWait() {
  auto session = session_;
  while (!session->TransportOpen()) co_await engine::WaitForSecondsRealtime{0.5f};
  core::SLLogger::Log(kTag, "The connection URI is ready");
}

engine::Routine WalletConnect::DefaultWalletRoutine() {
  co_await FetchWalletList(false);
  // Both sides are lowered, so a registry name such as METAMASK still matches the enum's MetaMask.
  auto wanted = Lower(std::string(engine::EnumName(data.DefaultWallet)));
  std::string chosen;
  for (const auto& id : SupportedWalletOrder) {
    if (Lower(SupportedWallets[id].name) == wanted) {
      chosen = id;
      break;
    }
  }
  if (chosen.empty()) co_return;
  co_await DownloadImagesFor(chosen, {});
  // Copied after the downloads, which write into the map's entry, so the selected wallet carries
  // its logos.
  SelectedWallet = SupportedWallets[chosen];
  core::SLLogger::Log(kTag, "Setup default wallet " + SelectedWallet.name);
  WalletPrepared().Invoke();
}

engine::Routine WalletConnect::FetchWalletList(bool downloadImages) {
  auto request = engine::WebRequest::Get(data.RegistryUrl + "/data/wallets.json");
  auto done = [request] { return request->IsDone(); };
  co_await engine::WaitUntil{done};
  if (!request->Succeeded()) {
    engine::Log::Error("Error Getting Wallet Info: " + request->Error());
    co_return;
  }
  // With exceptions switched off, broken JSON comes back as a discarded value, which is tested
  // next.
  auto list = engine::json::Json::parse(request->Text(), nullptr, false);
  if (list.is_discarded() || !list.is_object()) {
    engine::Log::Error("Error Getting Wallet Info: the wallet list is not a JSON object");
    co_return;
  }
  std::map<std::string, AppEntry> wallets;
  std::vector<std::string> order;
  for (auto it = list.begin(); it != list.end(); ++it) {
    AppEntry entry;
    entry.id = it.key();
    if (it->is_object()) entry.name = it->value("name", "");
    order.push_back(entry.id);
    wallets.emplace(entry.id, std::move(entry));
  }
  // Replaced only after the full list is read, so a failed fetch leaves the former list in place.
  SupportedWallets = std::move(wallets);
  SupportedWalletOrder = std::move(order);
  if (downloadImages) {
    // A copy, because the member may be replaced by another fetch while this loop is suspended in
    // a download.
    auto ids = SupportedWalletOrder;
    for (const auto& id : ids) co_await DownloadImagesFor(id, {});
  }
}

engine::Routine WalletConnect::DownloadImagesFor(std::string id, std::vector<std::string> sizes) {
  if (sizes.empty()) sizes = {"sm", "md", "lg"};
  for (const auto& size : sizes) {
    auto request = engine::WebRequest::Get(data.RegistryUrl + "/logo/" + size + "/" + id + ".jpeg",
                                           engine::WebRequest::Kind::Texture);
    auto done = [request] { return request->IsDone(); };
    co_await engine::WaitUntil{done};
    if (!request->Succeeded()) {
      engine::Log::Error("Error Getting Wallet Icon: " + request->Error());
      continue;
    }
    // Looked up again after each wait, since the map may have been replaced meanwhile.
    auto entry = SupportedWallets.find(id);
    if (entry == SupportedWallets.end()) continue;
    entry->second.images[size] = engine::Sprite{request->texture(), {0.5f, 0.5f}, 100};
  }
}

void WalletConnect::OpenDeepLink() { engine::Application::OpenURL(ConnectURL()); }

void WalletConnect::OpenDeepLink(const AppEntry& wallet) {
  SelectedWallet = wallet;
  OpenDeepLink();
}

void WalletConnect::OpenMobileWallet() {
  auto uri = ConnectURL();
  // Cuts the URI before its version and parameters: wc:abc@1?bridge=b&key=k opens as wc:abc.
  // Without an @ the whole text is kept.
  engine::Application::OpenURL(uri.substr(0, uri.find('@')));
}

void WalletConnect::OpenMobileWallet(const AppEntry& wallet) {
  SelectedWallet = wallet;
  OpenMobileWallet();
}

void WalletConnect::Disconnect() { Teardown(true); }

bool WalletConnect::Connected() const { return session_ && session_->Connected(); }

std::string WalletConnect::ConnectURL() const { return session_ ? session_->ConnectURL() : std::string(); }

void WalletConnect::Teardown(bool onlyWhenConnected) {
  if (!session_) return;
  if (!onlyWhenConnected || session_->Connected()) session_->Disconnect();
}

void WalletConnect::OnDestroy() {
  if (!session_) return;
  // Cleared before the disconnect, so that a request sent while closing does not open the wallet
  // app.
  session_->OnSend.Clear();
  Teardown(true);
  // A connect still waiting for the wallet ends with the session.
  session_->Disconnect();
}

void WalletConnect::OnApplicationQuit() {
  if (!session_) return;
  session_->Disconnect();
  engine::Log::Info("Mobile Wallet Disonnected");
}

}  // namespace starlume::wallet
