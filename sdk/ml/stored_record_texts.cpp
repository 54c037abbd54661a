/*
 * Gathers the stored texts of the level, session and three ad containers into one map, without
 * changing the store.
 */
#include "sdk/ml/stored_record_texts.h"

#include "sdk/ml/ad_containers.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/record_folder.h"
#include "sdk/ml/session_container.h"

namespace plix::ml {

std::map<std::string, std::string> StoredRecordTexts(const engine::IPrefsStore& store) {
  std::map<std::string, std::string> texts;
  for (auto key : {LevelContainer::Key, SessionContainer::Key, BannerAdContainer::Key, InterstitialAdContainer::Key,
                   RewardedAdContainer::Key}) {
    // When a key is already present, merge keeps the earlier text.
    texts.merge(RecordFolder::StoredTexts(store, key));
  }
  return texts;
}

}  // namespace plix::ml
