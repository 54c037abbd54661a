/*
 * Tests the court scene's effects by building small worlds in code, wiring the components by hand,
 * advancing simulated time and reading back objects, transforms and meshes. Verdict effects are
 * told apart by the names and offsets of what gets spawned. Diamonds, the gavel and coins are
 * checked at chosen moments of their motion, so their expected values depend on the frame length
 * each fixture passes to TestWorld. The UI particle tests put particles straight into the system
 * and inspect the quads that the graphic builds on the next frame.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/physics.h"
#include "engine/quaternion.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "game/characters/coin_move.h"
#include "game/characters/custom_vfx.h"
#include "game/characters/hummer_system.h"
#include "game/characters/level_spawn_system.h"
#include "game/characters/ui_particle_system.h"
#include "game/core/event_bus_system.h"
#include "game/level/vfx_system.h"
#include "platform/haptics/local_haptics.h"
#include "tests/support/test_world.h"

namespace {

using engine::Vector3;
using testing_support::TestWorld;

// Names each spawned object after its template path, so that World::Find can tell which template
// was used. The path is captured by value because the registered lambda outlives this call.
void RegisterNamedTemplate(const std::string& path) {
  engine::Resources::RegisterTemplate(
      path, [path](engine::World& w, engine::GameObject* parent) { return w.CreateGameObject(path, parent); });
}

// Every template name is different, and the shifts differ in height (win 1, lose 2), so an
// object's name and y together show which template and which shift were applied.
std::shared_ptr<game::LevelAsset> Case(bool mustWinFirst) {
  auto asset = std::make_shared<game::LevelAsset>();
  asset->MustWinFirstCharacter = mustWinFirst;
  asset->WinVFXChar1 = "Fx/Win1";
  asset->WinVFXChar2 = "Fx/Win2";
  asset->LoseVFXChar1 = "Fx/Lose1";
  asset->LoseVFXChar2 = "Fx/Lose2";
  asset->VFXWinShift = {0, 1, 0};
  asset->VFXLoseShift = {0, 2, 0};
  return asset;
}

// One verdict: who should win, whether the player got it right, and the two templates expected to
// appear. The name becomes the test's suffix, so it has to be unique and alphanumeric.
struct Final {
  std::string name;
  bool mustWinFirst;
  bool isLevelWin;
  std::string winTemplate;
  std::string loseTemplate;
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const Final& f, std::ostream* out) { *out << f.name; }

class FinalEffects : public ::testing::TestWithParam<Final> {
 protected:
  FinalEffects() {
    for (const char* path : {"Fx/Win1", "Fx/Win2", "Fx/Lose1", "Fx/Lose2"}) RegisterNamedTemplate(path);
    vfx = t.world().CreateGameObject("VFX")->AddComponent<game::VFXSystem>();
  }
  TestWorld t;
  game::VFXSystem* vfx = nullptr;
};

// The win effect belongs at the first position passed and the lose effect at the second, whichever
// character's template is chosen: {10, 0, 0} plus the win shift gives {10, 1, 0}, and {20, 0, 0}
// plus the lose shift gives {20, 2, 0}.
TEST_P(FinalEffects, TheTemplatesFollowWhetherTheOutcomeMatchesTheRightfulWinner) {
  const auto& f = GetParam();
  vfx->levelAsset = Case(f.mustWinFirst);
  vfx->GenerateFinalVFX(f.isLevelWin, {10, 0, 0}, {20, 0, 0});
  auto* win = t.world().Find(f.winTemplate);
  auto* lose = t.world().Find(f.loseTemplate);
  ASSERT_NE(win, nullptr);
  ASSERT_NE(lose, nullptr);
  EXPECT_EQ(win->transform().position(), (Vector3{10, 1, 0}));
  EXPECT_EQ(lose->transform().position(), (Vector3{20, 2, 0}));
  // The VFX object itself plus one win and one lose effect; a higher count would mean that a
  // further template was spawned.
  EXPECT_EQ(t.world().AllObjects().size(), 3u);
}

// The first character's win template goes with the second's lose template exactly when
// mustWinFirst equals isLevelWin. With false and false the first still wins, because the player
// wrongly ruled against the second.
INSTANTIATE_TEST_SUITE_P(VFXSystem, FinalEffects,
                         ::testing::Values(Final{"firstMustWinAndWins", true, true, "Fx/Win1", "Fx/Lose2"},
                                           Final{"firstMustWinButLoses", true, false, "Fx/Win2", "Fx/Lose1"},
                                           Final{"secondMustWinAndWins", false, true, "Fx/Win2", "Fx/Lose1"},
                                           Final{"secondMustWinButLoses", false, false, "Fx/Win1", "Fx/Lose2"}),
                         [](const auto& info) { return info.param.name; });

// This is a plain TEST_F on the parameterised fixture, so GetParam must not be called here or in
// the fixture's constructor.
TEST_F(FinalEffects, AnEmptyTemplateGivesNoEffectAndTheOtherStillShows) {
  auto asset = Case(true);
  asset->WinVFXChar1.clear();
  vfx->levelAsset = asset;
  vfx->GenerateFinalVFX(true, {}, {});
  EXPECT_NE(t.world().Find("Fx/Lose2"), nullptr);
  EXPECT_EQ(t.world().AllObjects().size(), 2u);
  // The component works from this same asset, so clearing the name now affects the next call. Only
  // Fx/Lose1 is added, which takes the count from 2 to 3.
  asset->LoseVFXChar2.clear();
  vfx->GenerateBothLoseVFX({1, 0, 0}, {2, 0, 0});
  ASSERT_NE(t.world().Find("Fx/Lose1"), nullptr);
  EXPECT_EQ(t.world().Find("Fx/Lose1")->transform().position(), (Vector3{1, 2, 0}));
  EXPECT_EQ(t.world().AllObjects().size(), 3u);
}

// The spawner supplies the positions from its two spawn points, and the effects come from the
// fixture's VFXSystem, although the test never links the two directly.
TEST_F(FinalEffects, TheSpawnerSendsTheWinEffectToTheRightfulWinnersPlaceOrTheOther) {
  auto* first = t.world().CreateGameObject("First");
  first->transform().position({-2, 0, 0});
  auto* second = t.world().CreateGameObject("Second");
  second->transform().position({2, 0, 0});
  auto* spawner = t.world().CreateGameObject("Spawner")->AddComponent<game::LevelSpawnSystem>();
  spawner->firstCharacterSpawnPoint = first;
  spawner->secondCharacterSpawnPoint = second;
  vfx->levelAsset = Case(true);
  // A wrong answer when the first litigant should win: the second gets the win effect.
  spawner->FinalVFXSpawn(false, false);
  EXPECT_EQ(t.world().Find("Fx/Win2")->transform().position(), (Vector3{2, 1, 0}));
  EXPECT_EQ(t.world().Find("Fx/Lose1")->transform().position(), (Vector3{-2, 2, 0}));
  spawner->BothLoseVFXSpawn();
  // Nothing removes the earlier Fx/Lose1, so three lose effects are expected: that one at the
  // first place, then a new one at each place. The comparison depends on order, so the effect at
  // the second place must be listed last.
  std::vector<Vector3> loses;
  for (auto* o : t.world().AllObjects()) {
    // Searching backwards from index 0 can match only at the very start, which makes this a prefix
    // test.
    if (o->name().rfind("Fx/Lose", 0) == 0) loses.push_back(o->transform().position());
  }
  EXPECT_EQ(loses, (std::vector<Vector3>{{-2, 2, 0}, {-2, 2, 0}, {2, 2, 0}}));
}

class DiamondTest : public ::testing::Test {
 protected:
  DiamondTest() : t(0.05) {
    // Members are initialised before the constructor body runs, so the recorder already exists
    // here even though it is declared further down.
    standin::haptics::Haptics::Set(haptics);
    engine::Resources::RegisterTemplate("Fx/Diamond", [](engine::World& w, engine::GameObject* parent) {
      auto* d = w.CreateGameObject("Diamond", parent);
      // Starting from zero scale means that the 0.35 checked later can only come from the flight's
      // own growth.
      d->transform().localScale = Vector3::zero();
      return d;
    });
    auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
    flight.diamondTemplate = "Fx/Diamond";
    flight.diamondUiParent = engine::ui::MakeRect(*canvas, "Parent");
    flight.diamondSpawnPosition = engine::ui::MakeRect(*canvas, "Spawn");
    flight.diamondSpawnPosition->transform().position({500, 500, 0});
    flight.targetDiamondPosition = engine::ui::MakeRect(*canvas, "Target");
    flight.targetDiamondPosition->transform().position({900, 2000, 0});
  }
  // The destructor body runs before the members are destroyed, so the global setting is reset
  // while the recorder still exists, and the next test does not inherit it.
  ~DiamondTest() override { standin::haptics::Haptics::Set(nullptr); }
  std::vector<engine::GameObject*> Diamonds() {
    std::vector<engine::GameObject*> found;
    for (auto* o : t.world().AllObjects()) {
      if (o->name() == "Diamond") found.push_back(o);
    }
    return found;
  }
  TestWorld t;
  std::shared_ptr<standin::haptics::LocalHaptics> haptics = std::make_shared<standin::haptics::LocalHaptics>();
  game::DiamondFlight flight;
};

TEST_F(DiamondTest, FiveDiamondsPopNearTheSpawnAndFlyToTheTarget) {
  flight.Generate();
  auto diamonds = Diamonds();
  ASSERT_EQ(diamonds.size(), 5u);
  for (auto* d : diamonds) {
    EXPECT_EQ(d->transform().parent(), &flight.diamondUiParent->transform());
    // The start is checked as a range, up to 100 either way on each axis, so the test does not
    // depend on where exactly a diamond appears.
    auto offset = d->transform().position() - Vector3{500, 500, 0};
    EXPECT_LE(std::abs(offset.x), 100.0f);
    EXPECT_LE(std::abs(offset.y), 100.0f);
  }
  t.StepSeconds(0.6);
  for (auto* d : diamonds) EXPECT_NEAR(d->transform().localScale.x, 0.35f, 1e-4f);
  t.StepSeconds(0.4);
  EXPECT_TRUE(haptics->Played().empty());
  // The flights take 0.5 to 1.5 s after the first second.
  t.StepSeconds(0.45);
  // At 0.6 + 0.4 + 0.45 = 1.45 s even the shortest flight, due at 1 + 0.5 = 1.5 s, has not landed.
  for (auto* d : diamonds) EXPECT_TRUE(d->activeSelf());
  // This reaches 2.65 s, beyond the end of the longest flight at 1 + 1.5 = 2.5 s.
  t.StepSeconds(1.2);
  for (auto* d : diamonds) {
    EXPECT_FALSE(d->activeSelf());
    EXPECT_EQ(d->transform().localPosition, (Vector3{900, 2000, 0}));
  }
  // One haptic per diamond. None had played at 1 s, so they belong to the flights and not to the
  // pop.
  EXPECT_EQ(haptics->Played().size(), 5u);
}

TEST_F(DiamondTest, TheBonusScenesEffectsPlayTheirParticlesAndTheSameFlight) {
  auto* vfx = t.world().CreateGameObject("CustomVFX")->AddComponent<game::CustomVFX>();
  t.world().BeginBatch();
  auto* light = t.world().CreateGameObject("Light")->AddComponent<engine::ParticleSystem>();
  auto* fire = t.world().CreateGameObject("Fire")->AddComponent<engine::ParticleSystem>();
  // Both systems are kept from starting by themselves, so isPlaying below reflects only the
  // HeavenVFX and HellVFX calls.
  light->main.playOnAwake = fire->main.playOnAwake = false;
  t.world().EndBatch();
  vfx->lightParticles = light;
  vfx->fireParticles = fire;
  vfx->diamonds = flight;
  vfx->HeavenVFX();
  EXPECT_TRUE(light->isPlaying());
  EXPECT_FALSE(fire->isPlaying());
  vfx->HellVFX();
  EXPECT_TRUE(fire->isPlaying());
  vfx->GenerateDiamondUI();
  EXPECT_EQ(Diamonds().size(), 5u);
}

// The bus is created first because the gavel hears IJudgeTalk events through it. The gavel's
// fields are filled inside the batch, and one step then runs before any test raises an event.
class GavelTest : public ::testing::Test {
 protected:
  GavelTest() : t(0.05) {
    t.world().CreateGameObject("Bus")->AddComponent<game::EventBusSystem>();
    t.world().BeginBatch();
    auto* hummer = t.world().CreateGameObject("Hummer");
    kick = hummer->AddComponent<engine::ParticleSystem>();
    kick->main.playOnAwake = false;
    gavel = t.world().CreateGameObject("Gavel")->AddComponent<game::HummerSystem>();
    gavel->hummerTransform = hummer;
    gavel->kickParticles = kick;
    gavel->verdictMoveDuration = 0.5f;
    gavel->rotateMoveDuration = 0.2f;
    gavel->yMovePower = 25;
    t.world().EndBatch();
    t.Step();
  }
  Vector3 Angles() const { return gavel->hummerTransform->transform().eulerAngles(); }
  TestWorld t;
  engine::ParticleSystem* kick = nullptr;
  game::HummerSystem* gavel = nullptr;
};

// The 0.3 s wait outlasts the 0.2 s turn. The second turn starts at -25 and ends at +25, so
// yMovePower gives the angle to reach; adding it to the current angle would end at 0.
TEST_F(GavelTest, TheGavelTurnsTowardEachSpeaker) {
  game::EventBusSystem::CallEvent<game::IJudgeTalk>([](game::IJudgeTalk& s) { s.OnFirstCharacterTalk(); });
  t.StepSeconds(0.3);
  EXPECT_NEAR(Angles().y, -25, 1e-3f);
  game::EventBusSystem::CallEvent<game::IJudgeTalk>([](game::IJudgeTalk& s) { s.OnSecondCharacterTalk(); });
  t.StepSeconds(0.3);
  EXPECT_NEAR(Angles().y, 25, 1e-3f);
}

// The samples at 0.2 s and 0.4 s bracket the kick, and the one at 0.5 s falls at the end of
// verdictMoveDuration, when the gavel is fully raised. Starting with y at 10 shows that the strike
// changes x and leaves the earlier turn alone.
TEST_F(GavelTest, TheStrikeRaisesTheGavelKicksAtThreeTenthsAndComesDownFurther) {
  gavel->hummerTransform->transform().eulerAngles({0, 10, 0});
  game::EventBusSystem::CallEvent<game::IJudgeTalk>([](game::IJudgeTalk& s) { s.OnVerdict(); });
  t.StepSeconds(0.2);
  EXPECT_EQ(kick->timesPlayed(), 0);
  t.StepSeconds(0.2);
  EXPECT_EQ(kick->timesPlayed(), 1);
  t.StepSeconds(0.1);
  EXPECT_NEAR(Angles().x, 30, 1e-3f);
  t.StepSeconds(0.6);
  EXPECT_NEAR(Angles().x, -10, 1e-3f) << "30 up, then 40 down from there";
  EXPECT_NEAR(Angles().y, 10, 1e-3f);
  EXPECT_EQ(kick->timesPlayed(), 1);
}

TEST_F(GavelTest, ADestroyedGavelHearsNoMore) {
  t.world().Destroy(&gavel->gameObject());
  t.Step();
  int heard = 0;
  // The callback counts the listeners it is handed, so 0 means that the destroyed gavel is no
  // longer among them.
  game::EventBusSystem::CallEvent<game::IJudgeTalk>([&heard](game::IJudgeTalk&) { ++heard; });
  EXPECT_EQ(heard, 0);
}

class CoinMoveTest : public ::testing::Test {
 protected:
  CoinMoveTest() : t(0.1) {
    // A square 1000-pixel screen with orthographic size 10 shows 10 world units on either side of
    // the camera. The counter at pixel (1000, 500) therefore lies at world x = 10, y = 0.
    engine::Device::Update([](engine::DeviceFacts& f) {
      f.screenWidth = 1000;
      f.screenHeight = 1000;
    });
    auto* cameraObject = t.world().CreateGameObject("Main Camera");
    cameraObject->tag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 10;
    auto* counter = t.world().CreateGameObject("CoinCounter");
    counter->tag("CoinUI");
    counter->transform().position({1000, 500, 0});  // the right edge, halfway up
  }
  // The tag and distance are set before the batch ends because the coin works out its target by
  // then: a test reads _targetPosition straight after this returns, without a step.
  engine::GameObject* Coin(Vector3 at, const std::string& targetTag) {
    t.world().BeginBatch();
    auto* coin = t.world().CreateGameObject("Coin");
    coin->transform().position(at);
    auto* move = coin->AddComponent<game::CoinMove>();
    move->_targetTag = targetTag;
    move->_distance = 1;
    auto* trigger = coin->AddComponent<engine::Collider>();
    trigger->isTrigger = true;
    t.world().EndBatch();
    return coin;
  }
  TestWorld t;
};

// The CoinUI counter exists, but nothing is tagged Player, and that alone keeps the coin in place
// for the whole 2 s.
TEST_F(CoinMoveTest, ACoinWithoutItsTaggedTargetNeverMoves) {
  auto* coin = Coin({-30, 0, 0}, "Player");
  t.Step(20);
  EXPECT_EQ(coin->transform().position(), (Vector3{-30, 0, 0}));
  EXPECT_TRUE(coin->activeSelf());
}

TEST_F(CoinMoveTest, ACoinFliesToTheCounterInTheWorldAndIsPutAwayThere) {
  auto* player = t.world().CreateGameObject("Player");
  player->tag("Player");
  // The player stands far below the coin's path, so its tag is found but the two never touch, and
  // the coin can end only at the counter.
  player->transform().position({0, -50, 0});
  auto* coin = Coin({-30, 0, 0}, "Player");
  EXPECT_EQ(coin->GetComponent<game::CoinMove>()->_targetPosition, (Vector3{10, 0, 5}));
  t.Step();
  // The first 0.1 s frame covers half of the 40 units between -30 and 10, which leaves the coin at
  // x = -10.
  EXPECT_NEAR(coin->transform().position().x, -30 + 40 * 0.5f, 1e-3f);
  EXPECT_TRUE(t.StepUntil([&] { return !coin->activeSelf(); }, 50));
  // The coin is put away once it is closer than its _distance of 1, not exactly on the target.
  EXPECT_LT(engine::Distance(coin->transform().position(), {10, 0, 5}), 1);
}

TEST_F(CoinMoveTest, TouchingItsTargetTagsTriggerDestroysTheCoin) {
  auto* player = t.world().CreateGameObject("Player");
  player->tag("Player");
  player->transform().position({-30, 0, 0});
  player->AddComponent<engine::Collider>();
  auto* coin = Coin({-30, 0.5f, 0}, "Player");
  // The raw pointer must not be read once the coin is destroyed, so a Ref is taken beforehand to
  // ask whether it is alive. Reaching the counter merely deactivates a coin; touching the player
  // destroys it.
  engine::Ref<engine::GameObject> alive(coin);
  t.Step(2);
  EXPECT_FALSE(alive.IsAlive());
}

// A UI particle graphic on a particle system whose live particles the test sets.
class UIParticlesTest : public ::testing::Test {
 protected:
  UIParticlesTest() {
    auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
    t.world().BeginBatch();
    auto* object = engine::ui::MakeRect(*canvas, "Sparks");
    system = object->AddComponent<engine::ParticleSystem>();
    system->main.maxParticles = 8;
    renderer = object->AddComponent<engine::ParticleSystemRenderer>();
    graphic = object->AddComponent<game::UIParticleSystem>();
    graphic->ParticleImage = "Spark";
    t.world().EndBatch();
  }
  // One particle per elapsed lifetime, each at x = its elapsed lifetime, 1 unit big.
  void Live(std::vector<float> elapsed) {
    std::vector<engine::Particle> particles;
    for (float e : elapsed) {
      engine::Particle p;
      p.startLifetime = 4;
      // Age is stored as time left: an elapsed 2.5 of the 4 s life leaves 1.5.
      p.remainingLifetime = 4 - e;
      p.position = {e, 0, 7};
      particles.push_back(p);
    }
    system->SetParticles(particles);
  }
  // Steps one frame so that the mesh reflects the particles and settings as they are now. Each
  // call advances the world, so change the settings before calling it.
  const engine::ui::VertexHelper& Mesh() {
    t.Step();
    return graphic->mesh();
  }
  // The x of each quad's centre, in drawing order.
  std::vector<float> QuadCentres() {
    std::vector<float> xs;
    const auto& v = Mesh().vertices();
    // Vertices come in fours, and 0 and 2 are opposite corners, so their average is the centre.
    // Writing the bound as i + 3 < size also copes with an empty mesh, where size - 3 would wrap
    // around.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) xs.push_back((v[i].position.x + v[i + 2].position.x) / 2);
    return xs;
  }
  TestWorld t;
  engine::ParticleSystem* system = nullptr;
  engine::ParticleSystemRenderer* renderer = nullptr;
  game::UIParticleSystem* graphic = nullptr;
};

// Adding the graphic is enough to disable the particle renderer and clear its material, so the
// particles are not drawn twice.
TEST_F(UIParticlesTest, ItTakesOverFromTheParticleRendererAndDrawsNothingWithoutLiveParticles) {
  EXPECT_FALSE(renderer->enabled());
  EXPECT_TRUE(renderer->material.empty());
  EXPECT_EQ(graphic->mainTexture(), "Spark");
  EXPECT_EQ(Mesh().currentVertCount(), 0);
}

// The expected order lists quad centres, which equal the particles' ages because Live places each
// particle at x = its elapsed time.
struct Sorting {
  std::string name;
  game::UIParticlesSortMode mode;
  std::vector<float> order;
};

void PrintTo(const Sorting& s, std::ostream* out) { *out << s.name; }

// UIParticlesTest is already a test fixture, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class UIParticleSorting : public UIParticlesTest, public ::testing::WithParamInterface<Sorting> {};

TEST_P(UIParticleSorting, QuadsAreDrawnInTheOrderTheModeSays) {
  graphic->SortMode = GetParam().mode;
  Live({2, 0.5f, 3, 1});
  EXPECT_EQ(QuadCentres(), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    UIParticleSystem, UIParticleSorting,
    ::testing::Values(
        Sorting{"noneKeepsTheSystemsOrder", game::UIParticlesSortMode::None, {2, 0.5f, 3, 1}},
        Sorting{"youngestInFrontSortsByAgeRising", game::UIParticlesSortMode::YoungestInFront, {0.5f, 1, 2, 3}},
        Sorting{"oldestInFrontIsTheReverse", game::UIParticlesSortMode::OldestInFront, {3, 2, 1, 0.5f}}),
    [](const auto& info) { return info.param.name; });

TEST_F(UIParticlesTest, AQuadIsTheParticlesSizeAroundItsPlaceTintedByTheGraphic) {
  engine::Particle p;
  p.position = {10, 20, 30};
  p.startSize3D = {2, 4, 1};
  p.startColor = {1, 0.5f, 1, 1};
  p.rotation = 90;
  system->SetParticles({p});
  graphic->color = {0.5f, 1, 1, 0.5f};
  graphic->Pivot = {0.5f, 0, 0};
  const auto& v = Mesh().vertices();
  ASSERT_EQ(v.size(), 4u);
  // Corner (-0.5, -0.5) + pivot = (0, -0.5), scaled (0, -2), turned a quarter: (2, 0).
  EXPECT_NEAR(v[0].position.x, 12, 1e-4f);
  EXPECT_NEAR(v[0].position.y, 20, 1e-4f);
  // The particle's z of 30 is dropped, so the quad stays flat on the canvas.
  EXPECT_EQ(v[0].position.z, 0);
  // The colours multiply channel by channel: {1, 0.5, 1, 1} times {0.5, 1, 1, 0.5} gives {0.5,
  // 0.5, 1, 0.5}.
  EXPECT_EQ(v[0].color, (engine::Color{0.5f, 0.5f, 1, 0.5f}));
  // Two triangles share the diagonal from vertex 0 to vertex 2.
  EXPECT_EQ(Mesh().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  std::vector<engine::Vector2> uv;
  for (const auto& vertex : v) uv.push_back(vertex.uv0);
  EXPECT_EQ(uv, (std::vector<engine::Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
}

// The velocity points straight up, so the differences between opposite corners are the quad's true
// width and length. For a slanted velocity they would mix the two.
TEST_F(UIParticlesTest, AStretchedBillboardLiesAlongItsVelocityAndGrowsWithSpeed) {
  graphic->RenderMode = game::UIParticleSystemRenderMode::StretchedBillboard;
  graphic->LengthScale = 1;
  graphic->SpeedScale = 0.5f;
  engine::Particle p;
  p.velocity = {0, 4, 0};
  system->SetParticles({p});
  const auto& v = Mesh().vertices();
  ASSERT_EQ(v.size(), 4u);
  float width = std::abs(v[2].position.x - v[0].position.x);
  float height = std::abs(v[2].position.y - v[0].position.y);
  EXPECT_NEAR(width, 1, 1e-4f);
  EXPECT_NEAR(height, 3, 1e-4f) << "(1 + 4 x 0.5) along the velocity";
}

struct Sheet {
  std::string name;
  engine::ParticleSystemAnimationType animation;
  int rowIndex;
  float elapsed;  // of a 4 s life
  std::vector<engine::Vector2> uv;
};

void PrintTo(const Sheet& s, std::ostream* out) { *out << s.name; }

class UIParticleSheet : public UIParticlesTest, public ::testing::WithParamInterface<Sheet> {};

TEST_P(UIParticleSheet, EachQuadShowsTheTileOfItsLife) {
  auto& sheet = system->textureSheetAnimation;
  sheet.enabled = true;
  sheet.numTilesX = 4;
  sheet.numTilesY = 2;
  sheet.animation = GetParam().animation;
  sheet.rowIndex = GetParam().rowIndex;
  Live({GetParam().elapsed});
  const auto& v = Mesh().vertices();
  ASSERT_EQ(v.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].uv0.x, GetParam().uv[i].x, 1e-5f) << i;
    EXPECT_NEAR(v[i].uv0.y, GetParam().uv[i].y, 1e-5f) << i;
  }
}

using Anim = engine::ParticleSystemAnimationType;
INSTANTIATE_TEST_SUITE_P(
    UIParticleSystem, UIParticleSheet,
    ::testing::Values(
        // Eight frames over the life: frame 0 is the top-left tile.
        Sheet{"wholeSheetBorn", Anim::WholeSheet, 0, 0, {{0, 0.5f}, {0, 1}, {0.25f, 1}, {0.25f, 0.5f}}},
        // 5/8 of the life: frame 5, the second tile of the bottom row.
        Sheet{"wholeSheetFrameFive", Anim::WholeSheet, 0, 2.5f, {{0.25f, 0}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}}},
        // One row of four frames: half the life is frame 2 of row 1.
        Sheet{"singleRowHalfway", Anim::SingleRow, 1, 2, {{0.5f, 0}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0}}},
        // At the very end the sheet starts again.
        Sheet{"wholeSheetAtTheEndWrapsToTheFirst",
              Anim::WholeSheet,
              0,
              4,
              {{0, 0.5f}, {0, 1}, {0.25f, 1}, {0.25f, 0.5f}}}),
    [](const auto& info) { return info.param.name; });

// The quarter turn about z swaps the axes, so a 300 x 100 rect gives a shape scale of 100 x 300.
// No step runs before the checks: the shape has to follow within the SetSizeDelta call, which is
// why the flag and rotation are set first.
TEST_F(UIParticlesTest, TheShapeFollowsTheRectWhenAskedTo) {
  graphic->ScaleShapeByRectTransform = true;
  system->shape.rotation = {0, 0, 90};
  graphic->gameObject().GetComponent<engine::ui::RectTransform>()->SetSizeDelta({300, 100});
  EXPECT_NEAR(system->shape.scale.x, 100, 1e-3f);
  EXPECT_NEAR(system->shape.scale.y, 300, 1e-3f);
  EXPECT_NEAR(system->shape.scale.z, 0, 1e-3f);
}

}  // namespace
