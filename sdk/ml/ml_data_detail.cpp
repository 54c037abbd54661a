#include "sdk/ml/ml_data_detail.h"

#include <mutex>
#include <set>

#include "sdk/ml/record_details.h"
#include "sdk/ml/record_keys.h"
#include "sdk/ml/time_detail.h"

namespace plix::ml {
namespace {

// The detail kinds' tags are constants; any other tag is kept here once, so every detail can refer to
// its tag without a copy of its own.
std::string_view Intern(std::string_view tag) {
  for (auto known : {TimeDetail::DefaultDetailTag, LevelDetail::DefaultDetailTag, IdentifierDetail::DefaultDetailTag,
                     AdvertisementDetail::DefaultDetailTag}) {
    if (tag == known) return known;
  }
  static std::mutex mutex;
  static std::set<std::string, std::less<>> others;
  std::lock_guard lock(mutex);
  auto it = others.find(tag);
  if (it == others.end()) it = others.emplace(tag).first;
  return *it;
}

}  // namespace

MLDataDetail::MLDataDetail(std::string_view detailTag) : _detailTag(Intern(detailTag)) {}

void MLDataDetail::EntryGUID(std::string entryGUID) {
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
