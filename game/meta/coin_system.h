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

// The case scene's coin counter: its label shows the economy's total from the start and follows each
// change, and the win screen's reward label shows what the rewards of the scene's case gave in all, so
// after the x3 reward it reads three times the case's pay.
class CoinSystem : public SceneSingletons<CoinSystem>, public ICoinCounter {
 public:
  engine::Ref<engine::ui::Text> coinText;
  engine::Ref<engine::ui::Text> winUICoinText;

  // A payment just made through the economy: a reward adds to the "+<rewards>" of the win screen; a
  // price is not shown there.
  void SetCoins(int count) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int rewarded_ = 0;
};

// The coins, following the economy's total, and a snapshot of the stored skin keys taken when the object
// is made; the court dialog's paid answers test the coins.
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
  void OnDestroy() override;
};

}  // namespace game
