#pragma once

#include <memory>

#include "engine/scene_instance.h"
#include "engine/world.h"
#include "game/save/save_load_data.h"

namespace game {

// Loads the game's save record from the preferences key "Data" when created and writes it back.
// Writes are rate-limited: a write opens a window of `saveDelay` seconds of game time, requests inside
// it are written once when it closes. A pending write is also made when the application pauses or
// quits, so a change made inside a window is not lost when the process is killed. The first instance
// lives for the process; a later one destroys its own object.
class SaveLoadSystem : public engine::Component {
 public:
  static SaveLoadSystem* Instance();

  // The live record; null only before this object has loaded.
  SaveLoadData* Data() const { return data_.get(); }

  // Rate-limited save request.
  void Save();
  // Immediate write; opens a new window.
  void SaveData();

  // Seconds left in the current window (0 when none) and whether a write waits for its end.
  float delay() const { return delay_; }
  bool needSave() const { return needSave_; }

  // Designer setting: seconds of one write window.
  float saveDelay = 1;

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  using Holder = engine::SceneInstance<SaveLoadSystem, engine::InstancePolicy::FirstWins>;

  void Write();
  engine::Routine Window();
  void WritePending();

  std::unique_ptr<SaveLoadData> data_;
  float delay_ = 0;
  bool needSave_ = false;
  engine::Coroutine window_;
};

// The save record and the immediate save, for every game component.
class SLS {
 public:
  static SaveLoadData& Data();
  static void Save();
};

}  // namespace game
