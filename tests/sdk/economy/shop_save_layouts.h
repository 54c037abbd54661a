#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/nrbf.h"

// Shop save files made record by record, for the reader's tests and benchmarks.
namespace economy_test {

// A rarity map's class: its modification count, comparer, bucket count and pairs.
inline engine::nrbf::ClassLayout MapLayout(const std::string& name, const std::string& pairName,
                                           const std::string& comparer) {
  using engine::nrbf::MemberType;
  return {name,
          {{"Version", MemberType::Int32()},
           {"Comparer", MemberType::SystemClass(comparer)},
           {"HashSize", MemberType::Int32()},
           {"KeyValuePairs", MemberType::SystemClass(pairName + "[]")}},
          std::nullopt};
}

// A list of ids' class: its storage, size and modification count.
inline engine::nrbf::ClassLayout ListLayout(const std::string& name) {
  using engine::nrbf::MemberType;
  return {name,
          {{"_items", MemberType::Int32Array()}, {"_size", MemberType::Int32()}, {"_version", MemberType::Int32()}},
          std::nullopt};
}

// A file whose unlocked-items map holds `pairs` pairs of one class, each of the rarity `rarity(i)` and
// the one shared empty list, and whose pair class names the rarity's assembly with a text of
// `assemblyLength` characters. The in-use map holds Common, Rare and Epic with no item in use. Made for
// the reader's cost: every pair's class is that long name.
template <class RarityOf>
std::vector<std::uint8_t> LongNameSave(int pairs, std::size_t assemblyLength, RarityOf rarity) {
  namespace nrbf = engine::nrbf;
  using nrbf::MemberType;
  const std::string library = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  const std::string core = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
  const std::string rarityClass = "PlixExternals.PlixGameEconomics.PlixShopScreen+ItemRarity";
  const std::string generic = "System.Collections.Generic.";
  const std::string intList = generic + "List`1[[System.Int32, " + core + "]]";
  auto pair = [&](const std::string& value, const std::string& rarityLibrary) {
    return generic + "KeyValuePair`2[[" + rarityClass + ", " + rarityLibrary + "],[" + value + ", " + core + "]]";
  };
  auto map = [&](const std::string& value) {
    return generic + "Dictionary`2[[" + rarityClass + ", " + library + "],[" + value + ", " + core + "]]";
  };
  const std::string comparer = generic + "EnumEqualityComparer`1[[" + rarityClass + ", " + library + "]]";
  const std::string longPair = pair(intList, library + std::string(assemblyLength - library.size(), 'x'));
  const std::string intPair = pair("System.Int32", library);

  constexpr std::int32_t kLibrary = 2;
  const auto rarityType = MemberType::Class(rarityClass, kLibrary);
  const nrbf::ClassLayout rarityLayout{rarityClass, {{"value__", MemberType::Int32()}}, kLibrary};

  nrbf::Writer writer;
  std::int32_t inlineId = -11;
  auto writeRarity = [&](int value) {
    writer.Class(inlineId--, rarityLayout);
    writer.Int32(value);
  };
  writer.Header(1);
  writer.Library(kLibrary, library);
  writer.Class(1, {"PlixExternals.PlixGameEconomics.ShopSave",
                   {{"UnlockedShopItems", MemberType::SystemClass(map(intList))},
                    {"InUseItemIds", MemberType::SystemClass(map("System.Int32"))},
                    {"ActiveItemCategory", rarityType}},
                   kLibrary});
  writer.MemberReference(3);
  writer.MemberReference(4);
  writeRarity(0);
  for (auto [id, name, pairName, pairsId] :
       {std::tuple{3, map(intList), longPair, 7}, std::tuple{4, map("System.Int32"), intPair, 8}}) {
    writer.Class(id, MapLayout(name, pairName, comparer));
    writer.Int32(0);
    writer.MemberReference(6);
    writer.Int32(3);
    writer.MemberReference(pairsId);
  }
  writer.Class(6, {comparer, {}, std::nullopt});
  writer.BinaryArray(7, pairs, MemberType::SystemClass(longPair));
  const nrbf::ClassLayout listPairLayout{
      longPair, {{"key", rarityType}, {"value", MemberType::SystemClass(intList)}}, std::nullopt};
  for (int i = 0; i < pairs; ++i) {
    writer.Class(inlineId--, listPairLayout);
    writeRarity(rarity(i));
    writer.MemberReference(9);
  }
  writer.BinaryArray(8, 3, MemberType::SystemClass(intPair));
  const nrbf::ClassLayout intPairLayout{intPair, {{"key", rarityType}, {"value", MemberType::Int32()}}, std::nullopt};
  for (int value = 0; value < 3; ++value) {
    writer.Class(inlineId--, intPairLayout);
    writeRarity(value);
    writer.Int32(-1);
  }
  writer.Class(9, ListLayout(intList));
  writer.MemberReference(10);
  writer.Int32(0);
  writer.Int32(0);
  writer.Int32Array(10, {});
  writer.End();
  return writer.Take();
}

}  // namespace economy_test
