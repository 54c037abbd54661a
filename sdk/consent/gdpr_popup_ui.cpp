/*
 * Keeps a toggle and the account record's flag in step, doing nothing when the record cannot be
 * reached.
 */
#include "sdk/consent/gdpr_popup_ui.h"

#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/account_data.h"
#include "sdk/data/game_data.h"

namespace plix::consent {
namespace {

std::shared_ptr<data::GameData<data::PublicAccountData>> PublicAccount() {
  auto* hub = core::PlixGameManager::Instance();
  auto dataManager = hub ? hub->DataManager() : nullptr;
  auto account = dataManager ? dataManager->GetPublicAccount() : nullptr;
  // Covers a missing game manager, data manager, account or record alike; callers get null for
  // each.
  if (!account || !account->Data()) engine::Log::Warning("[CONSENT] The public account record is not available.");
  return account && account->Data() ? account : nullptr;
}

}  // namespace

void GDPRPopupUI::Start() {
  auto account = PublicAccount();
  // Set without notifying, so showing the stored value does not call `OnToggle` and save it again.
  if (account && dataCollectionToggle) dataCollectionToggle->SetIsOnWithoutNotify(account->Data()->collectData);
}

void GDPRPopupUI::OnToggle(bool toggled) {
  auto account = PublicAccount();
  if (!account) return;
  account->Data()->collectData = toggled;
  account->SaveData();
  account->RequestData();
  // Reads the flag back from the record, so the toggle shows what it holds after the calls above.
  if (dataCollectionToggle) dataCollectionToggle->SetIsOnWithoutNotify(account->Data()->collectData);
}

}  // namespace plix::consent
