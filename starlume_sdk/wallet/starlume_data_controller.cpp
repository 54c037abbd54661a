/*
 * Passes wallet texts straight to and from the preferences store under one fixed key each, keeping
 * no copy in memory, so a getter sees what was last stored.
 */
#include "starlume_sdk/wallet/starlume_data_controller.h"

#include "engine/prefs.h"

namespace starlume::wallet {

// The Has methods tell a missing key from a stored empty text, which the getters return alike.
bool StarlumeDataController::HasWalletAddress() { return engine::Prefs::HasKey(KEY_WALLET_ADDRESS); }
bool StarlumeDataController::HasSelectedNft() { return engine::Prefs::HasKey(KEY_SELECTED_NFT_ID); }
bool StarlumeDataController::HasOwnerAddress() { return engine::Prefs::HasKey(KEY_OWNER_ADDRESS); }
std::string StarlumeDataController::GetWalletAddress() { return engine::Prefs::GetString(KEY_WALLET_ADDRESS); }
std::string StarlumeDataController::GetSelectedNftId() { return engine::Prefs::GetString(KEY_SELECTED_NFT_ID); }
std::string StarlumeDataController::GetOwnerAddress() { return engine::Prefs::GetString(KEY_OWNER_ADDRESS); }
// The save methods overwrite the earlier value and do not check the text.
void StarlumeDataController::SaveWalletAddress(std::string_view address) {
  engine::Prefs::SetString(KEY_WALLET_ADDRESS, address);
}
void StarlumeDataController::SaveNftId(std::string_view nftId) { engine::Prefs::SetString(KEY_SELECTED_NFT_ID, nftId); }
void StarlumeDataController::SaveOwnerAddress(std::string_view ownerAddress) {
  engine::Prefs::SetString(KEY_OWNER_ADDRESS, ownerAddress);
}

}  // namespace starlume::wallet
