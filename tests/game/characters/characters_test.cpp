/*
 * Builds small worlds of figures, sends them verdicts, talk notices and bonus results, then steps
 * time and checks what they did. Most notices go through the static event bus, while some tests
 * call the component directly. Reactions are read back from particle play counts, fired animator
 * triggers, material values, positions, haptic impulses and the log. The table test runs one body
 * over many pairs of verdict and required side; the later tests check timing, stages, spawned
 * characters and the figures built from the shipped templates. A new component gets a step before
 * it is notified, and delays are checked from just before and just after they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/physics.h"
#include "engine/resources.h"
#include "game/characters/character_animation_system.h"
#include "game/characters/game_templates.h"
#include "game/characters/interactions.h"
#include "game/core/event_bus_system.h"
#include "game/level/level_asset_holder.h"
#include "game/save/save_load_system.h"
#include "platform/haptics/local_haptics.h"
#include "tests/support/test_world.h"

namespace {

using engine::Vector3;
using standin::haptics::Impulse;

class CharactersTest : public ::testing::Test {
 protected:
  // The haptics sink is global, so the destructor must clear it or a later test would play into
  // this one's recorder. The member is already built here, because member initialisers run before
  // the constructor body.
  CharactersTest() { standin::haptics::Haptics::Set(haptics); }
  ~CharactersTest() override { standin::haptics::Haptics::Set(nullptr); }

  // Adding the components in one batch lets playOnAwake be turned off before the particle system
  // wakes, so timesPlayed counts only the plays that a component asks for. Each call overwrites
  // `particles` and `animator`, so they refer to the latest figure.
  engine::GameObject* Figure(const std::string& name) {
    t.world().BeginBatch();
    auto* object = t.world().CreateGameObject(name);
    particles = object->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    animator = object->AddComponent<engine::Animator>();
    t.world().EndBatch();
    return object;
  }

  testing_support::TestWorld t;
  std::shared_ptr<standin::haptics::LocalHaptics> haptics = std::make_shared<standin::haptics::LocalHaptics>();
  // Both pointers belong to the world's objects and stay null until Figure is called.
  engine::ParticleSystem* particles = nullptr;
  engine::Animator* animator = nullptr;
};

// What a figure did after the verdict: "particles", "burn", "walk", "sad", "run"; "" for nothing.
struct InteractionCase {
  // Becomes the test's suffix, so it must be unique and hold only letters, digits or underscores.
  std::string name;
  // The table is built before any test has a world, so a case carries a factory and the test body
  // supplies the object.
  std::function<game::ResultInteraction*(engine::GameObject&)> make;
  bool win;
  bool mustWin;
  // Words are joined in the order the test checks them: particles, burn, sad, walk, run. A sad
  // walk is therefore "sad walk", not "walk sad".
  std::string outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise a failure
// would show the raw bytes of the struct.
void PrintTo(const InteractionCase& c, std::ostream* os) { *os << c.name; }

class InteractionTableTest : public CharactersTest, public ::testing::WithParamInterface<InteractionCase> {};

// Gives a factory that adds T and wires what it needs. The particle system is assigned only if T
// has such a member, so one template serves the walking figures too. The object must already have
// its particle system, as Figure provides.
template <class T>
std::function<game::ResultInteraction*(engine::GameObject&)> Make() {
  return [](engine::GameObject& object) {
    auto* interaction = object.AddComponent<T>();
    if constexpr (requires { interaction->particleSystem; })
      interaction->particleSystem = object.GetComponent<engine::ParticleSystem>();
    // The burn is read from and written to the material at index 1, so the painting needs two;
    // index 0 only fills the first slot.
    if constexpr (std::is_same_v<T, game::Paint_Interaction>) {
      auto* renderer = object.AddComponent<engine::MeshRenderer>();
      renderer->materials = {std::make_shared<engine::Material>("Frame"), std::make_shared<engine::Material>("Paint")};
      interaction->meshRenderer = renderer;
    }
    return interaction;
  };
}

// Sends the end of the level first and the verdict second, then turns whatever the figure did into
// a string to compare with the case.
TEST_P(InteractionTableTest, TheFigureReactsToTheVerdictAsItsSideRequires) {
  const auto& c = GetParam();
  auto* object = Figure("Figure");
  auto* interaction = c.make(*object);
  interaction->mustWin = c.mustWin;
  t.Step();
  game::EventBusSystem::CallEvent<game::IFinishLevelSubscriber>([](auto& s) { s.IOnFinishLevel(); });
  game::EventBusSystem::CallEvent<game::ILevelResult>([&c](auto& s) {
    if (c.win) {
      s.OnWin();
    } else {
      s.OnLose();
    }
  });
  // Long enough for a walk or run to leave the origin and for a burn to set its property.
  t.StepSeconds(0.5);
  std::string outcome;
  // Puts a space only between words, so a figure that did nothing yields an empty string.
  auto note = [&outcome](const std::string& what) { outcome += (outcome.empty() ? "" : " ") + what; };
  if (particles->timesPlayed() > 0) note("particles");
  // The presence of the property marks a burn, whatever its value. Only the painting has a mesh
  // renderer here, and Make gave it the second material that the index needs.
  if (auto* renderer = object->GetComponent<engine::MeshRenderer>();
      renderer && renderer->materials[1]->HasProperty(game::Paint_Interaction::Fire()))
    note("burn");
  if (animator->GetBool("SadWalk")) note("sad");
  auto at = object->transform().position();
  // Both movers go towards positive z and the sign of x tells them apart: negative is a walk,
  // positive a run. A figure still at the origin matches neither.
  if (at.z > 0 && at.x < 0) note("walk");
  if (at.z > 0 && at.x > 0) note("run");
  EXPECT_EQ(outcome, c.outcome);
  // Required for the empty outcomes too, so doing nothing must come from an interaction that ran
  // and not from one that was never reached.
  EXPECT_TRUE(t.log().Has("<color=green> I am interacte on scene </color> "));
}

// Paint reacts to a loss and Tigrics and Clown to a win, in each case when mustWin is false. Cry
// reacts when win and mustWin differ. Employee walks after a win and is sad about it if mustWin is
// false. Zorvik runs only when both are true.
INSTANTIATE_TEST_SUITE_P(
    Interactions, InteractionTableTest,
    ::testing::Values(
        InteractionCase{"PaintLoseMustLose", Make<game::Paint_Interaction>(), false, false, "particles burn"},
        InteractionCase{"PaintLoseMustWin", Make<game::Paint_Interaction>(), false, true, ""},
        InteractionCase{"PaintWin", Make<game::Paint_Interaction>(), true, false, ""},
        InteractionCase{"TigricsWinMustLose", Make<game::TigricsInteractions>(), true, false, "particles"},
        InteractionCase{"TigricsWinMustWin", Make<game::TigricsInteractions>(), true, true, ""},
        InteractionCase{"TigricsLose", Make<game::TigricsInteractions>(), false, false, ""},
        InteractionCase{"ClownWinMustLose", Make<game::ClownInteraction>(), true, false, "particles"},
        InteractionCase{"ClownLose", Make<game::ClownInteraction>(), false, false, ""},
        InteractionCase{"CryWinMustLose", Make<game::CryInteraction>(), true, false, "particles"},
        InteractionCase{"CryWinMustWin", Make<game::CryInteraction>(), true, true, ""},
        InteractionCase{"CryLoseMustWin", Make<game::CryInteraction>(), false, true, "particles"},
        InteractionCase{"CryLoseMustLose", Make<game::CryInteraction>(), false, false, ""},
        InteractionCase{"EmployeeWinMustLose", Make<game::EmployeeInteraction>(), true, false, "sad walk"},
        InteractionCase{"EmployeeWinMustWin", Make<game::EmployeeInteraction>(), true, true, "walk"},
        InteractionCase{"EmployeeLose", Make<game::EmployeeInteraction>(), false, false, ""},
        InteractionCase{"ZorvikWinMustWin", Make<game::Zorvik_Interaction>(), true, true, "run"},
        InteractionCase{"ZorvikWinMustLose", Make<game::Zorvik_Interaction>(), true, false, ""},
        InteractionCase{"ZorvikLose", Make<game::Zorvik_Interaction>(), false, true, ""}),
    [](const auto& info) { return info.param.name; });

// Fire falls from 0 by about one a second and stops near -1, so after half a second it is about
// -0.5.
TEST_F(CharactersTest, ThePaintingBurnsForAboutASecondAndWithoutASecondMaterialOnlyWarns) {
  auto* object = Figure("Painting");
  auto* paint = Make<game::Paint_Interaction>()(*object);
  t.Step();
  paint->OnLose();
  auto* canvas = object->GetComponent<engine::MeshRenderer>()->materials[1].get();
  EXPECT_EQ(canvas->GetFloat("Fire"), 0);
  t.StepSeconds(0.5);
  EXPECT_NEAR(canvas->GetFloat("Fire"), -0.5f, 0.05f);
  t.StepSeconds(1);
  float last = canvas->GetFloat("Fire");
  // By now 1.5 seconds have passed; a burn that did not stop would be near -1.5 and fail this
  // bound.
  EXPECT_GT(last, -1.05f);
  t.StepSeconds(0.5);
  EXPECT_EQ(canvas->GetFloat("Fire"), last) << "the routine has ended";

  // This renderer is given no materials, so a loss must end in a warning instead of reading past
  // the end of the list.
  auto* bare = t.world().CreateGameObject("Bare")->AddComponent<game::Paint_Interaction>();
  bare->meshRenderer = bare->gameObject().AddComponent<engine::MeshRenderer>();
  t.Step();
  bare->OnLose();
  EXPECT_TRUE(t.log().Contains("has no second material"));
}

// A stage ends when the second litigant talks, so only talk(false) advances the count. With an
// index of 1, the figures act on the second such call, one second later.
TEST_F(CharactersTest, StageFiguresActOnlyAfterTheSecondLitigantsTalkOfTheirStage) {
  auto* priestObject = Figure("Priest");
  auto* priest = priestObject->AddComponent<game::PriestInteraction>();
  priest->stageIndexForInteraction = 1;
  auto* orvane = t.world().CreateGameObject("Orvane")->AddComponent<game::OrvaneInteraction>();
  orvane->stageIndexForInteraction = 1;
  orvane->spawnPoint = {1, 2, 3};
  orvane->magicVFX = "Test/Magic";
  engine::Resources::RegisterTemplate("Test/Magic", [](engine::World& world, engine::GameObject* parent) {
    return world.CreateGameObject("Magic", parent);
  });
  t.Step();
  auto talk = [](bool first) {
    game::EventBusSystem::CallEvent<game::ICharacterAnimationSubscriber>([first](auto& s) { s.TalkAnimation(first); });
  };
  talk(true);
  talk(false);  // stage 0
  talk(true);
  // Longer than the one-second delay, so an action wrongly started by stage 0 or by the first
  // litigant would have shown by now.
  t.StepSeconds(1.5);
  EXPECT_TRUE(animator->firedTriggers().empty());
  EXPECT_EQ(t.world().Find("Magic"), nullptr);
  talk(false);  // stage 1
  // The two steps bracket the delay: nothing at 0.9 seconds, done at 1.1.
  t.StepSeconds(0.9);
  EXPECT_TRUE(animator->firedTriggers().empty());
  t.StepSeconds(0.2);
  EXPECT_EQ(animator->firedTriggers(), (std::vector<std::string>{"Lose"}));
  ASSERT_NE(t.world().Find("Magic"), nullptr);
  EXPECT_EQ(t.world().Find("Magic")->transform().position(), (Vector3{1, 2, 3}));
  // Two figures acted, yet exactly one impulse is expected.
  EXPECT_EQ(haptics->Played(), (std::vector<Impulse>{Impulse::Warning}));
  talk(false);  // stage 2
  t.StepSeconds(1.5);
  EXPECT_EQ(animator->firedTriggers().size(), 1u);
  // The count moves on with each second-litigant talk, even after the figure has acted: three
  // calls leave it at 3.
  EXPECT_EQ(priest->currentStage(), 3);
  engine::Resources::ClearCache();
}

// Adds a skinned body and the bonus component to a figure and wires them before the first step.
// The body needs three blend shapes because the looks use index 1 for heaven and index 2 for hell.
class BonusFigureTest : public CharactersTest {
 protected:
  BonusFigureTest() {
    auto* object = Figure("Soul");
    body = object->AddComponent<engine::SkinnedMeshRenderer>();
    body->blendShapeCount(3);
    figure = object->AddComponent<game::SpecialCharacterAnimations>();
    figure->skinnedMeshRenderer = body;
    figure->wingsParticles = particles;
    t.Step();
  }
  engine::SkinnedMeshRenderer* body = nullptr;
  game::SpecialCharacterAnimations* figure = nullptr;
};

// The look, the first particle burst and the light impulse come in the same call. The trigger,
// second burst and heavy impulse wait for one second, and the rise then ends at height 3 with a
// tilt of 15 degrees.
TEST_F(BonusFigureTest, HeavenTakesTheHeavenLookAtOnceThenRisesAfterASecond) {
  game::EventBusSystem::CallEvent<game::IHeavenResult>([](auto& s) { s.IToHeaven(); });
  EXPECT_EQ(body->GetBlendShapeWeight(1), 100);
  EXPECT_EQ(particles->timesPlayed(), 1);
  EXPECT_EQ(haptics->Played(), (std::vector<Impulse>{Impulse::Light}));
  t.StepSeconds(0.95);
  EXPECT_TRUE(animator->firedTriggers().empty());
  t.StepSeconds(0.1);
  EXPECT_EQ(animator->firedTriggers(), (std::vector<std::string>{"Heaven"}));
  EXPECT_EQ(particles->timesPlayed(), 2);
  EXPECT_EQ(haptics->Played(), (std::vector<Impulse>{Impulse::Light, Impulse::Heavy}));
  // By then the move must be over, since the tolerances accept only its end values.
  t.StepSeconds(2.1);
  EXPECT_NEAR(figure->transform().position().y, 3, 1e-4);
  EXPECT_NEAR(figure->transform().eulerAngles().x, 15, 1e-3);
}

// Unlike heaven, the trigger fires at once and only the sinking waits. It ends at height -4.
TEST_F(BonusFigureTest, HellTakesTheHellLookAndTriggerAtOnceThenSinksAfterASecond) {
  figure->IToHell();
  EXPECT_EQ(body->GetBlendShapeWeight(2), 100);
  EXPECT_EQ(animator->firedTriggers(), (std::vector<std::string>{"Hell"}));
  EXPECT_EQ(haptics->Played(), (std::vector<Impulse>{Impulse::Light}));
  t.StepSeconds(1.05);
  EXPECT_EQ(haptics->Played(), (std::vector<Impulse>{Impulse::Light, Impulse::Warning}));
  t.StepSeconds(2.1);
  EXPECT_NEAR(figure->transform().position().y, -4, 1e-4);
}

// The flag in each notice picks the litigant: true is the first, false the second. Talk(true),
// win(false) and lose(true) therefore leave two triggers on the first animator and one on the
// second.
TEST_F(CharactersTest, TheLitigantsAnimatorsFollowTheDialogsNotices) {
  for (std::string name : {"One", "Two"}) {
    // The name is captured by value because the template runs later, when the loop variable is
    // gone.
    engine::Resources::RegisterTemplate("Test/" + name, [name](engine::World& world, engine::GameObject* parent) {
      auto* object = world.CreateGameObject(name, parent);
      object->AddComponent<engine::Animator>();
      return object;
    });
  }
  t.world().CreateGameObject("Save")->AddComponent<game::SaveLoadSystem>();
  game::LevelAsset asset;
  asset.DialogButtonSetting.resize(1);
  asset.CharacterOne = "Test/One";
  asset.CharacterTwo = "Test/Two";
  t.world().CreateGameObject("Holder")->AddComponent<game::LevelAssetHolder>()->levelAsset = {
      std::make_shared<game::LevelAsset>(asset)};
  // The save system and the level asset are in place before the step in which the spawner makes
  // its characters.
  auto* spawner = t.world().CreateGameObject("Spawner")->AddComponent<game::LevelSpawnSystem>();
  t.Step();
  game::EventBusSystem::CallEvent<game::ICharacterAnimationSubscriber>([](auto& s) {
    s.TalkAnimation(true);
    s.WinAnimation(false);
    s.LoseAnimation(true);
  });
  auto* one = spawner->Character_1()->GetComponent<engine::Animator>();
  auto* two = spawner->Character_2()->GetComponent<engine::Animator>();
  EXPECT_EQ(one->firedTriggers(), (std::vector<std::string>{"Talking", "Lose"}));
  EXPECT_EQ(two->firedTriggers(), (std::vector<std::string>{"Win"}));
  // The step lets the destruction take effect before the next notice. The first character's
  // animator is read afterwards, so the characters must outlive their spawner.
  t.world().Destroy(&spawner->gameObject());
  t.Step();
  game::EventBusSystem::CallEvent<game::ICharacterAnimationSubscriber>([](auto& s) { s.TalkAnimation(true); });
  EXPECT_EQ(one->firedTriggers().size(), 2u) << "the driver left the bus with its spawner";
  engine::Resources::ClearCache();
}

// Speed is in degrees a second and defaults to zero. After one second at -90 the angle is near -90
// and stays negative; one wrapped to 270 would fail the check.
TEST_F(CharactersTest, SmallComponentsRotateOverrideAndPlayOnTriggers) {
  auto* still = t.world().CreateGameObject("Still")->AddComponent<game::RotateObject>();
  auto* back = t.world().CreateGameObject("Back")->AddComponent<game::RotateObject>();
  back->speed = {0, -90, 0};
  t.StepSeconds(1);
  EXPECT_EQ(still->transform().localEulerAngles, Vector3::zero());
  EXPECT_LT(back->transform().localEulerAngles.y, -80);

  auto* object = Figure("Overridden");
  auto overrides = std::make_shared<engine::AnimatorOverrideController>("Clown");
  // The batch holds back waking until the controller is assigned, so the component has it when it
  // hands it to the animator.
  t.world().BeginBatch();
  object->AddComponent<game::AnimatorOvverideSystem>()->animatorOverrideController = overrides;
  t.world().EndBatch();
  EXPECT_EQ(animator->runtimeAnimatorController, overrides);

  // Both colliders stand at the default position and so overlap. Two steps must give one play, not
  // one for each step of contact. The particles are those of the figure above.
  auto* cage = t.world().CreateGameObject("Cage");
  auto* volume = cage->AddComponent<engine::Collider>();
  volume->isTrigger = true;
  cage->AddComponent<game::CageInteraction>()->particles = particles;
  t.world().CreateGameObject("Visitor")->AddComponent<engine::Collider>();
  t.Step(2);
  EXPECT_EQ(particles->timesPlayed(), 1);
}

}  // namespace

// The shipped litigant and bonus figure templates carry their interactions with the designer's values.
class ShippedFigureTest : public CharactersTest {
 protected:
  // Templates are read from the resource root, which is static, so the root and cache are reset
  // before registering in case another test changed them.
  ShippedFigureTest() {
    engine::Resources::SetRoot({});
    engine::Resources::ClearCache();
    game::RegisterGameTemplates();
  }
  // Hides the free Make template inside this fixture. The result can be null for a path that gives
  // no object, so callers check it where a null would hide the cause. The step lets the components
  // start.
  engine::GameObject* Make(std::string_view path) {
    auto* figure = engine::Resources::Instantiate(path);
    t.Step();
    return figure;
  }
};

TEST_F(ShippedFigureTest, EachInteractionIsWiredToItsFiguresParts) {
  auto* child = Make("Game/Characters/Child");
  ASSERT_NE(child, nullptr);
  auto* cry = child->GetComponent<game::CryInteraction>();
  ASSERT_NE(cry, nullptr);
  EXPECT_TRUE(cry->mustWin);
  EXPECT_NE(cry->particleSystem.Get(), nullptr);
  // Looked up by base class, since only the required side matters here and both figures must have
  // lost for justice to be done.
  for (const char* path : {"Game/Characters/Clown", "Game/Characters/TigerTamer"}) {
    auto* figure = Make(path);
    ASSERT_NE(figure, nullptr) << path;
    auto* interaction = figure->GetComponent<game::ResultInteraction>();
    ASSERT_NE(interaction, nullptr) << path;
    EXPECT_FALSE(interaction->mustWin) << path;
  }
  auto* employee = Make("Game/Characters/Employee")->GetComponent<game::EmployeeInteraction>();
  ASSERT_NE(employee, nullptr);
  EXPECT_NE(employee->animator.Get(), nullptr);
  EXPECT_TRUE(Make("Game/Characters/Magician")->GetComponent<game::Zorvik_Interaction>()->mustWin);
  EXPECT_EQ(Make("Game/Characters/Priest")->GetComponent<game::PriestInteraction>()->stageIndexForInteraction, 1);
  auto* witch = Make("Game/Characters/Witch")->GetComponent<game::OrvaneInteraction>();
  ASSERT_NE(witch, nullptr);
  EXPECT_EQ(witch->magicVFX, "Game/Effects/MagicSparks");
  EXPECT_NE(Make("Game/Characters/Mayor")->GetComponent<game::CharacterInteractions>(), nullptr);
  // Asking for the interface would find an interaction of any type, so null means that the baker
  // has none.
  EXPECT_EQ(Make("Game/Characters/Baker")->GetComponent<game::IInteraction>(), nullptr);
  auto* nephew = Make("Game/Bonus/Nephew")->GetComponent<game::SpecialCharacterAnimations>();
  ASSERT_NE(nephew, nullptr);
  EXPECT_EQ(nephew->skinnedMeshRenderer->blendShapeCount(), 3);
  EXPECT_NE(nephew->wingsParticles.Get(), nullptr);
}

// Checks the shipped wiring from verdict to canvas: the renderer needs its second material and the
// interaction its particle system. Only the sign of Fire is tested, as any negative value means
// that the burn has begun.
TEST_F(ShippedFigureTest, ThePaintersCanvasBurnsWhenThePlayerJudgesWrong) {
  t.world().CreateGameObject("Bus")->AddComponent<game::EventBusSystem>();
  auto* painter = Make("Game/Characters/Painter");
  ASSERT_NE(painter, nullptr);
  auto* paint = painter->GetComponent<game::Paint_Interaction>();
  ASSERT_NE(paint, nullptr);
  game::EventBusSystem::CallEvent<game::ILevelResult>([](game::ILevelResult& result) { result.OnLose(); });
  t.StepSeconds(0.5);
  EXPECT_LT(paint->meshRenderer->materials[1]->GetFloat(game::Paint_Interaction::Fire()), 0);
  EXPECT_GT(paint->particleSystem->timesPlayed(), 0);
}

// One bad entry must not cost the others: Game/A is dropped with an error while Game/B, from the
// same file, is registered with its label.
TEST(GameTemplatesTest, ATemplateWithAnUnknownInteractionIsLeftOutWithAnErrorNamingIt) {
  testing_support::TestWorld t;
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.File("Game"));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the templates are read.
  std::ofstream(dir.File("Game/Templates.json"))
      << R"({"templates": {"Game/A": {"kind": "Litigant", "name": "A", "interaction": {"type": "Juggling"}},
                           "Game/B": {"kind": "Litigant", "name": "B", "label": "Bee"}}})";
  engine::Resources::SetRoot(dir.path());
  engine::Resources::ClearCache();
  game::RegisterGameTemplates();
  EXPECT_TRUE(t.log().Contains("Template Game/A has the unknown interaction 'Juggling'"));
  EXPECT_FALSE(engine::Resources::HasTemplate("Game/A"));
  EXPECT_TRUE(engine::Resources::HasTemplate("Game/B"));
  EXPECT_EQ(game::SpeakerLabelOf("Game/B"), "Bee");
  // An unknown path gives an empty label, not a failure.
  EXPECT_EQ(game::SpeakerLabelOf("Game/Nobody"), "");
  // The root is static, so it must not go on pointing at this test's own folder when later tests
  // load resources.
  engine::Resources::SetRoot({});
  engine::Resources::ClearCache();
}
