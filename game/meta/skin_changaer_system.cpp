/*
 * Keeps the visible gavel and the stored skin preferences in step with the shop's events.
 * SkinChangaerSystem shows one look at start and then reacts: an unlock rewrites the preferences
 * that SkinProgressionSystem uses for its target and fill, while a selection changes only what is
 * visible. It keeps the shop pointer and the subscription tokens so that OnDestroy can undo
 * exactly those subscriptions. ShopSystem works apart from this and draws its slots once, in
 * Start, from a stored array.
 */
#include "game/meta/skin_changaer_system.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "game/meta/coin_system.h"
#include "game/save/array_prefs.h"
#include "game/save/save_keys.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
namespace {

using plix::economy::GameEconomicsController;
using plix::economy::ItemRarity;

// Null when there is no economy, so callers must test the result.
plix::economy::IPlixShopScreen* ShopScreen() {
  auto* economy = GameEconomicsController::Instance();
  return economy ? economy->PlixShopScreen() : nullptr;
}

}  // namespace

void SkinChangaerSystem::Start() {
  auto* snapshot = GameResourcesData::Instance();
  // The snapshot's skin comes first; the stored preference is used only when there is no snapshot.
  Show(snapshot ? snapshot->CurrentSkin : engine::Prefs::GetInt(SaveKeys::SkinSet));
  shop_ = ShopScreen();
  if (!shop_) return;
  engine::Ref<SkinChangaerSystem> self(this);
  unlockedToken_ = shop_->NewItemUnlocked().Subscribe([self](const plix::economy::ItemAsset& item) {
    if (self) self->NewItemUnlocked(item);
  });
  selectedToken_ = shop_->SelectedItemChanged().Subscribe([self](const plix::economy::ItemAsset& item) {
    if (self) self->SelectedItemChanged(item);
  });
}

void SkinChangaerSystem::OnDestroy() {
  // The shop screen lives in the economy's canvas; once it has gone there is nothing to leave.
  if (!shop_ || ShopScreen() != shop_) return;
  shop_->NewItemUnlocked().Unsubscribe(unlockedToken_);
  shop_->SelectedItemChanged().Unsubscribe(selectedToken_);
}

// Hides every look before showing one, so a position outside the list leaves them all hidden.
void SkinChangaerSystem::Show(int position) {
  for (auto& skin : skins)
    if (skin) skin->SetActive(false);
  if (position >= 0 && position < static_cast<int>(skins.size()) && skins[static_cast<std::size_t>(position)])
    skins[static_cast<std::size_t>(position)]->SetActive(true);
}

void SkinChangaerSystem::NewItemUnlocked(const plix::economy::ItemAsset& item) {
  auto* economy = GameEconomicsController::Instance();
  if (item && item->ItemRarity == ItemRarity::Common) {
    engine::Prefs::SetFloat(SaveKeys::SkinFill, 0);
    // Position 0 is the plain gavel, so the item with id 2 is stored as 3. SkinIndex below holds
    // the bare id instead.
    engine::Prefs::SetInt(SaveKeys::SkinSet, item->ItemId + 1);
    if (economy) {
      // The first locked Common item becomes the next target. When none is left, SkinIndex keeps
      // its old value.
      for (const auto& locked : economy->GetLockedItems()) {
        if (locked->ItemRarity != ItemRarity::Common) continue;
        engine::Prefs::SetInt(SaveKeys::SkinIndex, locked->ItemId);
        break;
      }
    }
  }
  // Stands outside the rarity test so that the stored coins follow the economy after an unlock of
  // any rarity.
  if (economy) engine::Prefs::SetInt(SaveKeys::Coins, economy->GetTotalCoins());
}

// Changes the view only: SkinSet is not written here.
void SkinChangaerSystem::SelectedItemChanged(const plix::economy::ItemAsset& item) {
  if (!item || item->ItemRarity != ItemRarity::Common || skins.empty()) return;
  Show(item->ItemId + 1);
}

void ShopSystem::Start() {
  // The listeners hold the menu itself and not this component, and both buttons run the same
  // toggle.
  engine::Ref<engine::GameObject> menu = shopMenu;
  for (auto* button : {openShopButton.Get(), closeShopButton.Get()}) {
    if (!button) continue;
    button->onClick().AddListener([menu] {
      if (menu) menu->SetActive(!menu->activeSelf());
    });
  }
  skinIndexHolder = ArrayPrefs::GetIntArray(SaveKeys::OpenedSkinIndexes);
  // Stops at the shorter list, since the stored array and the scene's slots can differ in length.
  for (std::size_t j = 0; j < skinIndexHolder.size() && j < itemSlots.size(); ++j) {
    if (skinIndexHolder[j] != 1 || !itemSlots[j]) continue;
    if (auto* image = itemSlots[j]->GetComponent<engine::ui::Image>()) image->sprite = Sprite(static_cast<int>(j));
  }
  if (headSkinImage) headSkinImage->sprite = Sprite(engine::Prefs::GetInt(SaveKeys::SkinSet));
}

std::string ShopSystem::Sprite(int index) const {
  if (index < 0 || index >= static_cast<int>(itemSprites.size())) {
    engine::Log::Error("ShopSystem: there is no skin picture " + engine::invariant::ToString(index));
    return {};
  }
  return itemSprites[static_cast<std::size_t>(index)];
}

void ShopSystem::SetOpenSlotState(int index) {
  if (index < 0 || index >= static_cast<int>(skinIndexHolder.size())) {
    engine::Log::Error("ShopSystem: there is no slot " + engine::invariant::ToString(index));
    return;
  }
  // Memory and storage change together. Slot pictures are chosen in Start, so this call does not
  // redraw one.
  skinIndexHolder[static_cast<std::size_t>(index)] = 1;
  ArrayPrefs::SetIntArray(SaveKeys::OpenedSkinIndexes, skinIndexHolder);
}

}  // namespace game
