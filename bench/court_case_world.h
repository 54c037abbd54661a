#pragma once

// The court game's world as `court` runs it, against the in-process local services with the preferences
// in SQLite in a temporary folder, with the remote value "enable_meta" off, so that the judge room opens
// the first case at once. Frames step a fixed 1/60 s; between the warm-up frames a short real pause lets
// the backend clients' threads answer (the login, the remote values).

#include <chrono>
#include <fstream>
#include <string>

#include "app/backend_connection.h"
#include "app/options.h"
#include "app/plix_startup.h"
#include "bench/bench_world.h"
#include "bench/deadline.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "game/level/game_scenes.h"
#include "game/scene_registration.h"

namespace bench {

class CourtWorld : public bench::BenchWorld {
 public:
  // court's clock with a fixed delta starts at the time of the launch; `name` names the temporary folder.
  explicit CourtWorld(const std::string& name) : BenchWorld(name, std::chrono::system_clock::now()) {
    if (!error_.empty()) return;
    std::ofstream(dir() / "remote-config.json") << R"({"enable_meta": false})";
    app::CourtOptions options;
    options.dataDir = dir().string();
    auto backend = app::ConnectBackend(options, dir());
    if (!backend) {
      error_ = backend.error();
      return;
    }
    backend_ = std::move(*backend);
    app::UseBackend(backend_);
    app::StartPlix(world());
    // The hub's start and login, up to the consent popup, and a few seconds after its answer.
    if (!FramesUntil([this] { return engine::ui::TapByNameOrText(world(), "YesButton"); })) {
      error_ = bench::NotWithinDeadline("the consent popup did not come up");
      return;
    }
    auto answered = world().time().unscaledTime;
    FramesUntil([&] { return world().time().unscaledTime >= answered + 3; });
  }

  ~CourtWorld() override {
    world().Quit();
    EndWorld();
    app::StopBackendClients();
    backend_.local.reset();
  }

  // Opens the game's scenes and plays until the first case's answers wait for a tap.
  void OpenCase() {
    if (caseOpen_ || !error_.empty()) return;
    caseOpen_ = true;
    game::RegisterGameScenes(world());
    world().LoadScene(game::GameScenes::JudgeRoom);
    if (!FramesUntil([this] { return world().GetActiveScene().buildIndex == game::GameScenes::Case; })) {
      error_ = bench::NotWithinDeadline("the judge room did not open the case scene");
    } else if (!FramesUntil([this] { return InCase(); })) {
      error_ = bench::NotWithinDeadline("the first case's answers did not come up");
    }
  }

  bool InCase() {
    auto* answer = world().Find("FirstAnswerButton");
    return answer && engine::ui::IsInteractable(*answer);
  }

 private:
  app::BackendConnection backend_;
  bool caseOpen_ = false;
};

}  // namespace bench
