/*
 * Runs what follows a won case: it advances a stored fill, offers rewards for watching ads and
 * picks the next scene. Start remembers the main button's own picture, so it has to run before
 * SetSkinProgress replaces that picture. SetSkinProgress wires the x3 offer, raises the fill and
 * passes it to NewSkinCheck, which acts only on a full one. Both offers go through Rewarded and
 * reach their Paid method from the ad's callback. The fill and the target live in preferences
 * shared with SkinChangaerSystem, so they outlast the scene.
 */
#include "game/meta/skin_progression_system.h"

#include <algorithm>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "game/core/routine_template.h"
#include "game/level/base_analytics.h"
#include "game/level/game_scenes.h"
#include "game/level/transition_system.h"
#include "game/level/vfx_system.h"
#include "game/meta/level_progression_meta_system.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"
#include "game/screens/menu_ui.h"
#include "platform/haptics/haptics.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
namespace {

using plix::economy::GameEconomicsController;
using plix::economy::ItemRarity;

// Asks the economy afresh at each call, so DeclineSkin sees unlocks made since Start filled
// closedItems. Without an economy the list is empty, which reads the same as nothing left to
// unlock.
std::vector<int> LockedCommonIds() {
  std::vector<int> ids;
  auto* economy = GameEconomicsController::Instance();
  if (!economy) return ids;
  for (const auto& item : economy->GetLockedItems())
    if (item->ItemRarity == ItemRarity::Common) ids.push_back(item->ItemId);
  return ids;
}

void SetSprite(engine::ui::Button* button, const std::string& sprite) {
  if (!button) return;
  if (auto* image = button->gameObject().GetComponent<engine::ui::Image>()) image->sprite = sprite;
}

// Alignment travels with the text because the button changes roles: the x3 caption is set to the
// left and the plain one to the centre.
void SetLabel(engine::ui::Text* label, engine::ui::TextAnchor alignment, std::string_view text) {
  if (!label) return;
  label->alignment = alignment;
  label->text = std::string(text);
}

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

// Asks the case scene's bridge for a rewarded ad; the menu's toast when none is ready.
template <class Self>
void Rewarded(Self* self, std::string_view reward, void (Self::*paid)()) {
  auto* analytics = PlixAnalytics::Instance();
  if (!analytics || !analytics->IsRewardedAdReadyToShow()) {
    MenuUI::ShowToast();
    return;
  }
  // The ad can end after this component has gone, so the callback tests a Ref before it calls the
  // paid method.
  engine::Ref<Self> ref(self);
  analytics->ShowRewardedAd(std::string(reward), [ref, paid] {
    if (ref) (ref.Get()->*paid)();
  });
}

}  // namespace

void SkinProgressionSystem::Start() {
  closedItems = LockedCommonIds();
  if (auto* economy = GameEconomicsController::Instance()) {
    // Pictures are looked up by id, so the number needed is the highest Common id plus one, not
    // the count of items: ids 0, 1 and 5 need 6 pictures.
    int commonIds = 0;
    for (const auto& item : economy->GetAllItems())
      if (item->ItemRarity == ItemRarity::Common) commonIds = std::max(commonIds, item->ItemId + 1);
    if (static_cast<int>(skinDatas.size()) < commonIds)
      engine::Log::Error("SkinProgressionSystem: " + engine::invariant::ToString(static_cast<int>(skinDatas.size())) +
                         " skin pictures for " + engine::invariant::ToString(commonIds) +
                         " skins; the missing ones stay empty");
  }
  ShowSkinPictures();
  currentSkinFillProgress = engine::Prefs::GetFloat(SaveKeys::SkinFill);
  if (skinFillImage) skinFillImage->fillAmount = currentSkinFillProgress;
  // PaidX3 puts this picture back once the offer has been used.
  if (nextButton)
    if (auto* image = nextButton->gameObject().GetComponent<engine::ui::Image>()) currentButtonSprite = image->sprite;
  if (noThanksButton) {
    engine::Ref<SkinProgressionSystem> self(this);
    noThanksButton->onClick().AddListener([self] {
      if (self) self->RestartLevel(true);
    });
  }
}

std::string SkinProgressionSystem::SkinSprite(int index) const {
  if (index < 0 || index >= static_cast<int>(skinDatas.size())) {
    engine::Log::Error("SkinProgressionSystem: there is no skin picture " + engine::invariant::ToString(index));
    return {};
  }
  return skinDatas[static_cast<std::size_t>(index)].SkinSprite;
}

void SkinProgressionSystem::ShowSkinPictures() {
  auto sprite = SkinSprite(engine::Prefs::GetInt(SaveKeys::SkinIndex));
  if (skinBorderImage) skinBorderImage->sprite = sprite;
  if (skinFillImage) skinFillImage->sprite = sprite;
}

void SkinProgressionSystem::SetSkinProgress() {
  // With nothing left to unlock, the fill restarts from zero at each win, so the default step
  // leaves it at 0.25 and NewSkinCheck returns early.
  if (closedItems.empty()) {
    SetActive(skinImageHolder.Get(), false);
    engine::Prefs::SetFloat(SaveKeys::SkinFill, 0);
  }

  SetSprite(nextButton.Get(), nextRVSprite);
  SetLabel(nextButtonText.Get(), engine::ui::TextAnchor::MiddleLeft, GetX3Text);
  if (nextButton) {
    // Clearing first removes whatever the button did before, so a press runs the x3 offer alone.
    nextButton->onClick().RemoveAllListeners();
    engine::Ref<SkinProgressionSystem> self(this);
    nextButton->onClick().AddListener([self] {
      if (self) self->TakeX3();
    });
  }
  engine::Ref<engine::ui::Button> noThanks = noThanksButton;
  RoutineTemplate::WaitAndDoRoutine(this, NoThanksDelay, [noThanks] {
    if (noThanks) noThanks->gameObject().SetActive(true);
  });

  float fill = engine::Prefs::GetFloat(SaveKeys::SkinFill);
  // Holds the fill from before this win. The end of the method sets the image back to it, so the
  // animation starts from the old amount.
  currentSkinFillProgress = fill;
  // A full fill is not raised again: it stays at 1 until the skin is taken, declined or unlocked
  // through the shop, and the next win offers it again. From zero, the default step stores 0.25,
  // 0.5, 0.75 and 1, so the fourth win opens the offer.
  if (!engine::Approximately(fill, 1)) {
    fill += valueToAddProgress;
    // Stored before the animation plays, so leaving the screen early does not lose the progress.
    engine::Prefs::SetFloat(SaveKeys::SkinFill, fill);
  }
  if (percentText) percentText->text = engine::invariant::ToString(fill * 100) + "%";
  if (skinFillImage) {
    engine::Ref<engine::ui::Image> image = skinFillImage;
    // The getter and the setter both test the Ref, so a late step of the tween does nothing once
    // the image has gone.
    engine::Tweens::Fill(engine::Property<float>::Of(
                             image, [image] { return image ? image->fillAmount : 0.0f; },
                             [image](float value) {
                               if (image) image->fillAmount = value;
                             }),
                         fill, valueIncreaseDelay)
        .SetEase(engine::Ease::OutSine)
        .SetLink(image);
  }
  NewSkinCheck(fill);

  ShowSkinPictures();
  if (skinFillImage) skinFillImage->fillAmount = currentSkinFillProgress;
}

void SkinProgressionSystem::NewSkinCheck(float fill) {
  // The fill is a sum of floats, so it is compared with a tolerance and not for an exact 1.
  if (!engine::Approximately(fill, 1)) return;
  // The list dates from Start. When it is empty the pop-up stays closed, but the haptic and the
  // button wiring below still run.
  if (!closedItems.empty()) {
    if (skinPopUpImage) skinPopUpImage->sprite = SkinSprite(engine::Prefs::GetInt(SaveKeys::SkinIndex));
    SetActive(skinPopUp.Get(), true);
  }
  standin::haptics::Haptics::Heavy();
  engine::Ref<SkinProgressionSystem> self(this);
  if (nextButtonSkinPopUp)
    nextButtonSkinPopUp->onClick().AddListener([self] {
      if (self) self->TakeSkin();
    });
  RoutineTemplate::WaitAndDoRoutine(this, NoThanksDelay, [self] {
    if (!self || !self->noThanksSkinPopUp) return;
    auto& button = *self->noThanksSkinPopUp;
    button.gameObject().SetActive(true);
    // Earlier checks may have left a decline listener here; without clearing, one press would
    // decline more than once.
    button.onClick().RemoveAllListeners();
    button.onClick().AddListener([self] {
      if (self) self->DeclineSkin();
    });
  });
}

void SkinProgressionSystem::TakeSkin() { Rewarded(this, SkinReward, &SkinProgressionSystem::PaidSkin); }

void SkinProgressionSystem::PaidSkin() {
  engine::Prefs::SetFloat(SaveKeys::SkinFill, 0);
  if (auto* economy = GameEconomicsController::Instance()) {
    auto unlocked = economy->UnlockItemById(engine::Prefs::GetInt(SaveKeys::SkinSet), ItemRarity::Common);
    // A failed unlock is only logged, and the steps after it still run, so the pop-up closes
    // either way.
    if (!unlocked) engine::Log::Warning("SkinProgressionSystem: " + unlocked.error());
  }
  engine::Prefs::SetInt(SaveKeys::SkinSet, engine::Prefs::GetInt(SaveKeys::SkinIndex));
  SetSprite(nextButtonSkinPopUp.Get(), nextButtonSkinPopSprite);
  SetLabel(nextButtonSkinPopUpText.Get(), engine::ui::TextAnchor::MiddleCenter, "");
  SetActive(skinPopUp.Get(), false);
}

void SkinProgressionSystem::DeclineSkin() {
  engine::Prefs::SetFloat(SaveKeys::SkinFill, 0);
  SetActive(skinPopUp.Get(), false);
  // The fill and the pop-up are settled before this point, so they are cleared even when nothing
  // is locked. The early return also keeps an empty range out of the random draw.
  auto locked = LockedCommonIds();
  if (locked.empty()) return;
  int count = static_cast<int>(locked.size());
  int drawn = engine::Random::Range(0, count);
  // Draws again only once, so the same number can still come up.
  if (drawn == engine::Prefs::GetInt(SaveKeys::SkinIndex)) drawn = engine::Random::Range(0, count);
  engine::Prefs::SetInt(SaveKeys::SkinIndex, drawn);
  if (noThanksSkinPopUp) noThanksSkinPopUp->onClick().RemoveAllListeners();
}

void SkinProgressionSystem::TakeX3() { Rewarded(this, X3Reward, &SkinProgressionSystem::PaidX3); }

void SkinProgressionSystem::PaidX3() {
  // The counter on screen and the economy's total are separate, so both are told; either one is
  // skipped when absent.
  if (auto* coins = FindInScene<ICoinCounter>()) coins->SetCoins(X3Coins);
  if (auto* economy = GameEconomicsController::Instance()) economy->AddCoins(X3Coins);
  if (auto* vfx = VFXSystem::Instance()) vfx->GenerateDiamondUI();
  SetSprite(nextButton.Get(), currentButtonSprite);
  SetLabel(nextButtonText.Get(), engine::ui::TextAnchor::MiddleCenter, ContinueText);
  if (noThanksButton) noThanksButton->gameObject().SetActive(false);
  if (nextButton) {
    // Swaps TakeX3 for the onward route, so the same button cannot claim the reward a second time.
    nextButton->onClick().RemoveAllListeners();
    engine::Ref<SkinProgressionSystem> self(this);
    nextButton->onClick().AddListener([self] {
      if (self) self->RestartLevel(true);
    });
  }
}

void SkinProgressionSystem::RestartLevel(bool win) {
  const auto& game = SLS::Data().Game;
  int n = game.LevelFromSequence();
  int bonusState = engine::Prefs::GetInt(SaveKeys::BonusPopUpState);
  auto* analytics = PlixAnalytics::Instance();
  if (analytics) analytics->NoThanks();
  if (win) {
    if (analytics && analytics->InterstitialAdReadyToShow()) analytics->ShowInterstitialAd();
    // A win goes to the bonus scene only while the stored pop-up state is 0; otherwise it takes
    // the judge room route below.
    if (bonusState == 0) {
      // For n = 5, k is 4 and the bonus scene follows. For n = 7, k is 6 and leaves a remainder of
      // 2, so it does not. For n = 19, k wraps to 0, which divides by 4 but is turned away by the
      // k > 1 test.
      int k = (n - 1) % BonusCycle;
      if (k > 1 && k % BonusStep == 0) {
        if (auto* map = LevelProgressionMetaSystem::Instance()) map->CheckBonusLevel(game.Level.Value());
        world().LoadScene(GameScenes::Bonus);
        // Leaves here so that the judge room is not scheduled on top of the bonus scene.
        return;
      }
    }
  }
  // The fade is started first and the load waits one second, which gives the fade time to cover
  // the change. The routine captures nothing and looks up the world when it runs.
  if (auto* fade = TransitionSystem::Instance()) fade->Show();
  RoutineTemplate::WaitAndDoRoutine(this, JudgeRoomDelay,
                                    [] { engine::World::Get().LoadScene(GameScenes::JudgeRoom); });
}

}  // namespace game
