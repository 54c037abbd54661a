/*
 * Declares three detail kinds as plain fields under a fixed tag. JsonFields names the stored
 * members once, and the DetailFields base uses that list to read and to write, so a member missing
 * from it is neither saved nor restored. The initial values matter: a detail has them when new and
 * when its stored text can't be read.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/ml/ml_data_detail.h"
#include "sdk/ml/ml_enums.h"

// The details beside the timeline: a level attempt's outcome, a record's level number or session id, and
// an ad lifecycle.
namespace plix::ml {

class LevelDetail final : public DetailFields<LevelDetail> {
 public:
  // Part of the storage key and what Create compares with, so a changed tag would no longer find
  // the details already stored.
  static constexpr std::string_view DefaultDetailTag = "plix-level-detail";

  LevelDetail() : DetailFields(DefaultDetailTag) {}

  static constexpr auto JsonFields() {
    using engine::json::Field;
    // The strings are the names in the stored JSON and have to stay as they are for old texts to
    // be read, even if a member is renamed.
    return std::make_tuple(Field("_levelState", &LevelDetail::_levelState), Field("_retried", &LevelDetail::_retried),
                           Field("_skipped", &LevelDetail::_skipped));
  }

  LevelState _levelState = LevelState::NotStarted;
  bool _retried = false;
  bool _skipped = false;
};

class IdentifierDetail final : public DetailFields<IdentifierDetail> {
 public:
  // Must differ from the other kinds' tags, because Create takes the first match.
  static constexpr std::string_view DefaultDetailTag = "plix-identifier-detail";

  IdentifierDetail() : DetailFields(DefaultDetailTag) {}

  // A level number or a session id.
  std::int64_t EntryID() const { return _entryID; }
  // Changes only the object in memory; Save has to follow for the number to be stored.
  void EntryID(std::int64_t entryID) { _entryID = entryID; }

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("_entryID", &IdentifierDetail::_entryID));
  }

  // 64 bits wide, although the level features use only the low 32: 4294967303 counts as level 7.
  // It is -1 until a number is set or read.
  std::int64_t _entryID = -1;
};

// One ad lifecycle. Times are Unix milliseconds of server time, -1 while unset.
class AdvertisementDetail final : public DetailFields<AdvertisementDetail> {
 public:
  static constexpr std::string_view DefaultDetailTag = "plix-advertisement-detail";

  AdvertisementDetail() : DetailFields(DefaultDetailTag) {}

  // Overrides the base's empty check because this kind holds times; the other two here have none
  // and inherit the empty one.
  void CheckRanges(std::string_view key) override;

  // The method has the same name as the enumeration and hides it inside the class, so the type
  // needs its `ml::` prefix here and at the fields below.
  ml::AdType AdType() const { return _adType; }
  ml::AdState AdState() const { return _adState; }
  const std::string& AdUnitID() const { return _adUnitID; }
  const std::string& NetworkName() const { return _networkName; }
  const std::string& PlacementID() const { return _placementID; }
  int Priority() const { return _priority; }
  float Price() const { return _price; }
  bool Clicked() const { return _clicked; }
  bool Rewarded() const { return _rewarded; }
  // A new request replaced this ad (not a banner) while it was still under way.
  bool Churned() const { return _churned; }
  const std::string& Context() const { return _context; }
  int RuledOutTriggerCount() const { return _ruledOutTriggerCount; }
  std::int64_t RequestedAt() const { return _requestedAt; }
  std::int64_t LoadSuccessAt() const { return _loadSuccessAt; }
  std::int64_t LoadFailAt() const { return _loadFailAt; }
  std::int64_t ExpiredAt() const { return _expiredAt; }
  // When the ad was asked to show. The features count an ad as shown once this is above 0, and as
  // left while _dismissedAt isn't.
  std::int64_t TriggeredAt() const { return _triggeredAt; }
  std::int64_t ImpressionAt() const { return _impressionAt; }
  // When the ad was closed, or when it failed to show.
  std::int64_t DismissedAt() const { return _dismissedAt; }
  // A banner record is followed by a new one after a failure or an impression.
  bool AutoRefresh() const { return _autoRefresh; }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = AdvertisementDetail;
    // The type and state go through the number codecs of ml_enums.h, so an unknown number in
    // either makes the read of the whole detail fail.
    return std::make_tuple(Field("_adType", &D::_adType), Field("_adState", &D::_adState),
                           Field("_adUnitID", &D::_adUnitID), Field("_networkName", &D::_networkName),
                           Field("_placementID", &D::_placementID), Field("_priority", &D::_priority),
                           Field("_price", &D::_price), Field("_clicked", &D::_clicked),
                           Field("_rewarded", &D::_rewarded), Field("_churned", &D::_churned),
                           Field("_context", &D::_context), Field("_ruledOutTriggerCount", &D::_ruledOutTriggerCount),
                           Field("_requestedAt", &D::_requestedAt), Field("_loadSuccessAt", &D::_loadSuccessAt),
                           Field("_loadFailAt", &D::_loadFailAt), Field("_expiredAt", &D::_expiredAt),
                           Field("_triggeredAt", &D::_triggeredAt), Field("_impressionAt", &D::_impressionAt),
                           Field("_dismissedAt", &D::_dismissedAt), Field("_autoRefresh", &D::_autoRefresh));
  }

  // Banner is only the starting value; an ad of another type has to set it.
  ml::AdType _adType = ml::AdType::Banner;
  ml::AdState _adState = ml::AdState::NotStarted;
  std::string _adUnitID;
  std::string _networkName;
  std::string _placementID;
  int _priority = 0;
  float _price = 0;
  bool _clicked = false;
  bool _rewarded = false;
  bool _churned = false;
  std::string _context;
  int _ruledOutTriggerCount = 0;
  // A new time field also needs an entry in JsonFields to be stored and a line in CheckRanges to
  // be limited after reading.
  std::int64_t _requestedAt = -1;
  std::int64_t _loadSuccessAt = -1;
  std::int64_t _loadFailAt = -1;
  std::int64_t _expiredAt = -1;
  std::int64_t _triggeredAt = -1;
  std::int64_t _impressionAt = -1;
  std::int64_t _dismissedAt = -1;
  // Starts as true for every ad type, so code that asks for it should look at the type as well.
  bool _autoRefresh = true;
};

}  // namespace plix::ml
