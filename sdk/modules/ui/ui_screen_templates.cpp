/*
 * Builds the result screen, the retry screen and the reward entry in code and registers the
 * builders under their template paths. A builder loads its designer data, creates a root with the
 * component on it, copies the texts over, then creates the child objects and stores pointers to
 * them in the component. The components work through those pointers, so a child that is not stored
 * there is out of their direct reach. Registration has to come before the paths are used as
 * templates.
 */
#include "sdk/modules/ui/ui_screen_templates.h"

#include "engine/camera.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/modules/ui/ui_designer_data.h"
#include "sdk/modules/ui/ui_result_screen.h"
#include "sdk/modules/ui/ui_reward_entry.h"

namespace plix::modules::ui {
namespace {

using engine::GameObject;
using namespace engine::ui;

// Black at 60 percent opacity, so what lies behind a screen is dimmed but still visible.
constexpr engine::Color kShade{0, 0, 0, 0.6f};

// A full-screen root over a shade.
GameObject* MakeScreenRoot(engine::World& world, GameObject* parent, std::string name) {
  auto* root = MakeFullScreenPanel(world, parent, std::move(name), kShade);
  // The group stacks the root's children, so the order in which a builder creates them matters for
  // the layout.
  root->AddComponent<VerticalLayoutGroup>()->spacing = 24;
  return root;
}

// A button with a canvas group, which the screens fade in.
Button* MakeFadingButton(GameObject& parent, std::string name) {
  auto* button = MakeButton(parent, std::move(name), "");
  // UIRetryScreen::Open looks this component up to restore the alpha, and skips that step when it
  // is absent.
  button->gameObject().AddComponent<CanvasGroup>();
  return button;
}

// A screen's button: its caption goes to `caption`, for the screen to write, and a click to `action`.
template <class Screen>
Button* WireButton(Button* button, Text*& caption, Screen* screen, void (Screen::*action)()) {
  // The parameter is a reference to the pointer, so this assignment lands in the screen's own
  // field. Screen is deduced from both the object and the method, which ties the click handler to
  // the same class.
  caption = CaptionTextOf(button->gameObject());
  OnClick(button, screen, action);
  return button;
}

GameObject* BuildResultScreen(engine::World& world, GameObject* parent) {
  auto data = LoadDesignerData<ResultScreenData>();
  auto* root = MakeScreenRoot(world, parent, "ResultScreen");
  auto* screen = root->AddComponent<UIResultScreen>();
  // The loaded data is a local object that ends with this function, so the screen gets copies of
  // the texts.
  screen->developmentMode = data.developmentMode;
  screen->scorePrefixTextSuccess = data.scorePrefixTextSuccess;
  screen->scorePrefixTextFail = data.scorePrefixTextFail;
  screen->scoreSuffixTextSuccess = data.scoreSuffixTextSuccess;
  screen->scoreSuffixTextFail = data.scoreSuffixTextFail;
  screen->bestScorePrefixText = data.bestScorePrefixText;
  screen->bestScoreSuffixText = data.bestScoreSuffixText;
  screen->rewardedAdButtonLabel = data.rewardedAdButtonLabel;
  screen->continueButtonLabel = data.continueButtonLabel;
  screen->rejectOfferButtonLabel = data.rejectOfferButtonLabel;

  // The title is final here and no pointer to it is kept. The score texts below start empty,
  // because the screen writes them when it is shown.
  MakeText(*root, "Title", data.title);
  screen->scoreText = MakeText(*root, "ScoreText", "");
  screen->bestScoreText = MakeText(*root, "BestScoreText", "");
  screen->rewardContainer = MakeRect(*root, "RewardContainer")->GetComponent<RectTransform>();

  // The rotating coin: a camera that draws the world objects into the texture the raw image shows.
  auto* coinImage = MakeRect(*root, "CoinRotateImage");
  screen->coinRotateImage = coinImage->AddComponent<RawImage>();
  // The image and the world objects both start inactive, so the coin stays hidden until they are
  // activated.
  coinImage->SetActive(false);
  auto* camera = world.CreateGameObject(std::string("CoinRotateCamera"), root);
  screen->coinRotateCamera = camera->AddComponent<engine::Camera>();
  screen->worldObjects = world.CreateGameObject(std::string("WorldObjects"), root);
  screen->worldObjects->SetActive(false);

  screen->adWatchButton = WireButton(MakeButton(*root, "AdWatchButton", ""), screen->adWatchButtonText, screen,
                                     &UIResultScreen::OnAdWatchButtonClicked);
  screen->rejectOfferButton = WireButton(MakeFadingButton(*root, "RejectOfferButton"), screen->rejectOfferButtonText,
                                         screen, &UIResultScreen::OnRejectOfferButtonClicked);
  // Continue shares its click handler with the reject button, so a change to that handler affects
  // both.
  screen->continueButton = WireButton(MakeButton(*root, "ContinueButton", ""), screen->continueButtonText, screen,
                                      &UIResultScreen::OnRejectOfferButtonClicked);
  return root;
}

GameObject* BuildRetryScreen(engine::World& world, GameObject* parent) {
  auto data = LoadDesignerData<RetryScreenData>();
  auto* root = MakeScreenRoot(world, parent, "RetryScreen");
  auto* screen = root->AddComponent<UIRetryScreen>();
  screen->developmentMode = data.developmentMode;
  // Decides which context the ad is requested with and whether its reward skips the level or
  // resumes it.
  screen->actionType = data.actionType;
  screen->scorePrefixText = data.scorePrefixText;
  screen->scoreSuffixText = data.scoreSuffixText;
  screen->bestScorePrefixText = data.bestScorePrefixText;
  screen->bestScoreSuffixText = data.bestScoreSuffixText;

  MakeText(*root, "Title", data.title);
  screen->scoreText = MakeText(*root, "ScoreText", "");
  screen->bestScoreText = MakeText(*root, "BestScoreText", "");
  // The image and the number share this parent, so resetting its scale in Open covers the whole
  // counter.
  auto* counter = MakeRect(*root, "CounterContainer");
  screen->counterContainer = counter->GetComponent<RectTransform>();
  screen->durationFGImage = MakeImage(*counter, "DurationFG");
  // The countdown drives fillAmount, which has an effect on filled images only. With a radial
  // fill, 4 of 5 seconds left gives 0.8, or 288 degrees of the circle.
  screen->durationFGImage->type = Image::Type::Filled;
  screen->durationFGImage->fillMethod = Image::FillMethod::Radial360;
  screen->durationText = MakeText(*counter, "DurationText", "");

  screen->rewardedAdButton = WireButton(MakeButton(*root, "RetryButton", ""), screen->retryButtonText, screen,
                                        &UIRetryScreen::OnRetryButtonClicked);
  // A fading button, unlike the retry button, because Open resets its canvas group along with its
  // position.
  screen->rejectOfferButton = WireButton(MakeFadingButton(*root, "RejectButton"), screen->rejectButtonText, screen,
                                         &UIRetryScreen::OnRejectButtonClicked);
  return root;
}

GameObject* BuildRewardEntry(engine::World& world, GameObject* parent) {
  auto data = LoadDesignerData<RewardEntryData>();
  auto* root = world.CreateGameObject(std::string("RewardEntry"), parent);
  // Added by hand, since this root does not come from the panel helper that the two screens use:
  // the entry is a row inside its parent, without a shade.
  root->AddComponent<RectTransform>();
  root->AddComponent<HorizontalLayoutGroup>()->spacing = 16;
  auto* entry = root->AddComponent<UIRewardEntry>();
  entry->rewardAmountPrefix = data.rewardAmountPrefix;
  entry->rewardAmountSuffix = data.rewardAmountSuffix;
  // The effect turns its own transform, so it sits on a child; on the root it would turn the icon
  // and the amount as well.
  MakeRect(*root, "BurstEffect")->AddComponent<UIRewardEntryBurstEffect>();
  entry->rewardIcon = MakeImage(*root, "RewardIcon");
  entry->rewardAmountText = MakeText(*root, "RewardAmountText", "");
  return root;
}

}  // namespace

void RegisterScreenTemplates() {
  // Passes the builder functions themselves, not built objects. Their signatures must stay alike:
  // a world and a parent in, the root out.
  engine::Resources::RegisterTemplate(std::string(ResultScreenTemplatePath), BuildResultScreen);
  engine::Resources::RegisterTemplate(std::string(RetryScreenTemplatePath), BuildRetryScreen);
  engine::Resources::RegisterTemplate(std::string(RewardEntryTemplatePath), BuildRewardEntry);
}

}  // namespace plix::modules::ui
