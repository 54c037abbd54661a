/*
 * Reads the game's JSON content and collects each broken rule as a line of text instead of
 * stopping at the first. Checker does the whole pass in a fixed order: raw documents and templates
 * come first, then items, because the later checks look things up in them. CaseFaults stands apart
 * from Checker because LoadPlayableCase uses it too, to refuse a single case. Typing pace and
 * written stage numbers are checked only by the full pass, so they do not keep a case from being
 * played.
 */
#include "game/content/content_check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/bonus/bonus_scene.h"
#include "game/bonus/bonus_scene_settings.h"
#include "game/characters/game_templates.h"
#include "game/core/range_check.h"
#include "game/dialog/dialog_system.h"
#include "game/dialog/ui_system.h"
#include "game/judge_room/judge_room.h"
#include "game/judge_room/judge_room_scene.h"
#include "game/level/case_scene.h"
#include "game/level/level_asset_holder.h"
#include "game/meta/case_meta_scene.h"
#include "game/screens/text_typing_system.h"
#include "sdk/economy/economics_item_data.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using Json = engine::json::Json;
using plix::economy::EconomicsItemData;
using plix::economy::ItemRarity;
using Templates = std::map<std::string, GameTemplate>;

constexpr const char* CaseList = "Game/LevelAssetHolder";
constexpr const char* RoomList = "Game/JudgeRoomLevels";
constexpr const char* BonusList = "Game/BonusLevelAssetHolder";
// The two scene paths are also looked up in `documents_`, so they must have the form ReadEveryFile
// gives its keys: relative to the resource root, with forward slashes and no extension.
constexpr const char* CaseScenePath = "Game/CaseScene";
constexpr const char* RoomScenePath = "Game/JudgeRoomScene";

// Seconds a typing label takes to type `line` at `delay` seconds a character.
double TypingSeconds(const std::string& line, double delay) {
  // Counts UTF-8 characters, not bytes, so a two-byte letter costs one delay. 40 characters at
  // 0.05 s take 2 s.
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line.size(); at += Utf8CharacterLength(line, at)) ++characters;
  return static_cast<double>(characters) * delay;
}

std::string Milliseconds(double seconds) { return std::to_string(std::lround(seconds * 1000)) + " ms"; }

// What is wrong with a template reference of `field` that must name a template of `kind`.
std::vector<std::string> TemplateFaults(const Templates& templates, const std::string& field, const std::string& path,
                                        const std::string& kind, bool speaks = false) {
  auto entry = templates.find(path);
  // An unknown template ends the check, as there is no entry whose kind or label could be read. A
  // known one can collect both faults below.
  if (entry == templates.end())
    return {field + " names the template '" + path + "', which Game/Templates does not hold"};
  std::vector<std::string> faults;
  if (entry->second.kind != kind) faults.push_back(field + " names '" + path + "', which is not a " + kind);
  if (speaks && entry->second.label.empty())
    faults.push_back(field + " names '" + path + "', which has no speaker label");
  return faults;
}

// The rules a case keeps for the case scene to play it as written.
std::vector<std::string> CaseFaults(const LevelAsset& c, const Templates& templates) {
  std::vector<std::string> faults;
  auto add = [&faults](std::vector<std::string> more) { faults.insert(faults.end(), more.begin(), more.end()); };
  // The answer stages set the expected count: 3 talk stages beside 4 answer stages are reported as
  // "3 talk stages for 4 answer stages". An empty talk list gets its own message and not the
  // mismatch as well.
  auto stages = c.DialogButtonSetting.size();
  if (c.DialogsTextSetting.empty())
    faults.push_back("DialogsTextSetting is empty: the litigants would never speak");
  else if (c.DialogsTextSetting.size() != stages)
    faults.push_back(std::to_string(c.DialogsTextSetting.size()) + " talk stages for " + std::to_string(stages) +
                     " answer stages");
  if (stages < 2 || stages > 4) faults.push_back(std::to_string(stages) + " stages; a case has two to four");
  for (std::size_t i = 0; i < stages; ++i) {
    const auto& stage = c.DialogButtonSetting[i];
    auto at = "answer stage " + std::to_string(i);
    // Two right answers are allowed; only a stage with none is a fault.
    if (!stage.FirstButtonBool && !stage.SecondButtonBool) faults.push_back(at + " has no right answer");
    if (stage.FirstButtonText.empty() || stage.SecondButtonText.empty()) faults.push_back(at + " has an empty answer");
    // The price matters only when at least one answer is paid, so a free stage may leave it at 0.
    if ((stage.IsFirstButtonForMoney || stage.IsSecondButtonForMoney) && stage.PriceToUnlock <= 0)
      faults.push_back(at + " has a paid answer without a price");
  }
  // Both litigants are required and must have a speaker label. The pairs hold pointers, so the
  // paths are not copied.
  for (auto [field, path] : {std::pair{"CharacterOne", &c.CharacterOne}, std::pair{"CharacterTwo", &c.CharacterTwo}}) {
    if (path->empty())
      faults.push_back(std::string(field) + " is empty: the case would have no litigant there");
    else
      add(TemplateFaults(templates, field, *path, "Litigant", true));
  }
  // Effects are optional: an empty path passes, but a written one must name an Effect template.
  for (const auto* effect : {&c.WinVFXChar1, &c.WinVFXChar2, &c.LoseVFXChar1, &c.LoseVFXChar2})
    if (!effect->empty()) add(TemplateFaults(templates, "an effect", *effect, "Effect"));
  if (c.IsBossLevel && c.BossSprite.empty()) faults.push_back("a boss level without a boss picture");
  return faults;
}

// The templates of Game/Templates; none (and `error` set) when the asset cannot be read.
Templates ReadTemplates(std::string* error = nullptr) {
  auto asset = engine::Resources::Load<GameTemplates>(GameTemplates::AssetPath);
  // A caller that passes no `error` can't tell an unreadable asset from an empty one; with no
  // templates, each reference it then checks comes out as a fault.
  if (!asset) {
    if (error) *error = asset.error();
    return {};
  }
  return (*asset)->templates;
}

class Checker {
 public:
  // The order matters. CheckTemplates must precede the checks of items, cases and bonus levels,
  // which resolve names in `templates_`, and ReadItems must precede CheckCaseMeta, which counts
  // `items_`.
  std::vector<std::string> Run() {
    ReadEveryFile();
    CheckTemplates();
    ReadItems();
    CheckCases();
    CheckRooms();
    CheckBonusLevels();
    CheckCaseMeta();
    CheckScene<CaseScene>();
    CheckScene<JudgeRoomScene>();
    CheckScene<BonusScene>();
    // A member is not moved implicitly on return. The move empties the checker of its result, so
    // one Checker serves one Run.
    return std::move(faults_);
  }

 private:
  void Fault(const std::string& path, const std::string& rule) { faults_.push_back(path + ": " + rule); }
  void Faults(const std::string& path, const std::vector<std::string>& rules) {
    for (const auto& rule : rules) Fault(path, rule);
  }

  // A reader's error already names the asset; it is reported as it stands.
  void Fault(const std::string& error) { faults_.push_back(error); }

  void ReadEveryFile() {
    auto root = engine::Resources::Root() / "Game";
    std::vector<fs::path> files;
    // With the error code overloads a missing or unreadable folder ends the walk instead of
    // throwing.
    std::error_code ec;
    if (fs::exists(root, ec))
      for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified; sorting makes these faults come out in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      // Makes the asset path that serves as the key: Game/Levels/a.json under the root becomes
      // "Game/Levels/a", with forward slashes on Windows too.
      auto path = fs::relative(file, engine::Resources::Root()).replace_extension().generic_string();
      auto json = engine::Resources::LoadJson(path);
      if (!json) {
        Fault(path, "it is not readable JSON");
        // The file gets no entry in `documents_`, so later lookups of raw values in it are
        // skipped.
        continue;
      }
      documents_[path] = *json;
    }
  }

  // The assets a list names; a list that cannot be read, or names nothing, is a fault.
  std::vector<std::string> List(const std::string& path) {
    auto list = engine::Resources::Load<LevelAssetList>(path);
    if (!list) {
      Fault(path, "the list cannot be read");
      return {};
    }
    if ((*list)->levelAsset.empty()) Fault(path, "levelAsset is empty: the list names no asset");
    // A missing asset is reported here but stays in the returned list. The callers therefore check
    // Exists before reporting a failed load, or the same gap would be listed twice.
    for (const auto& entry : (*list)->levelAsset)
      if (!engine::Resources::Exists(entry)) Fault(path, "it names " + entry + ", which does not exist");
    return (*list)->levelAsset;
  }

  // Every asset of a folder is in its list.
  void EveryFileListed(const std::string& folder, const std::vector<std::string>& listed, const std::string& list) {
    // The reverse of the check in List, which finds entries without a file; this finds files
    // without an entry. If the list could not be read, `listed` is empty and each file of the
    // folder is reported.
    for (const auto& path : engine::Resources::PathsIn(folder))
      if (std::find(listed.begin(), listed.end(), path) == listed.end()) Fault(path, "it is not in " + list);
  }

  void CheckTemplates() {
    std::string error;
    templates_ = ReadTemplates(&error);
    std::string path(GameTemplates::AssetPath);
    if (!error.empty()) Fault(path, "the templates cannot be read");
    for (const auto& [name, entry] : templates_) {
      if (!IsKnownTemplateKind(entry.kind)) Fault(path, name + " has the unknown kind '" + entry.kind + "'");
      // An interaction is optional, and only one that is present has its type checked.
      if (entry.interaction && !IsKnownInteraction(entry.interaction->type))
        Fault(path, name + " has the unknown interaction '" + entry.interaction->type + "'");
    }
  }

  void ReadItems() {
    for (const auto& path : engine::Resources::PathsIn(EconomicsItemData::Folder)) {
      auto item = engine::Resources::Load<EconomicsItemData>(path);
      if (!item) {
        Fault(path, "the item cannot be read");
        continue;
      }
      // The path is kept beside the item so that later faults can name its file. An item that
      // failed to load is left out, so its id can also show up below as a gap.
      items_.push_back({path, **item});
    }
    std::map<ItemRarity, std::set<int>> ids;
    for (const auto& [path, item] : items_) {
      ids[item.ItemRarity].insert(item.ItemId);
      if (item.ItemSprite.empty()) Fault(path, "the item has no picture");
      // Only Rare items must name an in-game template, and it has to be of the kind Secretary.
      if (item.ItemRarity == ItemRarity::Rare)
        Faults(path, TemplateFaults(templates_, "InGameTemplate", item.InGameTemplate, "Secretary"));
    }
    // Indexing the map adds an empty set when there are no Rare items, which is why the loop below
    // skips empty sets.
    if (!ids[ItemRarity::Rare].contains(0))
      Fault(std::string(EconomicsItemData::Folder), "there is no Rare item 0, the secretary's own outfit");
    for (const auto& [rarity, taken] : ids)
      if (!taken.empty() && (*taken.begin() != 0 || *taken.rbegin() != static_cast<int>(taken.size()) - 1))
        Fault(std::string(EconomicsItemData::Folder), "the ids of one rarity do not run 0, 1, 2, ...");
  }

  // The numbers a case file writes for its stages must be their positions.
  void CheckWrittenStageNumbers(const std::string& path) {
    // Works on the raw JSON, where the number can be compared with the position it was written at.
    auto document = documents_.find(path);
    if (document == documents_.end()) return;
    auto numbers = [&](const char* list, const char* field, const char* what) {
      if (!document->second.contains(list) || !document->second[list].is_array()) return;
      const auto& stages = document->second[list];
      for (std::size_t i = 0; i < stages.size(); ++i) {
        // A stage without the number, or with one that is not an integer, passes here; only a
        // written integer is compared.
        if (!stages[i].is_object() || !stages[i].contains(field) || !stages[i][field].is_number_integer()) continue;
        auto written = stages[i][field].get<long long>();
        // Positions count from 0, so a first talk stage written as 1 is reported as "talk stage 0
        // is numbered 1".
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
      CheckWrittenStageNumbers(path);
      auto loaded = LevelAsset::Load(path);
      if (!loaded) {
        // A path that does not exist was already reported by List; only a file that exists but
        // fails to load is new.
        if (engine::Resources::Exists(path)) Fault(loaded.error());
        continue;
      }
      Faults(path, CaseFaults(**loaded, templates_));
      CheckCasePace(path, **loaded);
    }
  }

  // A number of a scene's settings, when the scene's file has it.
  std::optional<double> SceneNumber(const char* scene, std::initializer_list<const char*> keys) {
    auto document = documents_.find(scene);
    if (document == documents_.end()) return std::nullopt;
    // Follows the keys one level at a time: {"dialog", "displayDelayTime"} reads the second inside
    // the first. The pointer moves through the stored document without copying it. A missing step
    // or a value that is not a number gives nullopt, and the callers then skip their check.
    const Json* value = &document->second;
    for (const char* key : keys) {
      if (!value->is_object() || !value->contains(key)) return std::nullopt;
      value = &(*value)[key];
    }
    return value->is_number() ? std::optional<double>(value->get<double>()) : std::nullopt;
  }

  // A stage's first line is typed before the second litigant starts, and the second before the answers
  // come up (3 s after the case starts, 2.5 s after a later stage's talk), so no line is left half-typed.
  // Reported only: a case typed too slowly still plays.
  void CheckCasePace(const std::string& path, const LevelAsset& c) {
    auto delay = SceneNumber(CaseScenePath, {"dialog", "displayDelayTime"});
    auto between = SceneNumber(CaseScenePath, {"dialog", "delayBetweenDialogs"});
    if (!delay || !between) return;
    for (std::size_t i = 0; i < c.DialogsTextSetting.size(); ++i) {
      const auto& talk = c.DialogsTextSetting[i];
      // Times are counted from the start of the stage's talk. After a stage change the talk itself
      // begins DialogSystem::StageChangeDelay late, so that delay is subtracted from the two
      // UISystem delays, which count from the change.
      double answers =
          i == 0 ? UISystem::AnswersAfterStart
                 : UISystem::StageChangeDelay + UISystem::AnswersAfterStageChange - DialogSystem::StageChangeDelay;
      auto at = "talk stage " + std::to_string(i);
      double first = TypingSeconds(talk.FirstCharacterText, *delay);
      // Ending exactly on time passes. 60 characters at 0.05 s take 3000 ms and are reported when
      // the second line starts at 2000 ms.
      if (first > *between)
        Fault(path, at + "'s first line types for " + Milliseconds(first) + ", past the second line's start at " +
                        Milliseconds(*between));
      // The second line starts typing only at `between`, so that wait is part of its end time: a
      // start at 1.2 s and 40 characters at 0.05 s end at 3.2 s.
      double second = *between + TypingSeconds(talk.SecondCharacterText, *delay);
      if (second > answers)
        Fault(path, at + "'s second line is typed at " + Milliseconds(second) + ", past the answers at " +
                        Milliseconds(answers));
    }
  }

  void CheckRooms() {
    auto listed = List(RoomList);
    EveryFileListed("Game/JudgeRoom", listed, RoomList);
    for (const auto& path : listed) {
      auto loaded = JudgeRoomLevelAsset::Load(path);
      if (!loaded) {
        if (engine::Resources::Exists(path)) Fault(loaded.error());
        continue;
      }
      // With more than one line, each is typed before Next is offered.
      auto delay = SceneNumber(RoomScenePath, {"displayDelayTime"});
      // A single line is not timed, and neither is any line when the scene file gives no delay.
      if (delay && (*loaded)->PopUpText.size() > 1)
        for (const auto& line : (*loaded)->PopUpText)
          if (double typing = TypingSeconds(line, *delay); typing > JudgeRoomControl::TalkDelay)
            Fault(path, "the line \"" + line + "\" types for " + Milliseconds(typing) + ", past Next at " +
                            Milliseconds(JudgeRoomControl::TalkDelay));
    }
  }

  void CheckBonusLevels() {
    auto listed = List(BonusList);
    EveryFileListed("Game/BonusLevels", listed, BonusList);
    for (const auto& path : listed) {
      auto loaded = LoadBonusLevelAsset(path);
      if (!loaded) {
        if (engine::Resources::Exists(path)) Fault(loaded.error());
        continue;
      }
      const auto& level = **loaded;
      // The type of the loaded asset decides which answers must be filled: pictures for an
      // ImageHeavenLevelAsset, texts for the others. The pointer form of the cast gives null for
      // another type instead of throwing.
      bool pictures = dynamic_cast<const ImageHeavenLevelAsset*>(&level) != nullptr;
      if (pictures && (level.firstButtonSprite.empty() || level.secondButtonSprite.empty()))
        Fault(path, "a bonus level with picture answers lacks a picture");
      if (!pictures && (level.FirstButtonText.empty() || level.SecondButtonText.empty()))
        Fault(path, "a bonus level with text answers has an empty answer");
      Faults(path, TemplateFaults(templates_, "characterTemplate", level.Character, "Litigant"));
    }
  }

  // The numbers of a scene's settings must be in their ranges; answers the settings as the game takes
  // them, clamped.
  template <class T>
  T CheckRanges(T settings) {
    // `settings` is a copy taken by value, so the clamping done by Check does not reach the loaded
    // asset.
    RangeCheck check{std::string(T::AssetPath)};
    settings.Check(check);
    for (const auto& fault : check.Faults()) Fault(fault);
    return settings;
  }

  // T needs a static AssetPath, which serves for both loading and messages, and a Check that takes
  // a RangeCheck.
  template <class T>
  void CheckScene() {
    auto asset = engine::Resources::Load<T>(T::AssetPath);
    if (!asset) {
      Fault(std::string(T::AssetPath), "the settings cannot be read: " + asset.error());
      return;
    }
    CheckRanges(**asset);
  }

  // The pictures the stored keys index: "SkinIndex" a skin picture per Common item, "BonusLevelNumber"
  // and the map's window the bonus pictures, the game's stage the three stage icons.
  void CheckCaseMeta() {
    std::string path(CaseMetaScene::AssetPath);
    auto asset = engine::Resources::Load<CaseMetaScene>(path);
    if (!asset) {
      Fault(path, "the settings cannot be read: " + asset.error());
      return;
    }
    // The clamped copy is used from here on, so the picture counts are measured against the values
    // the game works with, not against an out-of-range number in the file.
    auto meta = CheckRanges(**asset);
    std::size_t commons = std::count_if(items_.begin(), items_.end(),
                                        [](const auto& item) { return item.second.ItemRarity == ItemRarity::Common; });
    // Spare pictures are fine; only too few are a fault, since a Common item would then have no
    // skin picture.
    if (meta.skinSprites.size() < commons)
      Fault(path, std::to_string(meta.skinSprites.size()) + " skin pictures for " + std::to_string(commons) +
                      " Common items");
    for (const auto& sprite : meta.skinSprites)
      if (sprite.empty()) Fault(path, "an empty skin picture");
    // With 3 bonus images at least 7 pictures are needed.
    auto needed = static_cast<std::size_t>(meta.bonusImages) + 4;
    if (meta.bonusCharacterSprites.size() < needed)
      Fault(path, std::to_string(meta.bonusCharacterSprites.size()) + " bonus pictures; the map's " +
                      std::to_string(meta.bonusImages) + " bonus images need " + std::to_string(needed));
    if (meta.finalProgressionStageIcons.size() != 3)
      Fault(path, std::to_string(meta.finalProgressionStageIcons.size()) + " game-stage icons; the map has three");
  }

  // Raw documents by asset path; a file that could not be parsed has no entry.
  std::map<std::string, Json> documents_;
  Templates templates_;
  // Each loaded item with the asset path it came from.
  std::vector<std::pair<std::string, EconomicsItemData>> items_;
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> GameContentFaults() { return Checker().Run(); }

// Writes one error line per fault and goes on; it returns nothing, so a caller that must react to
// faults needs GameContentFaults.
void ReportGameContentFaults() {
  for (const auto& fault : GameContentFaults()) engine::Log::Error("Game content: " + fault);
}

engine::Result<std::shared_ptr<const LevelAsset>> LoadPlayableCase(std::string_view path) {
  auto loaded = LevelAsset::Load(path);
  // A load error is passed on unchanged; only a case that loads is held to the rules.
  if (!loaded) return loaded;
  // The templates are read on each call, without an error text. If they can't be read, both
  // litigants fail their lookup and the case is refused.
  auto faults = CaseFaults(**loaded, ReadTemplates());
  if (faults.empty()) return loaded;
  std::string reasons;
  // Joins the reasons with "; ", so two faults read "case <path>: first; second".
  for (const auto& fault : faults) reasons += (reasons.empty() ? "" : "; ") + fault;
  return engine::Error{"case " + std::string(path) + ": " + reasons};
}

}  // namespace game
