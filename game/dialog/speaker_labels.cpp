/*
 * Copies the label of each litigant's template into its bubble caption once, at start; with no
 * holder or no current case both captions keep their text.
 */
#include "game/dialog/speaker_labels.h"

#include "game/characters/game_templates.h"
#include "game/level/level_asset_holder.h"

namespace game {

void CaseSpeakerLabels::Start() {
  auto* holder = LevelAssetHolder::Instance();
  auto asset = holder ? holder->ReturnCurrentAsset() : nullptr;
  if (!asset) return;
  if (firstSpeaker) firstSpeaker->text = SpeakerLabelOf(asset->CharacterOne);
  if (secondSpeaker) secondSpeaker->text = SpeakerLabelOf(asset->CharacterTwo);
}

}  // namespace game
