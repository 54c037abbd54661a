#pragma once

#include <tuple>
#include <vector>

#include "engine/json.h"
#include "game/save/stored_value.h"

namespace game {

struct SecretaryData {
  // Zero-based levels that offer the secretary's dress.
  std::vector<int> LevelToShowOffer;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("LevelToShowOffer", &SecretaryData::LevelToShowOffer));
  }
};

// Progress. Stored with the computed LevelFromSequence last; that member is never read back.
struct GameData {
  // No player gets through a billion cases; the bound leaves room for the numbers made from a level
  // (the one-based level reported, the progression map's window).
  static constexpr int MaxLevel = 1'000'000'000;

  // Zero-based number of the current case, 0 to MaxLevel.
  StoredValue<int> Level;
  // Zero-based case indexes of the remote level sequence; replacing it asks for no save.
  std::vector<int> LevelSequence;
  StoredValue<int> Coins;
  StoredValue<bool> TutorialShown;
  game::SecretaryData SecretaryData;

  // The case index for a progress value: the value itself without a sequence, else the sequence entry
  // at the value modulo its length.
  int GetLevelFromSequenceAt(int index) const;
  int LevelFromSequence() const { return GetLevelFromSequenceAt(Level.Value()); }
  // The current case as reports number it, from 1 (a stored sequence entry at the integer's end stays
  // there).
  int OneBasedCase() const;
  // The level that follows `level`; MaxLevel stays where it is.
  static int LevelAfter(int level) { return level < MaxLevel ? level + 1 : MaxLevel; }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("Level", &GameData::Level), Field("LevelSequence", &GameData::LevelSequence),
                           Field("Coins", &GameData::Coins), Field("TutorialShown", &GameData::TutorialShown),
                           Field("SecretaryData", &GameData::SecretaryData));
  }
};

struct SettingsData {
  StoredValue<bool> SoundEnabled{true};
  StoredValue<bool> VibrationEnabled{true};

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("SoundEnabled", &SettingsData::SoundEnabled),
                           engine::json::Field("VibrationEnabled", &SettingsData::VibrationEnabled));
  }
};

struct TutorialData {
  // Numbers of the tutorials already passed.
  StoredValue<std::vector<int>> Passed;

  static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("Passed", &TutorialData::Passed)); }
};

// The game's one save record, stored as compact JSON under "Data".
struct SaveLoadData {
  GameData Game;
  SettingsData Settings;
  game::TutorialData TutorialData;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("Game", &SaveLoadData::Game),
                           engine::json::Field("Settings", &SaveLoadData::Settings),
                           engine::json::Field("TutorialData", &SaveLoadData::TutorialData));
  }
};

}  // namespace game

namespace engine::json {

template <>
struct Codec<game::GameData> {
  static Json Write(const game::GameData& data);
  static bool Read(const Json& j, game::GameData& out, std::string& error);
};

}  // namespace engine::json
