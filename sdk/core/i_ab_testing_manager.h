/*
 * Splits remote values into what is declared and what is read at run time. The settings side lists
 * typed variants, both defaults and custom ones, and offers them merged into maps by key. The
 * manager side answers lookups by key and type and signals through an event when configs have been
 * fetched.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/event.h"
#include "engine/result.h"
#include "sdk/core/i_module.h"
#include "sdk/core/module_enums.h"

namespace plix::core {

// A declared remote value with its type: boolean, float, 32-bit integer, text or 64-bit integer.
using RemoteValue = std::variant<bool, float, std::int32_t, std::string, std::int64_t>;
using RemoteValueMap = std::map<std::string, RemoteValue>;

class IABTestingSettings {
 public:
  virtual ~IABTestingSettings() = default;
  virtual std::shared_ptr<abtesting::ABTestingAdapter> ABtestingAdapter() = 0;
  // The variant lists are handed out by reference and stay usable only while the settings object
  // lives, whereas the GetAll maps below are the caller's own.
  virtual const std::vector<abtesting::ABVariantBool>& BoolVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantFloat>& FloatVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantInt>& IntVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantString>& StringVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantLong>& LongVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantBool>& DefaultBoolVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantFloat>& DefaultFloatVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantInt>& DefaultIntVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantString>& DefaultStringVariants() const = 0;
  virtual const std::vector<abtesting::ABVariantLong>& DefaultLongVariants() const = 0;
  virtual RemoteValueMap GetAllDefaultValues() const = 0;
  virtual RemoteValueMap GetAllCustomValues() const = 0;
  // Fails on a key declared twice within a type or under two types.
  virtual engine::Result<RemoteValueMap> GetAllValues() const = 0;
};

class IABTestingManager : public IModule, public IConfigurable<IABTestingSettings> {
 public:
  virtual engine::Event<>& RemoteConfigsFetched() = 0;
  virtual std::string GetString(const std::string& key) = 0;
  // Holds 32 bits on the usual platforms: 3000000000 exceeds the limit of 2147483647, so such a
  // value has to be declared as a 64-bit variant and read with GetLong.
  virtual int GetInt(const std::string& key) = 0;
  virtual float GetFloat(const std::string& key) = 0;
  virtual bool GetBool(const std::string& key) = 0;
  virtual std::int64_t GetLong(const std::string& key) = 0;
  // The getters return a bare value and cannot mark a key as missing; the Has call of the same
  // type answers that.
  virtual bool HasString(const std::string& key) = 0;
  virtual bool HasInt(const std::string& key) = 0;
  virtual bool HasFloat(const std::string& key) = 0;
  virtual bool HasBool(const std::string& key) = 0;
  virtual bool HasLong(const std::string& key) = 0;
  virtual bool SetMLOverrides(MLConfigKeys key) = 0;
  virtual std::string GetRemoteConfigJSON() = 0;
};

}  // namespace plix::core
