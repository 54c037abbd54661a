// court-random-player: plays court through its text front end with a seeded random player, at a fixed
// step, and watches the game's invariants as it goes.
//
//   court-random-player --seed N --seconds S --data-dir DIR --transcript FILE
//
// The game runs in this process, court's own frame loop and front end; the player types into the front
// end's input before each frame and reads what it drew, so a seed plays the same game again. Every line
// typed goes to the transcript as it is typed, as a court script step where it was a choice on screen (a
// comment otherwise). Exit code 3 and a line on standard error when an invariant broke, else court's.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/court_app.h"
#include "engine/invariant.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/meta/coin_system.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/app/random_player/random_player.h"

namespace {

constexpr double kFixedDt = 0.05;

// The game's invariants, looked at before each frame: coins never negative, the game's coin counter
// ("Coins", kept by the scenes with a coin counter) equal to the economy's total once such a scene has
// loaded, the saved level never going down.
class Invariants {
 public:
  // What broke, if anything did.
  std::optional<std::string> Check(engine::World& world) {
    if (!subscribed_) {
      subscribed_ = true;
      // The first scene loaded before the first frame.
      loaded_ = true;
      world.sceneLoaded().Subscribe([this](engine::Scene, engine::LoadSceneMode) { loaded_ = true; });
    }
    int counter = engine::Prefs::GetInt(game::SaveKeys::Coins);
    auto* economy = plix::economy::GameEconomicsController::Instance();
    std::optional<int> total;
    if (economy) total = economy->GetTotalCoins();
    if (counter < 0) return "the game's coin counter is negative: " + std::to_string(counter);
    if (total && *total < 0) return "the economy's coin total is negative: " + std::to_string(*total);
    // Only a scene with the coin counter keeps the game's copy.
    bool counted = game::CoinSystem::Instance() != nullptr;
    if (std::exchange(loaded_, false) && counted && total && counter != *total) {
      return "after a scene load the game's coin counter is " + std::to_string(counter) + " and the economy's total " +
             std::to_string(*total);
    }
    if (auto* save = game::SaveLoadSystem::Instance(); save && save->Data()) {
      int level = save->Data()->Game.Level.Value();
      if (highestLevel_ && level < *highestLevel_) {
        return "the saved level went down from " + std::to_string(*highestLevel_) + " to " + std::to_string(level);
      }
      highestLevel_ = std::max(level, highestLevel_.value_or(level));
    }
    return std::nullopt;
  }

 private:
  bool subscribed_ = false;
  bool loaded_ = false;
  std::optional<int> highestLevel_;
};

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Usage() {
  std::cerr << "usage: court-random-player --seed N --seconds S --data-dir DIR --transcript FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<long long> seed;
  std::string seconds, dataDir, transcriptFile;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seed") {
      seed = engine::invariant::ParseInt(args[i + 1]);
    } else if (args[i] == "--seconds") {
      seconds = args[i + 1];
    } else if (args[i] == "--data-dir") {
      dataDir = args[i + 1];
    } else if (args[i] == "--transcript") {
      transcriptFile = args[i + 1];
    } else {
      return Usage();
    }
  }
  if (args.size() % 2 != 0 || !seed || seconds.empty() || dataDir.empty() || transcriptFile.empty()) return Usage();

  // What the player types, and what the front end draws: a roomy pipe, emptied before every frame.
  int typed[2];
  int drawn[2];
  if (pipe2(typed, O_CLOEXEC) != 0 || pipe2(drawn, O_CLOEXEC) != 0) return 1;
  fcntl(drawn[0], F_SETFL, O_NONBLOCK);
  fcntl(drawn[0], F_SETPIPE_SZ, 1 << 20);
  std::FILE* output = fdopen(drawn[1], "w");
  if (!output) return 1;

  std::ofstream transcript(transcriptFile, std::ios::trunc);
  transcript << "# court-random-player --seed " << *seed << " --seconds " << seconds << ", --fixed-dt " << kFixedDt
             << ", remote values: " << ReadWhole(dataDir + "/remote-config.json") << "\n";
  transcript.flush();

  random_player::RandomPlayer player(static_cast<std::uint64_t>(*seed));
  Invariants invariants;
  std::optional<std::string> broken;
  app::TextPlayer at;
  at.input = typed[0];
  at.output = output;
  at.beforeFrame = [&](engine::World& world) {
    std::string screen;
    char buffer[4096];
    ssize_t n;
    while ((n = read(drawn[0], buffer, sizeof buffer)) > 0) screen.append(buffer, static_cast<std::size_t>(n));
    double now = world.time().unscaledTime;
    if (!broken) {
      if (auto fault = invariants.Check(world)) {
        broken = "at " + engine::invariant::ToString(now) + " s: " + *fault;
        transcript << "# invariant broken " << *broken << "\n";
        transcript.flush();
        world.RequestQuit();
        return;
      }
    }
    auto next = player.Next(now, screen);
    if (!next) return;
    auto line = next->line + "\n";
    if (write(typed[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
    // The front end takes the line after the next frame and taps in the one after: where a script's
    // step timed at the end of the next frame lands.
    auto takenAt = engine::invariant::ToString(std::round((now + kFixedDt) * 1000) / 1000);
    if (next->choice) {
      transcript << takenAt << " tap " << random_player::ScriptTarget(next->meaning) << "  # typed " << next->line
                 << "\n";
    } else {
      transcript << "# " << takenAt << " typed " << Quoted(next->line) << " (" << next->meaning << ")\n";
    }
    transcript.flush();
  };
  int code = app::Main({"--fixed-dt", engine::invariant::ToString(kFixedDt), "--seconds", seconds, "--data-dir",
                        dataDir, "--log", dataDir + "/court.log"},
                       at);
  std::fclose(output);
  if (broken) {
    std::cerr << "court-random-player: seed " << *seed << ": invariant broken " << *broken << "\n";
    return 3;
  }
  return code;
}
