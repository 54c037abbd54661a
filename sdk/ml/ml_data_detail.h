#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/result.h"

namespace plix::ml {

// One detail of a player-model record, and the plain detail of a tag that no detail kind owns. Each kind
// has a fixed tag; the detail knows the GUID of the record that owns it. Stored as JSON under
// "ml-detail-" + GUID + "-" + tag: the tag and the GUID, then the kind's own fields in declaration order.
class MLDataDetail {
 public:
  explicit MLDataDetail(std::string_view detailTag);
  MLDataDetail(const MLDataDetail&) = default;
  MLDataDetail& operator=(const MLDataDetail&) = default;
  virtual ~MLDataDetail() = default;

  std::string_view DetailTag() const { return _detailTag; }
  const std::string& EntryGUID() const { return _entryGUID; }
  void EntryGUID(std::string entryGUID);

  // The key the detail is stored under.
  std::string StorageKey() const;
  std::string ToJson() const;
  // Reads the kind's own fields from a stored text (the tag and GUID it holds are the record's to
  // give); on failure the detail keeps its values.
  virtual engine::Status Read(std::string_view jsonData);
  // After a stored text was read: brings its numbers within what the records' computations take, with a
  // warning naming `key` and the field.
  virtual void CheckRanges(std::string_view /*key*/) {}

  // Stores the detail among the documents of `folder` (its record's container key), over its earlier
  // text when it has one.
  void Save(std::string_view folder);

  // A detail of the tag's kind with its initial values; a plain one for a tag no kind owns.
  static std::shared_ptr<MLDataDetail> Create(std::string_view tag);
  // The detail of the tag's kind read from the text; with its initial values when the text cannot be
  // read.
  static std::shared_ptr<MLDataDetail> Resolve(std::string_view tag, std::string_view jsonData);

  static constexpr auto JsonFields() { return std::tuple<>(); }

 protected:
  // The kind's own fields, added to the object that holds the tag and the GUID.
  virtual void WriteFields(engine::json::Json& /*object*/) const {}

 private:
  friend class RecordFolder;

  std::string_view _detailTag;
  std::string _entryGUID;
  // The stored text's document; 0 until the detail is first stored.
  engine::DocumentId document_ = 0;
};

// Times read from a stored detail: -1 (unset) for anything earlier, the clock's last instant for anything
// later, each field that held one named in a warning with the detail's key.
class StoredTimes {
 public:
  explicit StoredTimes(std::string_view key) : key_(key) {}
  void Check(std::string_view field, std::int64_t& time) const;
  void Check(std::string_view field, std::vector<std::int64_t>& times) const;

  // The latest time a record holds: the clock's last instant.
  static std::int64_t Latest();
  // The time within [-1, Latest()].
  static std::int64_t InRange(std::int64_t time);

 private:
  std::string_view key_;
};

// The detail kinds declare their own fields once, in `JsonFields`, for both directions.
template <class Self>
class DetailFields : public MLDataDetail {
 public:
  using MLDataDetail::MLDataDetail;

  engine::Status Read(std::string_view jsonData) override {
    return engine::json::ReadRecordText(jsonData, static_cast<Self&>(*this));
  }

 protected:
  void WriteFields(engine::json::Json& object) const override {
    engine::json::WriteMembers(static_cast<const Self&>(*this), object);
  }
};

}  // namespace plix::ml
