#include "app/court_app.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "app/backend_connection.h"
#include "app/data_folder_lock.h"
#include "app/options.h"
#include "app/plix_startup.h"
#include "app/screen_gallery.h"
#include "app/script.h"
#include "app/starlume_startup.h"
#include "app/text_front_end.h"
#include "backend/kelto/dere_razuredu_client.h"
#include "backend/sl/wavro_platform_client.h"
#include "engine/clock.h"
#include "engine/device.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/ui/query.h"
#include "engine/web_request.h"
#include "engine/world.h"
#include "game/content/content_check.h"
#include "game/level/game_scenes.h"
#include "game/scene_registration.h"
#include "sdk/ml/stored_record_texts.h"
#include "services/chain/local_chain.h"
#include "services/chain/local_chain_relay.h"
#include "services/wallet/local_bridge_relay.h"
#include "services/wallet/local_wallet_app.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"

namespace app {
namespace {

std::atomic<bool> g_interrupted{false};

void OnSignal(int) { g_interrupted.store(true); }

constexpr const char* kPrefsFile = "prefs.sqlite3";

int PrintPrefs(const CourtOptions& options) {
  auto path = std::filesystem::path(options.dataDir) / kPrefsFile;
  nlohmann::json out = nlohmann::json::object();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    auto store = engine::SqlitePrefsStore::Open(path.string());
    if (!store) {
      std::cerr << "court: " << store.error() << "\n";
      return 1;
    }
    for (auto& [key, value] : (*store)->Entries()) {
      std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
    }
    // The player-model records are kept apart from the values; shown in their stored form.
    for (auto& [key, text] : plix::ml::StoredRecordTexts(**store)) out[key] = text;
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

// Every log line goes to stderr and, with --log, to the file with its level; each line is flushed so
// a killed process keeps what it wrote.
class LogSink {
 public:
  // With the text front end on the terminal, only errors reach stderr.
  // The file is opened close-on-exec ("e"): the programs the run starts do not inherit it.
  LogSink(const std::optional<std::string>& file, bool errorsOnly) : errorsOnly_(errorsOnly) {
    if (file) file_.reset(std::fopen(file->c_str(), "we"));
  }
  bool ok(const std::optional<std::string>& file) const { return !file || file_; }
  void Write(engine::LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!errorsOnly_ || level == engine::LogLevel::Error) engine::Log::DefaultConsoleWriter(level, message);
    if (file_) {
      std::string line(engine::LogLevelName(level));
      line.append(": ").append(message).push_back('\n');
      std::fwrite(line.data(), 1, line.size(), file_.get());
      std::fflush(file_.get());
    }
  }

 private:
  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  bool errorsOnly_;
  std::mutex mutex_;
  std::unique_ptr<std::FILE, Close> file_;
};

// Whether a backend client's main loop has calls (open transport, login, consent applicability) not
// answered yet.
template <class Client>
bool MainCallsPending() {
  auto client = Client::Instance();
  return client && client->MainLoopRunning() && client->MainRequestQueue().Count() > 0;
}

template <class Client>
bool RequestCallsPending() {
  auto client = Client::Instance();
  return client && client->MainLoopRunning() && client->RequestQueue().Count() > 0;
}

// In a fixed-step run the frames wait for what real time decides, so that a scripted run meets it at
// the same point of game time however fast it steps: the Kelto client's main-loop calls, the web
// requests in flight and, with the simulated wallet, each link it is given until it has answered and
// the web3 SDK has heard an approval (a person comes back from the wallet app once it shows the
// connection); once the web3 SDK is up, its SL calls and contract reads, and, once a read has launched
// it while a wallet is connected, the local chain until it serves. A client whose loop stopped, or a wait longer than
// any time-out, is waited for no more.
class RealTimeWaits {
 public:
  RealTimeWaits(const services::wallet::LocalWalletApp* wallet, services::chain::LocalChain* chain)
      : wallet_(wallet), chain_(chain) {}

  // Before the frame that quits, outside calls in flight are waited for a second at most.
  void BeforeFrame(bool quitting) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + (quitting ? 1s : 35s);
    int links = wallet_ ? wallet_->LinksOpened() : 0;
    auto walletBusy = [&] {
      return links > linksWaitedFor_ &&
             (wallet_->Answering() || (wallet_->HasSession() && !starlume::core::StarlumeController::IsConnected()));
    };
    // Only after the SDK's login, so that the login still meets the remote values where it did.
    auto web3Busy = [&] {
      auto* controller = starlume::core::StarlumeController::Instance();
      if (web3GaveUp_ || !controller || !controller->IsInitialized()) return false;
      bool chainStarting = chain_ && starlume::core::StarlumeController::IsConnected() && chain_->Launched() &&
                           !chain_->Ready() && chain_->Failure().empty();
      return MainCallsPending<backend::sl::WavroPlatformClient>() ||
             RequestCallsPending<backend::sl::WavroPlatformClient>() ||
             starlume::nft::StarlumeContractMethods::ReadsInFlight() > 0 || chainStarting;
    };
    auto busy = [&] {
      return MainCallsPending<backend::kelto::DereRazureduClient>() || engine::WebRequest::InFlight() > 0 ||
             walletBusy() || web3Busy();
    };
    while (busy() && std::chrono::steady_clock::now() < deadline && !g_interrupted.load()) {
      std::this_thread::sleep_for(1ms);
    }
    // A service that keeps failing (the client sends its request again and again) is not waited for again.
    if (!quitting && !web3GaveUp_ && std::chrono::steady_clock::now() >= deadline && web3Busy()) {
      engine::Log::Warning(
          "The web3 SDK's calls took longer than a wait allows; the fixed-step run stops waiting for them");
      web3GaveUp_ = true;
    }
    linksWaitedFor_ = links;
  }

 private:
  const services::wallet::LocalWalletApp* wallet_;
  services::chain::LocalChain* chain_;
  int linksWaitedFor_ = 0;
  bool web3GaveUp_ = false;
};

// The local development chain, which the relay starts at the first contract read (a run that never
// reads a contract starts no node process; the first read waits until the chain serves), and its relay
// with the NFT metadata host. Gives the web settings that reach the relay. Without node or the chain's
// packages the endpoints just fail.
engine::WebSettings StartLocalChain(const std::filesystem::path& dataDir,
                                    std::unique_ptr<services::chain::LocalChain>& chain,
                                    std::unique_ptr<services::chain::LocalChainRelay>& relay) {
  services::chain::LocalChain::Options chainOptions;
  chainOptions.nftsFile = engine::Resources::Root() / "Chain" / "Nfts.json";
  chainOptions.dataDir = dataDir / "chain";
  auto prepared = services::chain::LocalChain::Prepare(chainOptions);
  if (prepared) {
    chain = std::move(prepared).value();
  } else {
    engine::Log::Warning("The local chain cannot start: " + prepared.error());
  }
  services::chain::LocalChainRelay::Options relayOptions;
  relayOptions.rpcUrls = starlume::nft::StarlumeContractMethods::Settings().RPCS;
  relayOptions.metadataHost = services::chain::LocalChainRelay::kMetadataHost;
  relayOptions.metadataDir = engine::Resources::Root() / "Chain" / "Host";
  relayOptions.caFile = dataDir / "chain-ca.pem";
  relayOptions.chain = chain.get();
  auto relayStarted = services::chain::LocalChainRelay::Start(relayOptions);
  if (!relayStarted) {
    engine::Log::Warning("The local chain's relay cannot start: " + relayStarted.error());
    return {};
  }
  relay = std::move(relayStarted).value();
  return relay->WebSettings();
}

// One PEM file with the certificates of `files` (those that are named), for a client that trusts one file.
std::filesystem::path JoinCaFiles(const std::filesystem::path& joined,
                                  const std::vector<std::filesystem::path>& files) {
  std::ofstream out(joined, std::ios::binary | std::ios::trunc);
  for (const auto& file : files) {
    if (file.empty()) continue;
    std::ifstream in(file, std::ios::binary);
    out << in.rdbuf() << "\n";
  }
  return joined;
}

// The device id stays the same from run to run, like a phone's.
std::string DeviceIdentifier(const std::filesystem::path& dataDir) {
  auto file = dataDir / "device-id";
  std::ifstream in(file);
  std::string id;
  if (in && std::getline(in, id) && id.size() == 32) return id;
  id = engine::Guid::NewGuid();
  std::erase(id, '-');
  std::ofstream(file) << id << '\n';
  return id;
}

int RunGame(const CourtOptions& options, TextPlayer* player) {
  namespace fs = std::filesystem;
  // The script is part of the arguments: one that cannot be read is refused before anything is made.
  std::vector<ScriptStep> steps;
  if (options.scriptFile) {
    auto script = LoadScript(*options.scriptFile);
    if (!script) {
      std::cerr << "court: " << script.error() << "\n";
      return 2;
    }
    steps = std::move(*script);
  }

  std::error_code ec;
  fs::create_directories(options.dataDir, ec);
  if (ec) {
    std::cerr << "court: cannot create data folder " << options.dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  auto dataDir = fs::absolute(options.dataDir);
  // Held until the run ends. Taken before anything is written, so a second court changes nothing, not
  // even a log file the first one writes.
  auto folderLock = DataFolderLock::Take(dataDir);
  if (!folderLock) {
    std::cerr << "court: " << folderLock.error() << "\n";
    return 1;
  }

  auto ui = player ? CourtOptions::Ui::Text
                   : options.ui.value_or(isatty(STDIN_FILENO) ? CourtOptions::Ui::Text : CourtOptions::Ui::None);
  auto sink = std::make_shared<LogSink>(options.logFile, ui == CourtOptions::Ui::Text);
  if (!sink->ok(options.logFile)) {
    std::cerr << "court: cannot write log file " << *options.logFile << "\n";
    return 1;
  }
  engine::Log::SetConsoleWriter(
      [sink](engine::LogLevel level, std::string_view message) { sink->Write(level, message); });

  auto store = engine::SqlitePrefsStore::Open((dataDir / kPrefsFile).string());
  if (!store) {
    std::cerr << "court: " << store.error() << "\n";
    return 1;
  }
  std::shared_ptr<engine::IPrefsStore> prefs = std::move(*store);
  engine::Prefs::SetStore(prefs);

  if (auto status = engine::Device::LoadFromAsset(); !status)
    engine::Log::Warning("Device settings: " + status.error());
  auto deviceId = DeviceIdentifier(dataDir);
  engine::Device::Update([&](engine::DeviceFacts& facts) {
    facts.persistentDataPath = dataDir.string();
    if (facts.deviceUniqueIdentifier.empty()) facts.deviceUniqueIdentifier = deviceId;
  });

  auto backend = ConnectBackend(options, dataDir);
  if (!backend) {
    std::cerr << "court: " << backend.error() << "\n";
    return 1;
  }
  UseBackend(*backend);
  // With the local services, the wallet side runs here too: the bridge relay with the wallet registry,
  // and the simulated wallet app that answers the game's "wc:" links.
  std::unique_ptr<services::wallet::LocalBridgeRelay> walletRelay;
  std::unique_ptr<services::wallet::LocalWalletApp> walletApp;
  std::unique_ptr<services::chain::LocalChain> chain;
  std::unique_ptr<services::chain::LocalChainRelay> chainRelay;
  if (backend->local) {
    services::wallet::LocalBridgeRelay::Options relayOptions;
    relayOptions.registryDir = engine::Resources::Root() / "Wallet" / "Registry";
    relayOptions.caFile = dataDir / "wallet-ca.pem";
    auto relay = services::wallet::LocalBridgeRelay::Start(relayOptions);
    if (!relay) {
      std::cerr << "court: the local wallet bridge cannot start: " << relay.error() << "\n";
      return 1;
    }
    walletRelay = std::move(relay).value();
    auto web = StartLocalChain(dataDir, chain, chainRelay);
    for (const auto& route : walletRelay->WebSettings().routes) web.routes.push_back(route);
    web.extraCaFile = JoinCaFiles(dataDir / "web-ca.pem", {walletRelay->CaFile(), web.extraCaFile}).string();
    engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>(web));
    services::wallet::LocalWalletApp::Settings walletSettings;
    walletSettings.web = walletRelay->WebSettings();
    walletApp = std::make_unique<services::wallet::LocalWalletApp>(walletSettings);
    walletApp->ListenToOpenedLinks();
  }

  std::shared_ptr<engine::ManualClock> manual;
  std::shared_ptr<engine::IClock> clock;
  if (options.fixedDt) {
    manual = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
    clock = manual;
  } else {
    clock = std::make_shared<engine::SystemClock>();
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  int exitCode = 0;
  {
    engine::World world(clock);
    ScriptRunner script(std::move(steps));
    script.SetTapHandler([&world](const std::string& target) { return engine::ui::TapByNameOrText(world, target); });
    script.SetFindHandler(
        [&world](const std::string& target) { return engine::ui::FindTappable(world, target) != nullptr; });
    std::optional<TextFrontEnd> text;
    if (player) {
      text.emplace(player->input, player->output);
    } else if (ui == CourtOptions::Ui::Text) {
      text.emplace(STDIN_FILENO, stdout);
    }
    engine::Log::Info("Court started");
    // The web3 SDK's load-time entry points run before the first scene loads and after it.
    StartStarlumeBeforeFirstScene();
    StartPlix(world);
    game::RegisterGameScenes(world);
    game::ReportGameContentFaults();
    world.LoadScene(game::GameScenes::JudgeRoom);
    StartStarlumeAfterFirstScene();
    if (options.gallery) BuildScreenGallery(world);

    using steady = std::chrono::steady_clock;
    auto nextFrame = steady::now();
    RealTimeWaits waits(walletApp.get(), chain.get());
    long long frames = 0;
    // A quit asked for by a step or a key comes after the input taken before it, which the next frame delivers.
    auto quitting = [&world] { return world.quitRequested() && !world.HasQueuedInput(); };
    while (!quitting() && !g_interrupted.load()) {
      if (options.frames && frames >= *options.frames) break;
      if (options.seconds && world.time().unscaledTime >= *options.seconds - 1e-9) break;
      if (player && player->beforeFrame) player->beforeFrame(world);
      if (manual) {
        if (!manual->Advance(*options.fixedDt)) {
          engine::Log::Error("The clock cannot go further");
          break;
        }
        waits.BeforeFrame(script.QuitDue(world));
      } else if (frames > 0) {
        // The first frame is drawn as soon as the game is built; each later one waits for its turn.
        int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        nextFrame += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(1.0 / fps));
        auto now = steady::now();
        if (nextFrame > now) {
          std::this_thread::sleep_until(nextFrame);
        } else {
          nextFrame = now;
        }
      }
      script.Tick(world);
      if (quitting()) break;
      world.Step();
      if (text) text->Frame(world);
      ++frames;
    }
    world.Quit();
    // The wallet app's answers go to this world: it goes first.
    walletApp.reset();
    engine::Log::Info("Court quit after " + std::to_string(frames) + " frames");
  }
  // The web3 SDK closes its client only once it has logged in; a run may end before that.
  StopBackendClients();
  walletRelay.reset();
  chainRelay.reset();
  // The chain's node process ends with the run.
  chain.reset();
  engine::Prefs::SetStore(nullptr);
  engine::Log::SetConsoleWriter(nullptr);
  // A download let go before its answer ends on its own thread, inside the libraries the process tears
  // down when it exits: the run waits for those still in flight, at most a second.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
       engine::WebRequest::InFlight() > 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return exitCode;
}

}  // namespace

namespace {

int MainWith(const std::vector<std::string>& args, TextPlayer* player) {
  auto options = ParseOptions(args);
  if (!options) {
    std::cerr << "court: " << options.error() << "\n"
              << "Try 'court --help'.\n";
    return 2;
  }
  switch (options->command) {
    case CourtOptions::Command::Help: std::cout << Usage(); return 0;
    case CourtOptions::Command::Prefs: return PrintPrefs(*options);
    case CourtOptions::Command::Run: return RunGame(*options, player);
  }
  return 0;
}

}  // namespace

int Main(const std::vector<std::string>& args) { return MainWith(args, nullptr); }

int Main(const std::vector<std::string>& args, TextPlayer& player) { return MainWith(args, &player); }

}  // namespace app
