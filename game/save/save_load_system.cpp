/*
 * Keeps one save record in memory and limits how often it is written to the preferences store. A
 * changed stored value reaches Save, which either writes at once or sets needSave_ while a window
 * is open; the Window coroutine then writes when the time is up. delay_ is the shared state: above
 * zero it means that a window is open.
 */
#include "game/save/save_load_system.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "game/core/range_check.h"
#include "game/save/save_keys.h"

namespace game {
namespace {

std::unique_ptr<SaveLoadData> Load() {
  auto text = engine::Prefs::GetString(SaveKeys::Data);
  if (text.empty()) return std::make_unique<SaveLoadData>();
  auto parsed = engine::json::Deserialize<SaveLoadData>(text);
  if (!parsed) {
    engine::Log::Error("SaveLoadSystem: the stored \"Data\" cannot be read (" + parsed.error() +
                       "); starting from a new save");
    return std::make_unique<SaveLoadData>();
  }
  auto data = std::make_unique<SaveLoadData>(std::move(parsed.value()));
  RangeCheck check("SaveLoadSystem: the stored \"Data\"");
  int level = data->Game.Level.Value();
  check.Range("Game.Level.Value", level, 0, GameData::MaxLevel);
  // Goes through the setter, so a level that differs raises a save request; Awake has not set
  // data_ yet, so SaveData ignores it.
  data->Game.Level.Value(level);
  check.Warn();
  return data;
}

}  // namespace

void RequestSave() {
  if (auto* system = SaveLoadSystem::Instance()) system->Save();
}

SaveLoadSystem* SaveLoadSystem::Instance() { return Holder::Get(); }

void SaveLoadSystem::Awake() {
  if (!Holder::Claim(this)) {
    engine::Destroy(&gameObject());
    return;
  }
  auto loaded = Load();
  data_ = std::move(loaded);
  engine::DontDestroyOnLoad(&gameObject());
}

void SaveLoadSystem::Save() {
  if (delay_ > 0) {
    needSave_ = true;
    return;
  }
  SaveData();
}

void SaveLoadSystem::SaveData() {
  if (!data_) return;
  Write();
  // A routine already running counts down the delay_ that Write has just renewed; a second one
  // would count the same time twice.
  if (delay_ <= 0 || world().IsRoutineRunning(window_)) return;
  window_ = isActiveAndEnabled() ? StartCoroutine(Window()) : engine::Coroutine{};
  if (!window_) delay_ = 0;
}

void SaveLoadSystem::Write() {
  engine::Prefs::SetString(SaveKeys::Data, engine::json::Serialize(*data_));
  needSave_ = false;
  delay_ = saveDelay;
}

engine::Routine SaveLoadSystem::Window() {
  while (true) {
    while (delay_ > 0) {
      co_await engine::NextFrame{};
      delay_ -= engine::Time::deltaTime();
    }
    delay_ = 0;
    if (!needSave_) co_return;
    // Renews delay_, so the loop goes on with another window: with saveDelay 1, requests at 0, 0.3
    // and 0.6 seconds give writes at 0 and about 1.
    Write();
  }
}

void SaveLoadSystem::WritePending() {
  if (needSave_ && data_) SaveData();
}

// A stopped window would never close; write what waits and let the next request write at once.
void SaveLoadSystem::OnDisable() {
  WritePending();
  delay_ = 0;
}

void SaveLoadSystem::OnApplicationPause(bool paused) {
  if (paused) WritePending();
}

void SaveLoadSystem::OnApplicationQuit() { WritePending(); }

SaveLoadData& SLS::Data() {
  if (auto* system = SaveLoadSystem::Instance(); system && system->Data()) return *system->Data();
  engine::Log::Error("SLS.Data: no save system has loaded the save; changes are not kept");
  static SaveLoadData detached;
  // Cleared on each call, so changes made through an earlier reference do not show up later.
  detached = SaveLoadData{};
  return detached;
}

void SLS::Save() {
  if (auto* system = SaveLoadSystem::Instance()) system->SaveData();
}

}  // namespace game
