/*
 * Builds the end-of-level screens and the rate-us popup in code and registers the builders as
 * resource templates. Registration has to come before GameEconomicsController instantiates those
 * paths. Each builder loads its design, creates the root, adds the screen component, then creates
 * the widgets and hands the component pointers to those it updates. The root is hidden last, once
 * everything is connected.
 */
#include "sdk/economy/end_screen_templates.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/economy/economy_modules.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/plix_rate_us_popup.h"
#include "sdk/economy/plix_result_screen.h"
#include "sdk/economy/plix_retry_screen.h"
#include "sdk/economy/shop_templates.h"

namespace plix::economy {
namespace {

using engine::GameObject;
using namespace engine::ui;

constexpr engine::Color kBackground{0.1f, 0.1f, 0.15f, 1};
constexpr engine::Color kDimmed{0, 0, 0, 0.6f};

// A full-canvas screen root.
GameObject* MakeScreenRoot(engine::World& world, GameObject* parent, std::string name, engine::Color color) {
  auto* root = world.CreateGameObject(std::move(name), parent);
  auto* rect = root->AddComponent<RectTransform>();
  // Anchors on the parent's opposite corners make the root follow the parent's size. With such
  // anchors sizeDelta is a difference from that size, so zero means an exact fit.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  root->AddComponent<Image>()->color = color;
  root->AddComponent<VerticalLayoutGroup>();
  return root;
}

// The screen's cameras, shown only while the screen is open.
GameObject* MakeCameras(engine::World& world, GameObject& root, std::string name) {
  auto* cameras = world.CreateGameObject(std::move(name), &root);
  world.CreateGameObject("UICamera", cameras)->AddComponent<engine::Camera>();
  // Screens receive this parent object, not the camera, so one SetActive call switches everything
  // beneath it.
  cameras->SetActive(false);
  return cameras;
}

// Connects a button to a member function of the screen. WhileAlive holds a reference that is
// checked at click time, so a click after the screen is destroyed does nothing. The member pointer
// is captured by value because the parameter is gone by then.
template <class Screen>
Button* MakeActionButton(GameObject& root, std::string name, std::string caption, Screen* screen,
                         void (Screen::*action)()) {
  auto* button = MakeButton(root, std::move(name), std::move(caption));
  button->onClick().AddListener(WhileAlive(screen, [action](Screen& at) { (at.*action)(); }));
  return button;
}

}  // namespace

// The design path is also the template path, so both styles share this layout and differ only in
// the asset read.
GameObject* BuildResultScreen(std::string_view designPath, engine::World& world, GameObject* parent) {
  auto design = LoadDesign<ResultScreenDesign>(designPath);
  auto* root = MakeScreenRoot(world, parent, "PlixLevelCompletedScreen", kBackground);
  // The component is added before the widgets because the lines below store their pointers in it
  // and bind the button to it.
  auto* screen = root->AddComponent<PlixResultScreen>();
  screen->handleInterstitialAds = design.handleInterstitialAds;
  MakeText(*root, "Title", design.title);
  // The three amounts are placeholders and the screen keeps their pointers, while the title is
  // fixed once built and is not kept.
  screen->coinAmountText = MakeText(*root, "CoinAmountText", "0");
  screen->earnAmountText = MakeText(*root, "EarnAmountText", "+0");
  screen->multipliedEarnAmountText = MakeText(*root, "MultipliedEarnAmountText", "0");
  MakePlixRewardedButton(*root, "RewardedButton", design.rewardedButton);
  MakeActionButton(*root, "NoThanksButton", design.noThanksButton, screen,
                   &PlixResultScreen::OnRejectOfferButtonClicked);
  screen->_camerasParent = MakeCameras(world, *root, "LevelCompletedCameras");
  root->SetActive(false);
  return root;
}

// Follows the same steps as BuildResultScreen, with a countdown length from the design and a bar
// to show it.
GameObject* BuildRetryScreen(std::string_view designPath, engine::World& world, GameObject* parent) {
  auto design = LoadDesign<RetryScreenDesign>(designPath);
  auto* root = MakeScreenRoot(world, parent, "PlixLevelFailedScreen", kBackground);
  auto* screen = root->AddComponent<PlixRetryScreen>();
  screen->_countDownTotalSeconds = design.countDownTotalSeconds;
  MakeText(*root, "Title", design.title);
  screen->_middleText = MakeText(*root, "MiddleText", "");
  screen->_rewardedText = MakeText(*root, "RewardedText", "");
  auto* bar = MakePanel(*root, "DurationBG", kDimmed);
  // The fill is a child of the dimmed panel, so the panel stays visible behind the part that is
  // not filled.
  auto* fill = MakeRect(*bar, "DurationFG")->AddComponent<Image>();
  // The filled type draws only a share of the image along its width, so the bar can change without
  // its rectangle being resized.
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  screen->_durationFGImage = fill;
  MakePlixRewardedButton(*root, "RewardedButton", design.rewardedButton);
  MakeActionButton(*root, "NoThanksButton", design.noThanksButton, screen, &PlixRetryScreen::OnRejectButtonClicked);
  screen->_camerasParent = MakeCameras(world, *root, "LevelFailedCameras");
  root->SetActive(false);
  return root;
}

// Takes no design path because a single popup serves both styles. That also gives it the signature
// of a template builder, so it is registered directly without a lambda.
GameObject* BuildRateUsPopup(engine::World& world, GameObject* parent) {
  auto design = LoadDesign<RateUsPopupDesign>(GameEconomicsController::RateUsPopupTemplatePath);
  auto* root = world.CreateGameObject("UIRateUs", parent);
  // A fixed size, unlike the two screens, whose roots stretch over the canvas.
  root->AddComponent<RectTransform>()->sizeDelta = {900, 700};
  root->AddComponent<Image>()->color = kBackground;
  root->AddComponent<VerticalLayoutGroup>();
  auto* popup = root->AddComponent<PlixRateUsPopup>();
  popup->_backgroundImage = MakePanel(*root, "RateUsBackground", kDimmed)->GetComponent<Image>();
  MakeText(*root, "Title", design.title);
  MakeText(*root, "Message", design.message);
  // No click action is bound here; the popup gets both buttons through its fields.
  popup->_yesButton = MakeButton(*root, "RateUsYesButton", design.yesButton);
  popup->_noButton = MakeButton(*root, "RateUsNoButton", design.noButton);
  popup->_camerasParent = MakeCameras(world, *root, "RateUsCameras");
  root->SetActive(false);
  return root;
}

void RegisterEndScreenTemplates() {
  for (auto path : {GameEconomicsController::HyperCasualUILevelCompleteTemplatePath,
                    GameEconomicsController::RealisticUILevelCompleteTemplatePath}) {
    // The path is copied into the lambda because the loop variable no longer exists when the
    // template is built.
    engine::Resources::RegisterTemplate(std::string(path), [path](engine::World& world, GameObject* parent) {
      return BuildResultScreen(path, world, parent);
    });
  }
  for (auto path : {GameEconomicsController::HyperCasualUILevelFailTemplatePath,
                    GameEconomicsController::RealisticUILevelFailTemplatePath}) {
    engine::Resources::RegisterTemplate(std::string(path), [path](engine::World& world, GameObject* parent) {
      return BuildRetryScreen(path, world, parent);
    });
  }
  engine::Resources::RegisterTemplate(std::string(GameEconomicsController::RateUsPopupTemplatePath), BuildRateUsPopup);
}

}  // namespace plix::economy
