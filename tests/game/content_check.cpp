/*
 * Walks the content under the resource root and gathers the rules it finds broken as lines of
 * text, going on after a fault instead of stopping at the first. One Checker does a run: it fills
 * its tables of raw documents, templates and items, then checks cases, rooms, bonus levels and map
 * settings against them. The reading steps must come first, and templates before items, because an
 * item's template is looked up while the items are read. Cases, rooms and bonus levels share one
 * path: read the list, compare it with its folder both ways, then load and test each listed asset.
 */
#include "tests/game/content_check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/resources.h"
#include "game/bonus/bonus_scene.h"
#include "game/characters/game_templates.h"
#include "game/judge_room/judge_room.h"
#include "game/level/level_asset.h"
#include "game/level/level_asset_holder.h"
#include "game/meta/case_meta_scene.h"
#include "sdk/economy/economics_item_data.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;
using Json = engine::json::Json;
using plix::economy::EconomicsItemData;
using plix::economy::ItemRarity;

// These paths both locate the lists and appear in the fault text, as in "it is not in
// Game/LevelAssetHolder".
constexpr const char* CaseList = "Game/LevelAssetHolder";
constexpr const char* RoomList = "Game/JudgeRoomLevels";
constexpr const char* BonusList = "Game/BonusLevelAssetHolder";

// One object serves one run: nothing clears the tables in between, and Run gives its fault list
// away at the end.
class Checker {
 public:
  std::vector<std::string> Run() {
    ReadEveryFile();
    ReadTemplates();
    ReadItems();
    CheckCases();
    CheckRooms();
    CheckBonusLevels();
    CheckCaseMeta();
    // A member is not moved implicitly on return, so without std::move the whole list would be
    // copied.
    return std::move(faults_);
  }

 private:
  void Fault(const std::string& path, const std::string& rule) { faults_.push_back(path + ": " + rule); }

  // A reader's error already names the asset; it is reported as it stands.
  void Fault(const std::string& error) { faults_.push_back(error); }

  // Keeps the parsed JSON beside the typed assets, because CheckWrittenStageNumbers compares
  // fields as they stand in the file.
  void ReadEveryFile() {
    auto root = engine::Resources::Root() / "Game";
    std::vector<fs::path> files;
    // The directory iterator throws on a folder that does not exist; with this guard a missing
    // Game folder gives no files here, and the lists that cannot be read are reported later.
    if (fs::exists(root))
      for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no specified order; sorting gives the same order of faults on each
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      // Turns <root>/Game/Levels/A.json into "Game/Levels/A", the form in which the lists name
      // assets, so a listed path can be used as a key into documents_.
      auto path = fs::relative(file, engine::Resources::Root()).replace_extension().generic_string();
      auto json = engine::Resources::LoadJson(path);
      if (!json) {
        Fault(path, "it is not readable JSON");
        continue;
      }
      documents_[path] = *json;
    }
  }

  // The assets a list names; a list that cannot be read is a fault.
  std::vector<std::string> List(const std::string& path) {
    auto list = engine::Resources::Load<game::LevelAssetList>(path);
    if (!list) {
      Fault(path, "the list cannot be read");
      // With an empty result the caller checks no asset, but EveryFileListed still runs and
      // reports each file of the folder as unlisted.
      return {};
    }
    for (const auto& entry : (*list)->levelAsset)
      if (!engine::Resources::Exists(entry)) Fault(path, "it names " + entry + ", which does not exist");
    // Entries that do not exist are returned too. The callers therefore test Exists before they
    // report a failed load, so that a missing asset is not reported twice.
    return (*list)->levelAsset;
  }

  // Every asset of a folder is in its list.
  void EveryFileListed(const std::string& folder, const std::vector<std::string>& listed, const std::string& list) {
    for (const auto& path : engine::Resources::PathsIn(folder))
      if (std::find(listed.begin(), listed.end(), path) == listed.end()) Fault(path, "it is not in " + list);
  }

  void ReadTemplates() {
    auto asset = engine::Resources::Load<game::GameTemplates>(game::GameTemplates::AssetPath);
    if (!asset) {
      Fault(std::string(game::GameTemplates::AssetPath), "the templates cannot be read");
      // templates_ stays empty here, so each template reference checked later is reported as well.
      return;
    }
    templates_ = (*asset)->templates;
    for (const auto& [path, entry] : templates_) {
      if (!game::IsKnownTemplateKind(entry.kind))
        Fault(std::string(game::GameTemplates::AssetPath), path + " has the unknown kind '" + entry.kind + "'");
      if (entry.interaction && !game::IsKnownInteraction(entry.interaction->type))
        Fault(std::string(game::GameTemplates::AssetPath),
              path + " has the unknown interaction '" + entry.interaction->type + "'");
    }
  }

  // A template reference of `owner` that must name a template of `kind`.
  void Template(const std::string& owner, const std::string& field, const std::string& path, const std::string& kind,
                bool speaks = false) {
    // Without an entry there is nothing more to compare, so the check ends there. With one, the
    // wrong kind and the missing label are tested separately and can both be reported.
    auto entry = templates_.find(path);
    if (entry == templates_.end()) {
      Fault(owner, field + " names the template '" + path + "', which Game/Templates does not hold");
      return;
    }
    if (entry->second.kind != kind) Fault(owner, field + " names '" + path + "', which is not a " + kind);
    if (speaks && entry->second.label.empty())
      Fault(owner, field + " names '" + path + "', which has no speaker label");
  }

  void ReadItems() {
    for (const auto& path : engine::Resources::PathsIn(EconomicsItemData::Folder)) {
      auto item = engine::Resources::Load<EconomicsItemData>(path);
      if (!item) {
        Fault(path, "the item cannot be read");
        continue;
      }
      items_.push_back({path, **item});
    }
    std::map<ItemRarity, std::set<int>> ids;
    for (const auto& [path, item] : items_) {
      ids[item.ItemRarity].insert(item.ItemId);
      if (item.ItemSprite.empty()) Fault(path, "the item has no picture");
      // Only Rare items must name a template, and it has to be of the Secretary kind.
      if (item.ItemRarity == ItemRarity::Rare) Template(path, "InGameTemplate", item.InGameTemplate, "Secretary");
    }
    // operator[] adds an empty set when no Rare item was read. That is why the loop below skips
    // empty sets before it dereferences begin() and rbegin().
    if (!ids[ItemRarity::Rare].contains(0))
      Fault(std::string(EconomicsItemData::Folder), "there is no Rare item 0, the secretary's own outfit");
    // A set is sorted, so its ends and its size are enough: 0, 1, 3 has size 3 but ends in 3
    // instead of 2, and a lone 1 does not start at 0.
    for (const auto& [rarity, taken] : ids)
      if (!taken.empty() && (*taken.begin() != 0 || *taken.rbegin() != static_cast<int>(taken.size()) - 1))
        Fault(std::string(EconomicsItemData::Folder), "the ids of one rarity do not run 0, 1, 2, ...");
  }

  // The numbers a case file writes for its stages must be their positions.
  void CheckWrittenStageNumbers(const std::string& path) {
    auto document = documents_.find(path);
    // A path without an entry was not found or not parsed by ReadEveryFile, so there are no
    // numbers to compare.
    if (document == documents_.end()) return;
    auto numbers = [&](const char* list, const char* field, const char* what) {
      if (!document->second.contains(list) || !document->second[list].is_array()) return;
      const auto& stages = document->second[list];
      for (std::size_t i = 0; i < stages.size(); ++i) {
        // The written number is optional: a stage without it, or with something other than an
        // integer there, is passed over.
        if (!stages[i].is_object() || !stages[i].contains(field) || !stages[i][field].is_number_integer()) continue;
        auto written = stages[i][field].get<long long>();
        // A second answer stage with ButtonStage 3 gives "answer stage 1 is numbered 3". The cast
        // keeps the comparison signed, so a written -1 is not turned into a huge unsigned value.
        if (written != static_cast<long long>(i))
          Fault(path, std::string(what) + " " + std::to_string(i) + " is numbered " + std::to_string(written));
      }
    };
    numbers("DialogsTextSetting", "StageIndex", "talk stage");
    numbers("DialogButtonSetting", "ButtonStage", "answer stage");
  }

  void CheckCases() {
    auto listed = List(CaseList);
    EveryFileListed("Game/Levels", listed, CaseList);
    for (const auto& path : listed) {
      // Runs before the load, so wrong numbers are reported even for a case that then fails to
      // load.
      CheckWrittenStageNumbers(path);
      auto loaded = game::LevelAsset::Load(path);
      if (!loaded) {
        // List has already reported a path that does not exist; only an asset that is there but
        // fails to load adds its own error.
        if (engine::Resources::Exists(path)) Fault(loaded.error());
        continue;
      }
      const auto& c = **loaded;
      // The answer stages set the count that the talk stages must match and that the loop below
      // walks. With none, the count is reported and the loop does not run.
      auto stages = c.DialogButtonSetting.size();
      if (c.DialogsTextSetting.size() != stages)
        Fault(path, std::to_string(c.DialogsTextSetting.size()) + " talk stages for " + std::to_string(stages) +
                        " answer stages");
      if (stages < 2 || stages > 4) Fault(path, std::to_string(stages) + " stages; a case has two to four");
      for (std::size_t i = 0; i < stages; ++i) {
        const auto& stage = c.DialogButtonSetting[i];
        auto at = "answer stage " + std::to_string(i);
        // One right answer is enough, and both may be right.
        if (!stage.FirstButtonBool && !stage.SecondButtonBool) Fault(path, at + " has no right answer");
        if (stage.FirstButtonText.empty() || stage.SecondButtonText.empty()) Fault(path, at + " has an empty answer");
        if ((stage.IsFirstButtonForMoney || stage.IsSecondButtonForMoney) && stage.PriceToUnlock <= 0)
          Fault(path, at + " has a paid answer without a price");
      }
      // Both litigants of a case need a speaker label, hence the final true.
      Template(path, "CharacterOne", c.CharacterOne, "Litigant", true);
      Template(path, "CharacterTwo", c.CharacterTwo, "Litigant", true);
      // Effects are optional: an empty field is skipped, a filled one must name an Effect
      // template.
      for (const auto* effect : {&c.WinVFXChar1, &c.WinVFXChar2, &c.LoseVFXChar1, &c.LoseVFXChar2})
        if (!effect->empty()) Template(path, "an effect", *effect, "Effect");
      if (c.IsBossLevel && c.BossSprite.empty()) Fault(path, "a boss level without a boss picture");
    }
  }

  void CheckRooms() {
    auto listed = List(RoomList);
    EveryFileListed("Game/JudgeRoom", listed, RoomList);
    for (const auto& path : listed) {
      auto loaded = game::JudgeRoomLevelAsset::Load(path);
      if (!loaded) {
        if (engine::Resources::Exists(path)) Fault(loaded.error());
        continue;
      }
      if ((*loaded)->PopUpText.size() > 3) Fault(path, "more than three lines");
      if ((*loaded)->DialogButtonText_1.empty() || (*loaded)->DialogButtonText_2.empty())
        Fault(path, "an empty answer");
    }
  }

  void CheckBonusLevels() {
    auto listed = List(BonusList);
    EveryFileListed("Game/BonusLevels", listed, BonusList);
    for (const auto& path : listed) {
      auto loaded = game::LoadBonusLevelAsset(path);
      if (!loaded) {
        if (engine::Resources::Exists(path)) Fault(loaded.error());
        continue;
      }
      const auto& level = **loaded;
      // The loader returns the base type, so the runtime type decides whether the answers must
      // have pictures or texts.
      bool pictures = dynamic_cast<const game::ImageHeavenLevelAsset*>(&level) != nullptr;
      if (pictures && (level.firstButtonSprite.empty() || level.secondButtonSprite.empty()))
        Fault(path, "a bonus level with picture answers lacks a picture");
      if (!pictures && (level.FirstButtonText.empty() || level.SecondButtonText.empty()))
        Fault(path, "a bonus level with text answers has an empty answer");
      // Unlike in a case, the character here may lack a speaker label.
      Template(path, "characterTemplate", level.Character, "Litigant");
    }
  }

  // The pictures the stored keys index: "SkinIndex" a skin picture per Common item, "BonusLevelNumber"
  // and the map's window the bonus pictures, the game's stage the three stage icons.
  void CheckCaseMeta() {
    std::string path(game::CaseMetaScene::AssetPath);
    auto meta = engine::Resources::Load<game::CaseMetaScene>(path);
    if (!meta) {
      Fault(path, "the settings cannot be read");
      return;
    }
    // Counts what ReadItems stored, so an item that could not be read does not ask for a skin
    // picture.
    std::size_t commons = std::count_if(items_.begin(), items_.end(),
                                        [](const auto& item) { return item.second.ItemRarity == ItemRarity::Common; });
    if ((*meta)->skinSprites.size() < commons)
      Fault(path, std::to_string((*meta)->skinSprites.size()) + " skin pictures for " + std::to_string(commons) +
                      " Common items");
    for (const auto& sprite : (*meta)->skinSprites)
      if (sprite.empty()) Fault(path, "an empty skin picture");
    // Two bonus images need 2 + 4 = 6 pictures. A negative count is taken as 0 and needs 4; cast
    // directly to size_t it would become a huge number.
    auto needed = static_cast<std::size_t>(std::max(0, (*meta)->bonusImages)) + 4;
    if ((*meta)->bonusCharacterSprites.size() < needed)
      Fault(path, std::to_string((*meta)->bonusCharacterSprites.size()) + " bonus pictures; the map's " +
                      std::to_string((*meta)->bonusImages) + " bonus images need " + std::to_string(needed));
    // This count must match exactly, while skin and bonus pictures only have a lower limit.
    if ((*meta)->finalProgressionStageIcons.size() != 3)
      Fault(path, std::to_string((*meta)->finalProgressionStageIcons.size()) + " game-stage icons; the map has three");
    if ((*meta)->levelIcons < 1) Fault(path, "a map without level icons");
  }

  // Keyed by path relative to the root, without extension; files that failed to parse have no
  // entry.
  std::map<std::string, Json> documents_;
  std::map<std::string, game::GameTemplate> templates_;
  // Each item is stored with its path, so that a fault can name the asset.
  std::vector<std::pair<std::string, EconomicsItemData>> items_;
  std::vector<std::string> faults_;
};

}  // namespace

// Each call builds a new Checker, so no table or fault carries over from an earlier call.
std::vector<std::string> GameContentFaults() { return Checker().Run(); }

}  // namespace game_test
