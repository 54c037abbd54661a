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
#include "game/game_scenes.h"
#include "platform/wallet/local_bridge_relay.h"
#include "platform/wallet/local_wallet_app.h"
#include "sdk/ml/stored_records.h"
#include "starlume_sdk/core/starlume_controller.h"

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
  LogSink(const std::optional<std::string>& file, bool errorsOnly) : errorsOnly_(errorsOnly) {
    if (file) file_.open(*file, std::ios::out | std::ios::trunc);
  }
  bool ok(const std::optional<std::string>& file) const { return !file || file_.is_open(); }
  void Write(engine::LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!errorsOnly_ || level == engine::LogLevel::Error) engine::Log::DefaultConsoleWriter(level, message);
    if (file_.is_open()) {
      file_ << engine::LogLevelName(level) << ": " << message << '\n';
      file_.flush();
    }
  }

 private:
  bool errorsOnly_;
  std::mutex mutex_;
  std::ofstream file_;
};

// Whether a backend client's main loop has calls (open transport, login, consent applicability) not
// answered yet.
template <class Client>
bool MainCallsPending() {
  auto client = Client::Instance();
  return client && client->MainLoopRunning() && client->MainRequestQueue().Count() > 0;
}

// In a fixed-step run the frames wait for what real time decides, so that a scripted run meets it at
// the same point of game time however fast it steps: the Kelto client's main-loop calls, the web
// requests in flight and, with the simulated wallet, each link it is given until it has answered and
// the web3 SDK has heard an approval (a person comes back from the wallet app once it shows the
// connection). A client whose loop stopped, or a wait longer than any time-out, is waited for no more.
class RealTimeWaits {
 public:
  explicit RealTimeWaits(const standin::wallet::LocalWalletApp* wallet) : wallet_(wallet) {}

  void BeforeFrame() {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 35s;
    int links = wallet_ ? wallet_->LinksOpened() : 0;
    auto walletBusy = [&] {
      return links > linksWaitedFor_ &&
             (wallet_->Answering() || (wallet_->HasSession() && !starlume::core::StarlumeController::IsConnected()));
    };
    auto busy = [&] {
      return MainCallsPending<backend::kelto::DereRazureduClient>() || engine::WebRequest::InFlight() > 0 ||
             walletBusy();
    };
    while (busy() && std::chrono::steady_clock::now() < deadline && !g_interrupted.load()) {
      std::this_thread::sleep_for(1ms);
    }
    linksWaitedFor_ = links;
  }

 private:
  const standin::wallet::LocalWalletApp* wallet_;
  int linksWaitedFor_ = 0;
};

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

int RunGame(const CourtOptions& options) {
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

  auto ui = options.ui.value_or(isatty(STDIN_FILENO) ? CourtOptions::Ui::Text : CourtOptions::Ui::None);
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
  std::unique_ptr<standin::wallet::LocalBridgeRelay> walletRelay;
  std::unique_ptr<standin::wallet::LocalWalletApp> walletApp;
  if (backend->local) {
    standin::wallet::LocalBridgeRelay::Options relayOptions;
    relayOptions.registryDir = engine::Resources::Root() / "Wallet" / "Registry";
    relayOptions.caFile = dataDir / "wallet-ca.pem";
    auto relay = standin::wallet::LocalBridgeRelay::Start(relayOptions);
    if (!relay) {
      std::cerr << "court: the local wallet bridge cannot start: " << relay.error() << "\n";
      return 1;
    }
    walletRelay = std::move(relay).value();
    engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>(walletRelay->WebSettings()));
    standin::wallet::LocalWalletApp::Settings walletSettings;
    walletSettings.web = walletRelay->WebSettings();
    walletApp = std::make_unique<standin::wallet::LocalWalletApp>(walletSettings);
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
    if (ui == CourtOptions::Ui::Text) text.emplace(STDIN_FILENO, stdout);
    engine::Log::Info("Court started");
    // The web3 SDK's load-time entry points run before the first scene loads and after it.
    StartStarlumeBeforeFirstScene();
    StartPlix(world);
    game::RegisterGameScenes(world);
    world.LoadScene(game::GameScenes::JudgeRoom);
    StartStarlumeAfterFirstScene();
    if (options.gallery) BuildScreenGallery(world);

    using steady = std::chrono::steady_clock;
    auto nextFrame = steady::now();
    RealTimeWaits waits(walletApp.get());
    long long frames = 0;
    while (!world.quitRequested() && !g_interrupted.load()) {
      if (options.frames && frames >= *options.frames) break;
      if (options.seconds && world.time().unscaledTime >= *options.seconds - 1e-9) break;
      if (manual) {
        if (!manual->Advance(*options.fixedDt)) {
          engine::Log::Error("The clock cannot go further");
          break;
        }
        waits.BeforeFrame();
      } else {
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
      if (world.quitRequested()) break;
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
  engine::Prefs::SetStore(nullptr);
  engine::Log::SetConsoleWriter(nullptr);
  return exitCode;
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  auto options = ParseOptions(args);
  if (!options) {
    std::cerr << "court: " << options.error() << "\n"
              << "Try 'court --help'.\n";
    return 2;
  }
  switch (options->command) {
    case CourtOptions::Command::Help: std::cout << Usage(); return 0;
    case CourtOptions::Command::Prefs: return PrintPrefs(*options);
    case CourtOptions::Command::Run: return RunGame(*options);
  }
  return 0;
}

}  // namespace app
