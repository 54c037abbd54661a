/*
 * Plays the judge room from scene load to the case scene: lines typed into the bubble, answers,
 * the offer of a locked outfit, and the shortcut taken when meta is off or no room asset loads.
 * OpenRoom holds back the A/B module so that a saved level can be set before the visit begins; the
 * tests then tap buttons by name, step simulated time and read the bubble, the scene, the log and
 * the ad calls. Two further groups do without that fixture: one seats an audience in a bare world,
 * the other loads broken assets from a temporary folder.
 */
#include "game/judge_room/judge_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "game/level/transition_system.h"
#include "game/save/save_keys.h"
#include "game/scene_registration.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/scene_fixture.h"

namespace {

using game::GameScenes;
using game::JudgeRoomControl;
using plix::economy::ItemRarity;

class JudgeRoomTest : public game_test::ShippedScenesTest {
 protected:
  plix::economy::GameEconomicsController* Controller() { return plix::economy::GameEconomicsController::Instance(); }
  JudgeRoomControl* Room() { return tw.world().FindObjectOfType<JudgeRoomControl>(); }
  // Gives -1 when no rare outfit is selected, which keeps that case apart from outfit 0, a valid
  // id.
  int RareInUse() {
    auto item = Controller()->GetSelectedItem(ItemRarity::Rare);
    return item ? item->ItemId : -1;
  }
  // Opens the judge room at a saved level (set while the room waits for the A/B module) and steps until
  // the room has started its visit.
  void OpenRoom(int level = 0) {
    ads->Complete();
    consentModule->Complete();
    tw.world().LoadScene(GameScenes::JudgeRoom);
    tw.Step(2);
    SetSavedLevel(level);
    ab->Complete();
    tw.Step(2);
  }
  std::string Bubble() { return Room()->dialogText->text; }
  // Steps until the bubble has typed `line` whole; false when it has not within 5 s.
  bool Typed(const std::string& line) {
    // StepUntil takes a number of frames, so the 5 s limit is divided by the length of one frame.
    return tw.StepUntil([&] { return Bubble() == line; }, static_cast<int>(5 / tw.frameSeconds()));
  }
  // The answers pop in by growing, so their scale tells whether they show; 0.9 leaves room for the
  // end of the animation.
  bool AnswersShown() { return Room()->buttonsTransforms[0]->transform().localScale.x > 0.9f; }
  // Steps until the next-line button shows; false when it does not within 5 s.
  bool NextButtonShows() {
    return tw.StepUntil([this] { return IsActive("NextLineButton"); }, static_cast<int>(5 / tw.frameSeconds()));
  }
};

TEST_F(JudgeRoomTest, WithMetaOffTheFirstOutfitIsGivenAndTheCaseSceneOpensAtOnce) {
  // The switch has to be set before StartModules, which makes the A/B values available to the
  // room.
  ab->bools["enable_meta"] = false;
  StartModules();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(StepUntilScene(GameScenes::Case, 0.2));
  EXPECT_EQ(RareInUse(), 0);
  EXPECT_FALSE(tw.log().Contains("CompleteLevel</color> secretaryUniqLevelID"));
  for (const auto& call : ads->calls) EXPECT_NE(call, "ShowInterstitialAd");
}

TEST_F(JudgeRoomTest, ThreeLinesAreSteppedByTheNextButtonThenTheAnswersPopIn) {
  OpenRoom(1);
  ASSERT_EQ(Room()->levelAsset->name, "Game/JudgeRoom/BusyDocket");
  const auto& lines = Room()->levelAsset->PopUpText;
  ASSERT_EQ(lines.size(), 3u);
  tw.StepSeconds(JudgeRoomControl::LineDelay + JudgeRoomControl::TalkDelay + 0.1);
  EXPECT_TRUE(Typed(lines[0])) << Bubble();
  for (std::size_t line = 1; line < lines.size(); ++line) {
    ASSERT_TRUE(Tap("NextLineButton")) << line;
    EXPECT_FALSE(IsActive("NextLineButton"));
    ASSERT_TRUE(NextButtonShows()) << line;
    EXPECT_TRUE(Typed(lines[line])) << Bubble();
    EXPECT_FALSE(AnswersShown());
  }
  ASSERT_TRUE(Tap("NextLineButton"));
  tw.StepSeconds(1);
  EXPECT_TRUE(AnswersShown());
  EXPECT_FALSE(IsActive("NextLineButton"));
  EXPECT_TRUE(Tap("Let us begin"));
}

TEST_F(JudgeRoomTest, FastTapsOnTheNextButtonShowOnlyTheLinesAndTheAnswersOnce) {
  OpenRoom(1);
  const auto lines = Room()->levelAsset->PopUpText;
  int answersAttached = 0;
  for (int frame = 0; frame < 600; ++frame) {
    // The iteration equals the number of lines only after the tap that goes past the last line.
    // Counting the successful taps that leave it there shows whether the answers were attached
    // more than once.
    if (Tap("NextLineButton") && Room()->currentTextIteration == static_cast<int>(lines.size())) ++answersAttached;
    tw.Step();
    // The bubble types one of the lines (its start while it is being typed), never anything else.
    auto typed = Bubble();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // An empty bubble passes too, as it is a prefix of any line.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(typed, 0) == 0; }))
        << typed;
  }
  EXPECT_EQ(answersAttached, 1);
  EXPECT_FALSE(IsActive("NextLineButton"));
  EXPECT_TRUE(AnswersShown());
  ASSERT_TRUE(Tap("Let us begin"));
  tw.StepSeconds(JudgeRoomControl::ReplyDelay + 2);
  EXPECT_EQ(Bubble(), Room()->levelAsset->FirstButtonFinalText);
}

TEST_F(JudgeRoomTest, TheCaseSceneFollowsSevenSecondsAfterTheAnswerWithTheRoomsReport) {
  OpenRoom();
  // The room at level 0 takes two taps to reach its answers, unlike the three taps of the room at
  // level 1.
  for (int line = 0; line < 2; ++line) {
    ASSERT_TRUE(NextButtonShows());
    ASSERT_TRUE(Tap("NextLineButton"));
  }
  tw.StepSeconds(1);
  ASSERT_TRUE(AnswersShown());
  auto* secretary = Room()->_characterTransform.Get();
  ASSERT_NE(secretary, nullptr);
  auto* face = secretary->transform().Find("Face")->gameObject().GetComponent<engine::Animator>();
  ASSERT_TRUE(Tap("Coffee first"));
  tw.StepSeconds(JudgeRoomControl::ReplyDelay + 0.1);
  EXPECT_EQ(face->firedTriggers().back(), "Smile");
  // The reply is typed whole well before the fade.
  tw.StepSeconds(2.5);
  EXPECT_EQ(Bubble(), "Of course. I will tell them to wait a minute.");
  // The waits since the tap now add up to FadeDelay + 0.1 s, just past the start of the fade, so
  // the overlay must have begun to show.
  tw.StepSeconds(JudgeRoomControl::FadeDelay - JudgeRoomControl::ReplyDelay - 2.5);
  EXPECT_GT(game::TransitionSystem::Instance()->canvasGroup->alpha, 0);
  // This ends 0.2 s short of FadeDelay + LoadDelay after the tap, so the room must still be open.
  // The 0.5 s allowed next reaches 0.3 s past that moment, which pins the change of scene from
  // both sides.
  tw.StepSeconds(JudgeRoomControl::LoadDelay - 0.3);
  EXPECT_TRUE(InScene(GameScenes::JudgeRoom));
  EXPECT_TRUE(StepUntilScene(GameScenes::Case, 0.5));
  EXPECT_TRUE(tw.log().Has("<color=white>CompleteLevel</color> secretaryUniqLevelID:1"));
  EXPECT_NE(std::find(ads->calls.begin(), ads->calls.end(), "ShowInterstitialAd"), ads->calls.end());
}

TEST_F(JudgeRoomTest, TheStartReportWaitsForTheRemoteValues) {
  ads->Complete();
  consentModule->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  // The scene runs for a second with only the A/B module held back, so a start report in the log
  // here could not have used the remote values.
  tw.StepSeconds(1);
  EXPECT_FALSE(tw.log().Contains("secretaryUniqLevelID"));
  ab->Complete();
  tw.Step(3);
  EXPECT_TRUE(tw.log().Has("<color=white>StartLevel</color> secretaryUniqLevelID:1"));
}

TEST_F(JudgeRoomTest, WithBlueButtonsBothAnswersShowTheBlueTexture) {
  // Set before OpenRoom, because that call completes the A/B module and the room then takes its
  // values.
  ab->strings["button_color"] = "blue";
  OpenRoom();
  EXPECT_EQ(Room()->firstButtonImage->sprite, "ButtonBlue");
  EXPECT_EQ(Room()->secondButtonImage->sprite, "ButtonBlue");
}

TEST_F(JudgeRoomTest, OnAnOfferLevelTheLockedOutfitIsWonForARewardedAdAndStillWornAtTheNextVisit) {
  OpenRoom(2);
  ASSERT_TRUE(IsActive("SecretaryOffer"));
  // The secretary is not brought in while the offer is open; she appears, already dressed, once
  // the offer has been answered.
  EXPECT_EQ(Room()->_characterTransform.Get(), nullptr);
  EXPECT_EQ(Room()->secretaryOffer->image->sprite, "PlixGameEconomics/Sprites/Rare1");
  ASSERT_TRUE(Tap("GetDressButton"));
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd GetDress");
  ads->Reward();
  // The offer needs a moment to close after the reward, and the outfit and the secretary are
  // checked only after that.
  tw.StepSeconds(0.6);
  EXPECT_FALSE(IsActive("SecretaryOffer"));
  EXPECT_EQ(RareInUse(), 1);
  ASSERT_NE(Room()->_characterTransform.Get(), nullptr);
  EXPECT_EQ(Room()->_characterTransform->name(), "SecretaryElegant");

  // The second visit loads the scene afresh in the same world, with the modules already started.
  // The outfit must therefore come from what the economy keeps, not from the room that won it.
  SetSavedLevel(3);
  tw.world().LoadScene(GameScenes::JudgeRoom);
  tw.Step(3);
  EXPECT_EQ(RareInUse(), 1);
  ASSERT_NE(Room()->_characterTransform.Get(), nullptr);
  EXPECT_EQ(Room()->_characterTransform->name(), "SecretaryElegant");
}

TEST_F(JudgeRoomTest, OnAnOfferLevelWithEveryOutfitUnlockedTheSecretaryWalksInAtOnce) {
  // A first visit at level 0 brings up the modules, so the outfits can be unlocked before the
  // offer level is opened.
  OpenRoom(0);
  for (const auto& item : Controller()->GetLockedItems()) {
    // The locked list mixes rarities, and only the rare items are outfits the offer could show.
    if (item->ItemRarity != ItemRarity::Rare) continue;
    ASSERT_TRUE(Controller()->UnlockItemById(item->ItemId, ItemRarity::Rare).ok());
  }
  // Outfit 0 is put on explicitly so that the secretary expected below is known, whatever the
  // unlocking selected.
  Controller()->UseItemById(0, ItemRarity::Rare);
  SetSavedLevel(2);
  tw.world().LoadScene(GameScenes::JudgeRoom);
  tw.Step(3);
  EXPECT_FALSE(IsActive("SecretaryOffer"));
  ASSERT_NE(Room()->_characterTransform.Get(), nullptr);
  EXPECT_EQ(Room()->_characterTransform->name(), "SecretaryClerk");
}

TEST_F(JudgeRoomTest, WithoutAReadyAdTheOfferShowsItsToastAndStaysOpen) {
  // Made unready before the room opens; the tap on the offer then has no ad to show, and the
  // toast's raised pivot is the visible answer.
  ads->rewardedReady = false;
  OpenRoom(2);
  ASSERT_TRUE(Tap("GetDressButton"));
  tw.Step(2);
  EXPECT_TRUE(IsActive("SecretaryOffer"));
  EXPECT_GT(tw.world().Find("OfferToast")->GetComponent<engine::ui::RectTransform>()->pivot.y, 0);
  // The refusal button can be tapped only after this delay. Refusing keeps outfit 0 and still lets
  // the secretary in.
  tw.StepSeconds(game::SecretaryOffer::NoThanksDelay);
  ASSERT_TRUE(Tap("NoThanksDressButton"));
  tw.StepSeconds(0.6);
  EXPECT_FALSE(IsActive("SecretaryOffer"));
  EXPECT_EQ(RareInUse(), 0);
  EXPECT_NE(Room()->_characterTransform.Get(), nullptr);
}

TEST(JudgeRoomSystemTest, EachCasePlayedSeatsOneMoreFigureUpToTheTemplates) {
  testing_support::TestWorld tw;
  game::RegisterGameScenes(tw.world());
  tw.world().CreateGameObject("SaveLoadSystem")->AddComponent<game::SaveLoadSystem>();
  // Level 5 is more than the three seats and three templates, so a count of three shows the cap
  // and not the level.
  game::SLS::Data().Game.Level.Value(5);
  tw.world().BeginBatch();
  auto* audience = tw.world().CreateGameObject("Audience")->AddComponent<game::JudgeRoomSystem>();
  for (int i = 0; i < 3; ++i) audience->spawnPoints.push_back(tw.world().CreateGameObject("Seat"));
  audience->charactersTemplate = {"Game/Characters/Baker", "Game/Characters/Tenant", "Game/Characters/Landlord"};
  tw.world().EndBatch();
  tw.Step(2);
  int seated = 0;
  for (auto* animator : tw.world().FindObjectsOfType<engine::Animator>())
    if (animator->GetBool("Sit")) ++seated;
  EXPECT_EQ(seated, 3);
}

// One broken asset: its JSON text and a piece of the message that Load must give for it. The name
// becomes the test's suffix, so it may hold only letters and digits and must be unique.
struct BadRoom {
  std::string name;
  std::string json;
  std::string reason;
};

// GoogleTest finds this by its argument type and prints the short name in place of the object's
// bytes.
void PrintTo(const BadRoom& room, std::ostream* out) { *out << room.name; }

class BadRoomTest : public testing::TestWithParam<BadRoom> {};

TEST_P(BadRoomTest, IsAnErrorNamingTheAssetAndTheRoomOpensTheCaseScene) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.File("Game/JudgeRoom"));
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before Load reads it.
  std::ofstream(dir.File("Game/JudgeRoom/Bad.json")) << GetParam().json;
  engine::Resources::SetRoot(dir.path());
  engine::Resources::ClearCache();
  auto loaded = game::JudgeRoomLevelAsset::Load("Game/JudgeRoom/Bad");
  // The root and the cache are shared by the whole process. They are put back before the first
  // ASSERT, which would leave the test early and keep the root on a folder about to be deleted.
  engine::Resources::SetRoot({});
  engine::Resources::ClearCache();
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().find("Game/JudgeRoom/Bad"), std::string::npos) << loaded.error();
  EXPECT_NE(loaded.error().find(GetParam().reason), std::string::npos) << loaded.error();
}

// Malformed lacks its closing brace and expects only the asset's path, so it does not depend on
// the parser's wording. FourLines is one past the three lines that the shipped BusyDocket room
// loads with.
INSTANTIATE_TEST_SUITE_P(Assets, BadRoomTest,
                         testing::Values(BadRoom{"NoLines", R"({"PopUpText": [], "MimicsState": 0})", "it has no line"},
                                         BadRoom{"UnknownEmotion", R"({"PopUpText": ["Hello"], "MimicsState": 7})",
                                                 "mimicsState"},
                                         BadRoom{"Malformed", R"({"PopUpText": "Hello")", "Game/JudgeRoom/Bad"},
                                         BadRoom{"WrongType", R"({"PopUpText": 3})", "PopUpText"},
                                         BadRoom{"FourLines",
                                                 R"({"PopUpText": ["A", "B", "C", "D"], "DialogButtonText_1": "Yes",
                                                     "DialogButtonText_2": "No"})",
                                                 "PopUpText holds 4 lines"},
                                         BadRoom{"EmptyAnswer",
                                                 R"({"PopUpText": ["A"], "DialogButtonText_1": "Yes",
                                                     "DialogButtonText_2": ""})",
                                                 "an empty answer"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(JudgeRoomTest, WithNoUsableRoomAssetTheCaseSceneOpensAsWithMetaOff) {
  testing_support::TempDir dir;
  engine::Resources::SetRoot(dir.path());
  // Without this, rooms cached by an earlier test could still be found although the root now
  // points at an empty folder.
  engine::Resources::ClearCache();
  StartModules();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(StepUntilScene(GameScenes::Case, 0.2));
  EXPECT_TRUE(tw.log().Contains("JudgeRoomControl: the room asset list cannot be read"));
  EXPECT_TRUE(tw.log().Contains("JudgeRoomControl: there is no room asset; the case scene opens at once"));
}

}  // namespace
