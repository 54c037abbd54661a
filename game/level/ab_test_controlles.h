#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "game/core/scene_singletons.h"

namespace game {

// Reads the game's remote values into the save and the no-lose switch: the level sequence, the levels
// with a secretary offer and "no_lose".
class ABTestControlles : public SceneSingletons<ABTestControlles> {
 public:
  static constexpr std::string_view LEVEL_SEQUENCE = "level_sequence";
  static constexpr std::string_view SECRETARY_OFFER_SEQUENCE = "secretary_offer_sequence";
  static constexpr std::string_view NO_LOSE = "no_lose";

  // Designer settings: the values used when a remote one is absent.
  std::string defaultSequence =
      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,"
      "40";
  std::string defaultSecretaryOfferSequence = "3,8,17,22,27,32,37";
  bool defaultNoLose = true;

  // False until the values are loaded.
  bool NoLose() const { return noLose_; }
  bool IsInited() const { return isInited_; }
  // Raised by every load, before its callback.
  engine::Event<>& InitCompleted() { return initCompleted_; }

  // Reads the three values (a later call reads them again), raises InitCompleted, then calls `callback`.
  void LoadAB(std::function<void()> callback = {});
  std::vector<int> GetSequenceByKey(const std::string& key, const std::string& defaultValue) const;

  // The one-based remote list as zero-based indexes: comma-separated pieces, trimmed, each a 32-bit
  // decimal integer with an optional sign; other pieces are dropped, and so are the results below 0.
  static std::vector<int> StringToList(std::string_view text);

 private:
  bool noLose_ = false;
  bool isInited_ = false;
  engine::Event<> initCompleted_;
};

}  // namespace game
