/*
 * Creates, stores and restores the details of player-model records. Create chooses the class from
 * the tag, Resolve fills it from a stored text and then takes the GUID found there, and Save
 * writes the JSON form to the preference store. The document id ties these together: at 0 the next
 * Save adds a document, otherwise it updates that one, and a changed GUID sets it back to 0.
 * StoredTimes is for kinds that hold times and pulls values read from storage into range.
 */
#include "sdk/ml/ml_data_detail.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "engine/log.h"

#include "sdk/ml/record_details.h"
#include "sdk/ml/record_keys.h"
#include "sdk/ml/time_detail.h"

namespace plix::ml {
namespace {

// The detail kinds' tags are constants; any other tag is kept here once, so every detail can refer to
// its tag without a copy of its own.
std::string_view Intern(std::string_view tag) {
  // Returns the constant, not the argument: the caller's view may point into a string that is soon
  // gone, while the detail keeps its view for life.
  for (auto known : {TimeDetail::DefaultDetailTag, LevelDetail::DefaultDetailTag, IdentifierDetail::DefaultDetailTag,
                     AdvertisementDetail::DefaultDetailTag}) {
    if (tag == known) return known;
  }
  static std::mutex mutex;
  // Nodes of a set stay in place as others are added and nothing is erased here, so the returned
  // views remain valid. The mutex covers both the search and the insertion.
  static std::set<std::string, std::less<>> others;
  std::lock_guard lock(mutex);
  auto it = others.find(tag);
  if (it == others.end()) it = others.emplace(tag).first;
  return *it;
}

}  // namespace

std::int64_t StoredTimes::Latest() { return engine::ToUnixMilliseconds(engine::UtcTime::max()); }

// For example, -5 becomes -1, while 0 stays 0.
std::int64_t StoredTimes::InRange(std::int64_t time) { return std::clamp<std::int64_t>(time, -1, Latest()); }

void StoredTimes::Check(std::string_view field, std::int64_t& time) const {
  auto kept = InRange(time);
  if (kept == time) return;
  engine::Log::Warning(fmt::format("[ML] The detail {} holds the time {} in {}, out of range; it reads as {}.", key_,
                                   engine::invariant::ToString(time), field, engine::invariant::ToString(kept)));
  time = kept;
}

void StoredTimes::Check(std::string_view field, std::vector<std::int64_t>& times) const {
  // Only the first value out of range is logged, so a badly damaged list gives one warning; the
  // loop at the end then corrects them all.
  auto bad = std::find_if(times.begin(), times.end(), [](std::int64_t time) { return InRange(time) != time; });
  if (bad == times.end()) return;
  engine::Log::Warning(
      fmt::format("[ML] The detail {} holds the time {} in {}, out of range; its times read within -1 "
                  "and {}.",
                  key_, engine::invariant::ToString(*bad), field, engine::invariant::ToString(Latest())));
  for (auto& time : times) time = InRange(time);
}

MLDataDetail::MLDataDetail(std::string_view detailTag) : _detailTag(Intern(detailTag)) {}

void MLDataDetail::EntryGUID(std::string entryGUID) {
  // Setting the same GUID again must keep the document id, or the next Save would add a second
  // document instead of updating the first.
  if (entryGUID == _entryGUID) return;
  _entryGUID = std::move(entryGUID);
  // Stored under another key from now on.
  document_ = 0;
}

std::string MLDataDetail::StorageKey() const { return DetailKey(_entryGUID, _detailTag); }

std::string MLDataDetail::ToJson() const {
  engine::json::Json object = engine::json::Json::object();
  object["_detailTag"] = _detailTag;
  object["_entryGUID"] = _entryGUID;
  WriteFields(object);
  return object.dump();
}

engine::Status MLDataDetail::Read(std::string_view jsonData) { return engine::json::ReadRecordText(jsonData, *this); }

void MLDataDetail::Save(std::string_view folder) {
  auto text = ToJson();
  auto& store = engine::Prefs::Store();
  // When the update fails, the text is added as a new document under the current key. If that
  // fails too, the id is left as it was.
  if (document_ != 0 && store.UpdateDocument(document_, text)) return;
  if (auto id = store.AddDocument(folder, StorageKey(), text)) document_ = *id;
}

std::shared_ptr<MLDataDetail> MLDataDetail::Create(std::string_view tag) {
  if (tag == IdentifierDetail::DefaultDetailTag) return std::make_shared<IdentifierDetail>();
  if (tag == TimeDetail::DefaultDetailTag) return std::make_shared<TimeDetail>();
  if (tag == LevelDetail::DefaultDetailTag) return std::make_shared<LevelDetail>();
  if (tag == AdvertisementDetail::DefaultDetailTag) return std::make_shared<AdvertisementDetail>();
  return std::make_shared<MLDataDetail>(tag);
}

std::shared_ptr<MLDataDetail> MLDataDetail::Resolve(std::string_view tag, std::string_view jsonData) {
  auto detail = Create(tag);
  // An unreadable text ends here, so the detail also keeps its empty GUID.
  if (!detail->Read(jsonData)) return detail;
  struct Owner {
    std::string _entryGUID;
    static constexpr auto JsonFields() {
      return std::make_tuple(engine::json::Field("_entryGUID", &Owner::_entryGUID));
    }
  } owner;
  if (engine::json::ReadRecordText(jsonData, owner)) detail->EntryGUID(std::move(owner._entryGUID));
  return detail;
}

}  // namespace plix::ml
