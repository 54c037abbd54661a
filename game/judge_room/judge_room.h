#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/event.h"
#include "engine/json.h"
#include "engine/result.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/characters/secretary_mimics.h"
#include "game/core/routine_template.h"
#include "game/screens/text_typing_system.h"

namespace game {

class Toaster;

// The judge room's lines for one level: the secretary's lines in order, the judge's two answers, her
// reply to each and her emotion after it.
struct JudgeRoomLevelAsset {
  std::string DialogButtonText_1;
  std::string DialogButtonText_2;
  std::vector<std::string> PopUpText;
  std::string FirstButtonFinalText;
  std::string SecondButtonFinalText;
  int LevelIndex = 0;
  std::string CharacterTemplate;
  MIMICS_STATE MimicsState = MIMICS_STATE::TALKING;

  // The resource path it was loaded from.
  std::string name;

  static constexpr std::size_t MostLines = 3;

  // The asset at a resource path; an error naming it when it is missing, malformed, has no line or more
  // than MostLines, an empty answer or an emotion the secretary cannot show.
  static engine::Result<std::shared_ptr<const JudgeRoomLevelAsset>> Load(std::string_view path);

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using A = JudgeRoomLevelAsset;
    return std::make_tuple(
        Field("DialogButtonText_1", &A::DialogButtonText_1), Field("DialogButtonText_2", &A::DialogButtonText_2),
        Field("PopUpText", &A::PopUpText), Field("FirstButtonFinalText", &A::FirstButtonFinalText),
        Field("SecondButtonFinalText", &A::SecondButtonFinalText), Field("LevelIndex", &A::LevelIndex),
        Field("CharacterTemplate", &A::CharacterTemplate), Field("MimicsState", &A::MimicsState));
  }
};

// The outfit offer: on the listed levels, the first locked Rare item of the economy for a rewarded ad.
class SecretaryOffer : public engine::Component {
 public:
  static constexpr std::string_view DressReward = "GetDress";
  static constexpr float NoThanksDelay = 2;
  static constexpr float FadeTime = 0.5f;

  engine::Ref<engine::ui::Button> getButton;
  engine::Ref<engine::ui::Button> noThanksButton;
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<game::Toaster> toaster;
  std::function<void()> onClose;
  int idToUnlock = 0;

  // Shows the offer when the level lists it and a Rare item is locked (`callback` then runs when it
  // closes); otherwise runs `callback` at once.
  void TryShow(std::function<void()> callback);
  // Hides the offer and runs `onClose` once.
  void Close();
  void OnGetButtonPressed();

 private:
  void Fade(float from, float to, std::function<void()> onEnd);

  std::optional<RoutineItem> fade_;
};

// The audience: one seated figure per case played, up to the number of templates.
class JudgeRoomSystem : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> spawnPoints;
  std::vector<std::string> charactersTemplate;

 protected:
  void Start() override;
};

// The judge room's script: once the remote values are loaded, Rare item 0 is given to a player who does
// not have it, and (unless "enable_meta" is off) the secretary walks in, wearing the Rare item in use,
// says her lines, takes the judge's answer and replies; the case scene follows 7 s after the answer.
class JudgeRoomControl : public engine::Component {
 public:
  static constexpr std::string_view ButtonColorGreen = "green";
  static constexpr std::string_view ButtonColorBlue = "blue";
  static constexpr std::string_view EnableMetaKey = "enable_meta";
  static constexpr std::string_view ButtonColorKey = "button_color";
  static constexpr float WalkDelay = 0.25f;
  static constexpr float TurnTime = 0.25f;
  static constexpr float CameraTurnTime = 1;
  static constexpr float FieldOfView = 40;
  static constexpr float LineDelay = 1.5f;
  static constexpr float TalkDelay = 1;
  static constexpr float ReplyDelay = 2;
  static constexpr float FadeDelay = 6;
  static constexpr float LoadDelay = 1;
  static constexpr float ButtonsScale = 0.95f;
  static int IDLE_ANIMATION_HASH();
  static int TALK_ANIMATION_HASH();

  // Designer references.
  engine::Ref<engine::ui::Button> firstButton;
  engine::Ref<engine::ui::Button> secondButton;
  engine::Ref<engine::ui::Button> nextDialogButton;
  engine::Ref<engine::ui::Image> firstButtonImage;
  engine::Ref<engine::ui::Image> secondButtonImage;
  std::string blueButtonSprite;
  engine::Ref<engine::ui::Text> firstButtonText;
  engine::Ref<engine::ui::Text> secondButtonText;
  engine::Ref<engine::ui::Text> dialogText;
  engine::Ref<TextTypingSystem> dialogPopUpTyping;
  std::vector<engine::Ref<engine::ui::RectTransform>> uiTransforms;
  std::vector<engine::Ref<engine::ui::RectTransform>> buttonsTransforms;
  float uiScaleDuration = 0.3f;
  engine::Ref<SecretaryOffer> secretaryOffer;
  std::vector<std::shared_ptr<const JudgeRoomLevelAsset>> roomLevelAssets;
  engine::Ref<engine::GameObject> _startPoint;
  engine::Ref<engine::GameObject> _standPoint;
  float _walkingSpeed = 2;
  engine::Ref<engine::Camera> _mainCamera;
  engine::Ref<engine::GameObject> _border;

  // Run-time: the secretary's object (it carries her transform), body animator and face.
  engine::Ref<engine::GameObject> _characterTransform;
  engine::Ref<engine::Animator> _characterAnimator;
  engine::Ref<SecretaryMimics> _secretaryMimics;
  std::shared_ptr<const JudgeRoomLevelAsset> levelAsset;
  int currentTextIteration = 0;
  bool enable_meta = true;
  std::string button_color = std::string(ButtonColorGreen);

  // Loads the room assets a list at `path` names, in order; one that cannot be used is left out with an
  // error naming it.
  void LoadRoomLevelAssets(std::string_view path);

  void SetCurrentLevelAsset();
  void SpawnCharacter(std::function<void()> callback);
  void InitUI(bool show);
  void InitButtonUI(bool show);
  void InitText();
  void InitFinalWords(bool firstButton);
  void InvokeEmotions(MIMICS_STATE state);
  void NextSpeakButton();
  void OnClick(bool firstButton);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void Continue();
  void ApplyButtonColor();
  void WalkIn();
  void SpeakIteration();
  void ShowAnswers();
  bool LineLeft() const;
  void Retype(const std::string& text);
  void Pop(const std::vector<engine::Ref<engine::ui::RectTransform>>& rects, float scale, bool show);

  std::weak_ptr<void> abModule_;
  engine::Event<>* initCompleted_ = nullptr;
  engine::EventToken token_;
  bool answered_ = false;
};

}  // namespace game
