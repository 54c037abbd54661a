#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "sdk/economy/game_economics_screens.h"

namespace game {

// Shows the gavel look in use: position 0 of `skins` is the plain gavel, position id + 1 the look of the
// Common item with that id. It follows the shop's unlocks and choices while it lives.
class SkinChangaerSystem : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> skins;

  void NewItemUnlocked(const plix::economy::ItemAsset& item);
  void SelectedItemChanged(const plix::economy::ItemAsset& item);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Show(int position);

  plix::economy::IPlixShopScreen* shop_ = nullptr;
  engine::EventToken unlockedToken_;
  engine::EventToken selectedToken_;
};

// A small skin panel: its buttons open and close it, and its slots show the skins marked opened in
// "OpenedSkinIndexes". The game's flow does not open slots.
class ShopSystem : public engine::Component {
 public:
  static constexpr int SlotCount = 6;

  engine::Ref<engine::ui::Button> openShopButton;
  engine::Ref<engine::ui::Button> closeShopButton;
  engine::Ref<engine::GameObject> shopMenu;
  std::vector<engine::Ref<engine::GameObject>> itemSlots;
  std::vector<std::string> itemSprites;
  engine::Ref<engine::ui::Image> headSkinImage;
  std::vector<int> skinIndexHolder = std::vector<int>(SlotCount, 0);

  // Marks slot `index` opened and stores the array; an index outside it is an error and changes nothing.
  void SetOpenSlotState(int index);

 protected:
  void Start() override;

 private:
  std::string Sprite(int index) const;
};

}  // namespace game
