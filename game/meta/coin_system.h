#pragma once

#include <string>
#include <vector>

#include "engine/ui/elements.h"
#include "game/core/core_serialized_dictionary.h"
#include "game/core/scene_singletons.h"
#include "game/level/scene_services.h"

namespace game {

// Materials by number (material names), as designers list them for a character's looks.
class CharacterSkinsDictionary : public CoreSerializedDictionary<int, std::string> {};

// The game's coin counter: a copy of the economy's total in "Coins", refreshed when the case scene opens,
// with the counter label and the win screen's reward label.
class CoinSystem : public SceneSingletons<CoinSystem>, public ICoinCounter {
 public:
  engine::Ref<engine::ui::Text> coinText;
  engine::Ref<engine::ui::Text> winUICoinText;

  // Adds a signed amount to "Coins" and shows the counter, and "+<count>" on the win screen.
  void SetCoins(int count) override;

 protected:
  // Stores the economy's total in "Coins" (the stored value stays without an economy) and shows it.
  void Awake() override;

 private:
  void ShowCoins();
};

// A snapshot of the stored coins and skin keys, taken when the object is made. The coin counter keeps its
// coins up to date; the court dialog's paid answers test them.
class GameResourcesData : public SceneSingletons<GameResourcesData>, public ICoinSnapshot {
 public:
  int Coins = 0;
  int CurrentSkinIndex = 0;
  int CurrentSkin = 0;
  // Designer data; the game's flow does not read it.
  std::vector<CharacterSkinsDictionary> skinsDictionary;

  const std::vector<CharacterSkinsDictionary>& SkinsDictionary() const { return skinsDictionary; }
  int SnapshotCoins() const override { return Coins; }

 protected:
  void Awake() override;
};

}  // namespace game
