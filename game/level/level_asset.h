#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "engine/result.h"

namespace game {

// A designer asset of type T read from a resource path; an error "<kind> <path>: <reason>" when it is
// missing or malformed.
template <class T>
engine::Result<std::shared_ptr<T>> ReadGameAsset(std::string_view kind, std::string_view path) {
  auto fail = [kind, path](const std::string& reason) {
    return engine::Error{std::string(kind) + " " + std::string(path) + ": " + reason};
  };
  if (!engine::Resources::Exists(path)) return fail("no such asset");
  auto json = engine::Resources::LoadJson(path);
  if (!json) {
    // The reader's message names the path already.
    auto reason = json.error();
    auto named = "resource " + std::string(path) + ": ";
    return fail(reason.rfind(named, 0) == 0 ? reason.substr(named.size()) : reason);
  }
  auto asset = std::make_shared<T>();
  if (auto status = engine::json::FromJson(*json, *asset); !status) return fail(status.error());
  return asset;
}

// One talk stage of a case: what each litigant says (empty: silent).
struct DialogText {
  int StageIndex = 0;
  std::string FirstCharacterText;
  std::string SecondCharacterText;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("StageIndex", &DialogText::StageIndex),
                           Field("FirstCharacterText", &DialogText::FirstCharacterText),
                           Field("SecondCharacterText", &DialogText::SecondCharacterText));
  }
};

// One answer stage of a case: the two answers, which is right, which are paid, which judge at once.
struct DialogButtonSetting {
  int ButtonStage = 0;
  std::string FirstButtonText;
  std::string SecondButtonText;
  bool FirstButtonBool = false;
  bool SecondButtonBool = false;
  bool IsFirstButtonForMoney = false;
  bool IsSecondButtonForMoney = false;
  bool CanJudgeNow_FirstButton = false;
  bool CanJudgeNow_SecondButton = false;
  int PriceToUnlock = 0;
  bool canLoseThoCharacters = false;
  bool isUniqLevel = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = DialogButtonSetting;
    return std::make_tuple(
        Field("ButtonStage", &S::ButtonStage), Field("FirstButtonText", &S::FirstButtonText),
        Field("SecondButtonText", &S::SecondButtonText), Field("FirstButtonBool", &S::FirstButtonBool),
        Field("SecondButtonBool", &S::SecondButtonBool), Field("IsFirstButtonForMoney", &S::IsFirstButtonForMoney),
        Field("IsSecondButtonForMoney", &S::IsSecondButtonForMoney),
        Field("CanJudgeNow_FirstButton", &S::CanJudgeNow_FirstButton),
        Field("CanJudgeNow_SecondButton", &S::CanJudgeNow_SecondButton), Field("PriceToUnlock", &S::PriceToUnlock),
        Field("canLoseThoCharacters", &S::canLoseThoCharacters), Field("isUniqLevel", &S::isUniqLevel));
  }
};

// A case: its stages, its two litigants and their effects (templates by resource path; empty for none).
struct LevelAsset {
  std::vector<game::DialogText> DialogsTextSetting;
  std::vector<game::DialogButtonSetting> DialogButtonSetting;
  bool MustWinFirstCharacter = true;
  std::string CharacterOne;
  std::string CharacterTwo;
  std::string WinVFXChar1;
  std::string WinVFXChar2;
  std::string LoseVFXChar1;
  std::string LoseVFXChar2;
  // Offsets added to where the win and lose effects are placed.
  engine::Vector3 VFXWinShift;
  engine::Vector3 VFXLoseShift;
  bool IsBossLevel = false;
  std::string BossSprite;

  // The resource path it was loaded from.
  std::string name;

  // Numbers the talk and answer stages 0, 1, 2 ... by their position, whatever the fields held.
  void RestoreStageNumbers();

  // The case at a resource path with its stage numbers restored; an error naming the path when it is
  // missing, malformed or has no answer stage.
  static engine::Result<std::shared_ptr<const LevelAsset>> Load(std::string_view path);

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using A = LevelAsset;
    return std::make_tuple(Field("DialogsTextSetting", &A::DialogsTextSetting),
                           Field("DialogButtonSetting", &A::DialogButtonSetting),
                           Field("MustWinFirstCharacter", &A::MustWinFirstCharacter),
                           Field("CharacterOne", &A::CharacterOne), Field("CharacterTwo", &A::CharacterTwo),
                           Field("WinVFXChar1", &A::WinVFXChar1), Field("WinVFXChar2", &A::WinVFXChar2),
                           Field("LoseVFXChar1", &A::LoseVFXChar1), Field("LoseVFXChar2", &A::LoseVFXChar2),
                           Field("VFXWinShift", &A::VFXWinShift), Field("VFXLoseShift", &A::VFXLoseShift),
                           Field("IsBossLevel", &A::IsBossLevel), Field("BossSprite", &A::BossSprite));
  }
};

// The base of the bonus scene's level assets: one question with two answers, each sending the bonus
// figure to heaven (true) or hell (false).
struct ILevelAsset {
  virtual ~ILevelAsset() = default;

  std::string DialogText;
  std::string FirstButtonText;
  std::string SecondButtonText;
  std::string firstButtonSprite;
  std::string secondButtonSprite;
  bool FirstButtonBool = false;
  bool SecondButtonBool = false;
  // The rightful side is heaven.
  bool MustWinHeaven = false;
  // The bonus figure's template.
  std::string Character;
  // Reported as the bonus level's id.
  int LEVEL_ID = 0;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using A = ILevelAsset;
    return std::make_tuple(
        Field("DialogText", &A::DialogText), Field("FirstButtonText", &A::FirstButtonText),
        Field("SecondButtonText", &A::SecondButtonText), Field("firstButtonSprite", &A::firstButtonSprite),
        Field("secondButtonSprite", &A::secondButtonSprite), Field("FirstButtonBool", &A::FirstButtonBool),
        Field("SecondButtonBool", &A::SecondButtonBool), Field("MustWinHeaven", &A::MustWinHeaven),
        Field("characterTemplate", &A::Character), Field("LEVEL_ID", &A::LEVEL_ID));
  }
};

// A bonus level with text answers.
struct HeavenLevelAsset : ILevelAsset {};
// A bonus level whose answers are pictures.
struct ImageHeavenLevelAsset : ILevelAsset {};

}  // namespace game
