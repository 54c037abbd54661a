/*
 * Drives an engine world frame by frame and checks what runs when: component hooks, destruction,
 * scene loads, routines, posted actions, input and time. Many tests hang a recording component on
 * an object, call Step and compare the journal it wrote with the expected sequence. Callbacks set
 * on that component let a test act from inside a hook, where the difference between immediate and
 * deferred effects shows. The scene tests share a fixture that registers two scenes and notes the
 * names of those loaded. Engine statics such as Time and Input follow the world the test made,
 * while the profiler source and device facts outlast it and are put back by the tests that change
 * them.
 */
#include "engine/world.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/container.h"
#include "engine/device.h"
#include "engine/profiler.h"
#include "tests/support/test_world.h"

namespace {

using engine::Component;
using engine::GameObject;
using testing_support::TestWorld;

using Journal = std::vector<std::string>;

// Writes "tag:hook" to a journal for the hooks it gets. The entry is written before the callback
// runs, so whatever the callback causes appears after it. The journal is held by reference and
// must outlive the component, which is why tests declare the journal before the world.
class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  // Has an effect only if set before Awake runs. Outside a batch AddComponent has already run
  // Awake when it returns, so tests that use this add the component between BeginBatch and
  // EndBatch.
  std::function<void(Recorder&)> onAwake;
  std::function<void(Recorder&)> onEnable;
  std::function<void(Recorder&)> onUpdate;

 protected:
  void Awake() override {
    Note("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override {
    Note("OnEnable");
    if (onEnable) onEnable(*this);
  }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const std::string& hook) { journal_.push_back(tag_ + ":" + hook); }
  Journal& journal_;
  std::string tag_;
};

// Deliberately not derived from Component, so that lookups by a plain interface can be tested.
class IGreeter {
 public:
  virtual ~IGreeter() = default;
  virtual std::string Greet() const = 0;
};

class Greeter : public Component, public IGreeter {
 public:
  std::string Greet() const override { return "hello"; }
};

TEST(World, LifecycleHooksRunInOrderAcrossFrames) {
  Journal journal;
  TestWorld t;
  auto* object = t.world().CreateGameObject("A");
  object->AddComponent<Recorder>(journal, "a");
  // Awake and OnEnable have run by the time AddComponent returns; Start waits for the object's
  // first frame.
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"}));
  t.Step();
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
  journal.clear();
  t.world().SendApplicationFocus(false);
  t.world().SendApplicationPause(true);
  t.world().SendApplicationPause(false);
  // Quit tears the objects down itself: the quit hook comes first, then OnDisable and OnDestroy,
  // with no further frame needed.
  t.world().Quit();
  EXPECT_EQ(journal, (Journal{"a:Blur", "a:Pause", "a:Resume", "a:Quit", "a:OnDisable", "a:OnDestroy"}));
}

TEST(World, DestroyTakesEffectAtTheEndOfTheFrame) {
  Journal journal;
  TestWorld t;
  auto* object = t.world().CreateGameObject("A");
  auto* recorder = object->AddComponent<Recorder>(journal, "a");
  engine::Ref<Recorder> ref(recorder);
  engine::Ref<GameObject> objectRef(object);
  t.Step();
  journal.clear();
  // Destroying the object from its own Update lets that hook finish. The missing LateUpdate in the
  // journal below shows that the rest of the frame already passes the object over, while OnDisable
  // and OnDestroy come at the frame's end.
  recorder->onUpdate = [&](Recorder&) { t.world().Destroy(object); };
  t.Step();
  EXPECT_EQ(journal, (Journal{"a:Update", "a:OnDisable", "a:OnDestroy"}));
  // An engine::Ref notices the destruction and gives null, whereas the raw pointers object and
  // recorder dangle from here on.
  EXPECT_FALSE(ref.IsAlive());
  EXPECT_FALSE(objectRef.IsAlive());
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(t.world().Find("A"), nullptr);
}

TEST(World, ObjectDestroyedWhileBeingCreatedGetsNoLaterHook) {
  Journal journal;
  TestWorld t;
  auto* object = t.world().CreateGameObject("Second");
  // The batch holds Awake back until EndBatch, which leaves time to set onAwake.
  t.world().BeginBatch();
  auto* recorder = object->AddComponent<Recorder>(journal, "s");
  recorder->onAwake = [&](Recorder& self) { t.world().Destroy(&self.gameObject()); };
  t.world().EndBatch();
  t.Step(3);
  t.world().Quit();
  // An object destroyed in its Awake was not enabled yet, so it gets neither OnEnable nor Start,
  // and no OnDisable or OnDestroy either. The three frames and the quit would show a late one.
  EXPECT_EQ(journal, (Journal{"s:Awake"}));
}

TEST(World, ChildrenAreDestroyedWithTheirParent) {
  Journal journal;
  TestWorld t;
  auto* parent = t.world().CreateGameObject("Parent");
  auto* child = t.world().CreateGameObject("Child", parent);
  child->AddComponent<Recorder>(journal, "c");
  engine::Ref<GameObject> childRef(child);
  // The child is not named here; its hooks and its dead Ref below come from the parent's
  // destruction alone.
  t.world().Destroy(parent);
  t.Step();
  EXPECT_FALSE(childRef.IsAlive());
  EXPECT_EQ(journal.back(), "c:OnDestroy");
}

TEST(World, DetachedChildrenBecomeRootsWhereTheyWereWithTheirOwnChildren) {
  TestWorld t;
  auto* parent = t.world().CreateGameObject("Parent");
  parent->transform().localPosition = {1, 2, 3};
  parent->transform().localScale = {2, 2, 2};
  auto* first = t.world().CreateGameObject("First", parent);
  first->transform().localPosition = {1, 0, 0};
  auto* second = t.world().CreateGameObject("Second", parent);
  auto* grandchild = t.world().CreateGameObject("Grandchild", second);
  parent->transform().DetachChildren();
  EXPECT_EQ(parent->transform().childCount(), 0u);
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_EQ(second->transform().parent(), nullptr);
  // The world position is kept: parent (1, 2, 3) plus scale 2 times local (1, 0, 0) gives (3, 2,
  // 3). The parent's scale moves into the child likewise, 1 * 2 = 2 on each axis.
  EXPECT_EQ(first->transform().position(), (engine::Vector3{3, 2, 3}));
  EXPECT_EQ(first->transform().localScale, (engine::Vector3{2, 2, 2}));
  // Detaching goes one level deep, so the grandchild still hangs under Second.
  EXPECT_EQ(grandchild->transform().parent(), &second->transform());
}

TEST(World, DestroyImmediateTakesTheSubtreeOutAtOnceAndItsMemoryAtTheEndOfTheFrame) {
  Journal journal;
  TestWorld t;
  auto* parent = t.world().CreateGameObject("Parent");
  auto* doomed = t.world().CreateGameObject("Doomed", parent);
  auto* child = t.world().CreateGameObject("Child", doomed);
  auto* self = doomed->AddComponent<Recorder>(journal, "d");
  child->AddComponent<Recorder>(journal, "c");
  t.world().CreateGameObject("Next")->AddComponent<Recorder>(journal, "n");
  engine::Ref<GameObject> doomedRef(doomed);
  t.Step();
  journal.clear();

  // Destroyed from its own Update: the hook that is running belongs to the subtree.
  self->onUpdate = [&](Recorder&) {
    // The callback being run is stored in the very component destroyed here, and it goes on to
    // push "destroyed". The component's memory therefore has to last until the frame ends,
    // although the object is already out of the hierarchy and out of Find.
    t.world().DestroyImmediate(doomed);
    EXPECT_EQ(parent->transform().childCount(), 0u);
    EXPECT_EQ(t.world().Find("Child"), nullptr);
    journal.push_back("destroyed");
  };
  t.Step();
  // OnDisable goes through the whole subtree, parent before child, before the first OnDestroy.
  // Both passes end before DestroyImmediate returns, hence "destroyed" after them. The hooks of
  // "n" show that the update loop survives losing entries while it runs.
  EXPECT_EQ(journal, (Journal{"d:Update", "d:OnDisable", "c:OnDisable", "d:OnDestroy", "c:OnDestroy", "destroyed",
                              "n:Update", "n:LateUpdate"}))
      << "no hook after the destroy, and the next component still updated";
  EXPECT_FALSE(doomedRef.IsAlive());

  // Outside a frame too, and an end-of-frame destroy asked for before gives no second OnDestroy.
  journal.clear();
  auto* other = t.world().CreateGameObject("Other", parent);
  other->AddComponent<Recorder>(journal, "o");
  // Asks for both kinds of destroy on one object. The immediate one runs the hooks, and the
  // pending one must find nothing left to do at the end of the next frame.
  t.world().Destroy(other);
  t.world().DestroyImmediate(other);
  EXPECT_EQ(journal, (Journal{"o:Awake", "o:OnEnable", "o:OnDisable", "o:OnDestroy"}));
  t.Step();
  // Four entries come from "o" and two from the frame, n:Update and n:LateUpdate.
  EXPECT_EQ(journal.size(), 4u + 2u) << "only the next component's hooks";
}

TEST(World, BatchSetsDesignerValuesBeforeAwake) {
  Journal journal;
  TestWorld t;
  auto* object = t.world().CreateGameObject("Template");
  t.world().BeginBatch();
  auto* first = object->AddComponent<Recorder>(journal, "first");
  first->onAwake = [&](Recorder& self) {
    // Greeter is added after this component, so it can be seen here only if Awake waits until the
    // batch is complete.
    journal.push_back(self.gameObject().GetComponent<Greeter>() ? "sees greeter" : "no greeter");
  };
  object->AddComponent<Greeter>();
  EXPECT_TRUE(journal.empty());
  t.world().EndBatch();
  // Hooks stay paired per component: EndBatch runs Awake with its callback, then OnEnable.
  EXPECT_EQ(journal, (Journal{"first:Awake", "sees greeter", "first:OnEnable"}));
}

TEST(World, InactiveObjectsWakeWhenFirstActivated) {
  Journal journal;
  TestWorld t;
  auto* parent = t.world().CreateGameObject("Parent");
  // The child is active itself but has an inactive parent, which is enough to hold back its Awake
  // and to hide it from Find.
  parent->SetActive(false);
  auto* child = t.world().CreateGameObject("Child", parent);
  child->AddComponent<Recorder>(journal, "c");
  t.Step();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(t.world().Find("Child"), nullptr);
  // Activation runs the delayed Awake and the OnEnable at once, without waiting for a frame.
  // Deactivation below likewise calls OnDisable before it returns.
  parent->SetActive(true);
  EXPECT_EQ(journal, (Journal{"c:Awake", "c:OnEnable"}));
  t.Step();
  parent->SetActive(false);
  EXPECT_EQ(journal.back(), "c:OnDisable");
  journal.clear();
  t.Step();
  EXPECT_TRUE(journal.empty());
}

TEST(World, DisabledComponentGetsNoUpdateAndStartsWhenEnabled) {
  Journal journal;
  TestWorld t;
  auto* object = t.world().CreateGameObject("A");
  auto* recorder = object->AddComponent<Recorder>(journal, "a");
  // Disabling right after creation comes before the first frame, so Start is still owed. It is
  // paid in the first frame after enabling, and Awake is not repeated.
  recorder->enabled(false);
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:OnDisable"}));
  journal.clear();
  t.Step();
  EXPECT_TRUE(journal.empty());
  recorder->enabled(true);
  t.Step();
  EXPECT_EQ(journal, (Journal{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST(World, FindsByNameTypeAndInterface) {
  TestWorld t;
  auto* a = t.world().CreateGameObject("Alpha");
  auto* greeterObject = t.world().CreateGameObject("Beta");
  auto* greeter = greeterObject->AddComponent<Greeter>();
  EXPECT_EQ(t.world().Find("Alpha"), a);
  EXPECT_EQ(t.world().Find("Gamma"), nullptr);
  EXPECT_EQ(t.world().FindObjectOfType<Greeter>(), greeter);
  // Matches by a base class that is no Component, so the result is an IGreeter pointer to the same
  // Greeter.
  auto* asInterface = t.world().FindObjectOfType<IGreeter>();
  ASSERT_NE(asInterface, nullptr);
  EXPECT_EQ(asInterface->Greet(), "hello");
  greeterObject->SetActive(false);
  EXPECT_EQ(t.world().FindObjectOfType<IGreeter>(), nullptr);
  // The argument true includes inactive objects, which the call above leaves out.
  EXPECT_EQ(t.world().FindObjectOfType<IGreeter>(true), greeter);
}

TEST(World, FindsActiveObjectsByTag) {
  TestWorld t;
  auto* first = t.world().CreateGameObject("First");
  auto* second = t.world().CreateGameObject("Second");
  auto* hidden = t.world().CreateGameObject("Hidden");
  for (auto* object : {first, second, hidden}) object->tag("Coin");
  hidden->SetActive(false);
  EXPECT_EQ(t.world().CreateGameObject("Plain")->tag(), "Untagged");
  EXPECT_EQ(t.world().FindWithTag("Coin"), first);
  // Matches come in order of creation, and the inactive object is left out although it has the
  // tag.
  EXPECT_EQ(t.world().FindGameObjectsWithTag("Coin"), (std::vector<GameObject*>{first, second}));
  // Tags are compared whole: "Coin" does not match a search for "CoinUI".
  EXPECT_EQ(t.world().FindWithTag("CoinUI"), nullptr);
}

TEST(World, ActionQueuedInFrameNRunsInFrameNPlusOne) {
  Journal journal;
  TestWorld t;
  std::vector<std::uint64_t> ranIn;
  auto* object = t.world().CreateGameObject("A");
  auto* recorder = object->AddComponent<Recorder>(journal, "a");
  t.Step();
  std::uint64_t queuedIn = 0;
  recorder->onUpdate = [&](Recorder&) {
    // Zero can stand for "nothing queued yet" because a frame has already run, so frameCount is
    // above zero here. The guard keeps later frames from posting again.
    if (queuedIn == 0) {
      queuedIn = t.world().time().frameCount;
      t.world().Post([&] { ranIn.push_back(t.world().time().frameCount); });
    }
  };
  // This is frame N: the action is queued in its Update, after the posted actions of the frame
  // have run. The next Step is frame N + 1 and runs it.
  t.Step();
  EXPECT_TRUE(ranIn.empty());
  t.Step();
  ASSERT_EQ(ranIn.size(), 1u);
  EXPECT_EQ(ranIn[0], queuedIn + 1);
}

TEST(World, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  Journal journal;
  TestWorld t;
  auto* bad = t.world().CreateGameObject("Bad")->AddComponent<Recorder>(journal, "bad");
  bad->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  t.world().CreateGameObject("Good")->AddComponent<Recorder>(journal, "good");
  t.Step();
  // The exception is caught around the single hook and logged with the hook's name and its what()
  // text. "Good" was created later and still gets its Update in the same frame.
  EXPECT_TRUE(t.log().Contains("Update failed: boom"));
  EXPECT_NE(std::find(journal.begin(), journal.end(), "good:Update"), journal.end());
}

TEST(World, InjectableComponentsAreInjectedBeforeAwake) {
  struct Settings {
    int value = 7;
  };
  struct Consumer : Component, engine::IInjectable {
    std::shared_ptr<Settings> settings;
    int seenInAwake = 0;
    void Inject(engine::Container& c) override { settings = c.Resolve<Settings>(); }
    // The value -1 would mean that Awake ran before Inject had set the settings.
    void Awake() override { seenInAwake = settings ? settings->value : -1; }
  };
  TestWorld t;
  // Must be bound before the component is added, because Inject resolves it while AddComponent is
  // still running.
  t.container().BindInstance(std::make_shared<Settings>());
  auto* consumer = t.world().CreateGameObject("C")->AddComponent<Consumer>();
  EXPECT_EQ(consumer->seenInAwake, 7);
}

// --- scenes ---

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The builder runs anew for each load of its scene, so a scene loaded twice gets fresh
    // objects. Both builders write to the fixture's one journal, told apart by tag.
    t.world().RegisterScene(0, "Menu", [this](engine::World& w, const engine::Scene&) {
      w.CreateGameObject("MenuObject")->AddComponent<Recorder>(journal, "menu");
    });
    t.world().RegisterScene(1, "Level", [this](engine::World& w, const engine::Scene&) {
      w.CreateGameObject("LevelObject")->AddComponent<Recorder>(journal, "level");
    });
    // Notes the scenes in the order their loads complete, not the order they were asked for.
    t.world().sceneLoaded().Subscribe([this](engine::Scene s, engine::LoadSceneMode) { loaded.push_back(s.name); });
  }
  // Declared before t, so it is still there while the world and the recorders that refer to it are
  // destroyed.
  Journal journal;
  TestWorld t;
  std::vector<std::string> loaded;
};

TEST_F(ScenesTest, SingleLoadReplacesTheSceneAfterTheCurrentFrame) {
  // Outside a frame a load is carried out at once, so its objects can be found on the next line.
  // The same call from a hook waits for the end of the frame.
  t.world().LoadScene(0);
  ASSERT_NE(t.world().Find("MenuObject"), nullptr);
  auto* kept = t.world().CreateGameObject("Kept");
  t.world().DontDestroyOnLoad(kept);
  auto* menu = t.world().Find("MenuObject")->GetComponent<Recorder>();
  menu->onUpdate = [&](Recorder&) {
    engine::SceneManager::LoadScene(1);
    menu->onUpdate = nullptr;
    EXPECT_NE(t.world().Find("MenuObject"), nullptr);
  };
  t.Step();
  EXPECT_EQ(t.world().Find("MenuObject"), nullptr);
  EXPECT_NE(t.world().Find("LevelObject"), nullptr);
  // DontDestroyOnLoad carries the object itself over, hence the same pointer and not a new object
  // of that name.
  EXPECT_EQ(t.world().Find("Kept"), kept);
  EXPECT_EQ(t.world().GetActiveScene().buildIndex, 1);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Level"}));
  EXPECT_NE(std::find(journal.begin(), journal.end(), "menu:OnDestroy"), journal.end());
}

// A handler of an input that loads a scene and destroys an object goes on with its own object alive: both
// take effect at the end of the frame.
TEST_F(ScenesTest, ALoadAndADestroyAskedForByAnInputTakeEffectAtTheEndOfItsFrame) {
  t.world().LoadScene(0);
  auto* menu = t.world().Find("MenuObject")->GetComponent<Recorder>();
  engine::Ref<Recorder> self(menu);
  auto* other = t.world().CreateGameObject("Other");
  bool aliveAfterwards = false;
  t.world().QueueInput([&] {
    engine::SceneManager::LoadScene(1);
    engine::Destroy(other);
    // Has to be taken inside the input, since after the Step both effects are done. Other is
    // already hidden from Find although its destruction is still pending, while the old scene's
    // object can still be found and the new scene does not exist yet.
    aliveAfterwards = self && t.world().Find("MenuObject") != nullptr && t.world().Find("Other") == nullptr &&
                      t.world().Find("LevelObject") == nullptr;
  });
  t.Step();
  EXPECT_TRUE(aliveAfterwards);
  EXPECT_FALSE(self);
  EXPECT_NE(t.world().Find("LevelObject"), nullptr);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Level"}));
}

// A load asked for while a scene is being made (by its builder or its objects' first hooks) waits until
// that one is made, outside a frame as at a frame's end.
TEST_F(ScenesTest, ALoadAskedForWhileASceneIsMadeComesAfterIt) {
  t.world().RegisterScene(2, "Redirect", [this](engine::World& w, const engine::Scene&) {
    w.CreateGameObject("RedirectObject")->AddComponent<Recorder>(journal, "redirect");
    // Asked for in the middle of the builder. Carried out here, it would replace the scene that is
    // still being built; instead the builder goes on and makes its second object.
    engine::SceneManager::LoadScene(1);
    w.CreateGameObject("MadeAfterTheLoadWasAsked");
  });
  t.world().LoadScene(2);
  EXPECT_NE(t.world().Find("MadeAfterTheLoadWasAsked"), nullptr);
  // The load from outside a frame returns with Redirect complete and the load of Level still
  // pending. The next Step carries that out at its end.
  EXPECT_EQ(loaded, (std::vector<std::string>{"Redirect"}));
  t.Step();
  EXPECT_EQ(loaded, (std::vector<std::string>{"Redirect", "Level"}));
  EXPECT_EQ(t.world().Find("RedirectObject"), nullptr);

  // Now the first load itself happens at a frame's end, and the one its builder asks for follows
  // in the same Step, which adds two names to the list.
  t.world().QueueInput([] { engine::SceneManager::LoadScene(2); });
  t.Step();
  EXPECT_EQ(loaded, (std::vector<std::string>{"Redirect", "Level", "Redirect", "Level"}))
      << "at a frame's end the load it asks for follows at once";
  EXPECT_NE(t.world().Find("LevelObject"), nullptr);
}

TEST_F(ScenesTest, RoutinesOfKeptObjectsRunOnAfterASingleLoad) {
  struct Ticker : Component {
    int ticks = 0;
    engine::Routine Tick() {
      while (true) {
        ++ticks;
        co_await engine::NextFrame{};
      }
    }
  };
  t.world().LoadScene(0);
  auto* kept = t.world().CreateGameObject("Kept");
  t.world().DontDestroyOnLoad(kept);
  auto* ticker = kept->AddComponent<Ticker>();
  ticker->StartCoroutine(ticker->Tick());
  auto* menu = t.world().Find("MenuObject")->AddComponent<Ticker>();
  menu->StartCoroutine(menu->Tick());
  t.world().LoadScene(1);
  t.Step(3);
  // StartCoroutine runs the routine up to its first co_await, which counts 1, and the three frames
  // bring it to 4.
  EXPECT_EQ(ticker->ticks, 4);
  // The menu's routine ended with its object when scene 1 replaced scene 0, so the kept one is
  // left.
  EXPECT_EQ(t.world().RunningRoutineCount(), 1u);
}

TEST_F(ScenesTest, AdditiveLoadKeepsTheActiveScene) {
  t.world().LoadScene(0);
  t.world().LoadScene(1, engine::LoadSceneMode::Additive);
  EXPECT_NE(t.world().Find("MenuObject"), nullptr);
  EXPECT_NE(t.world().Find("LevelObject"), nullptr);
  EXPECT_EQ(t.world().GetActiveScene().name, "Menu");
  EXPECT_EQ(t.world().LoadedScenes().size(), 2u);
}

TEST_F(ScenesTest, AsyncAdditiveLoadAndUnloadTakeEffectAtTheEndOfAFrame) {
  t.world().LoadScene(0);
  // Unlike LoadScene, the asynchronous form waits for a frame's end even when called outside a
  // frame.
  auto load = t.world().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(t.world().Find("LevelObject"), nullptr);
  t.Step();
  EXPECT_TRUE(load->isDone());
  ASSERT_NE(t.world().Find("LevelObject"), nullptr);
  EXPECT_EQ(t.world().GetActiveScene().name, "Menu");
  // LoadedScenes lists the scenes in load order, so index 1 is Level. An additive load does not
  // make its scene active; that takes this call.
  ASSERT_TRUE(t.world().SetActiveScene(t.world().LoadedScenes()[1]));
  EXPECT_EQ(t.world().GetActiveScene().name, "Level");

  // The argument is the build index, 1 for Level, and not a position in LoadedScenes.
  auto unload = t.world().UnloadSceneAsync(1);
  ASSERT_NE(unload, nullptr);
  EXPECT_NE(t.world().Find("LevelObject"), nullptr);
  t.Step();
  EXPECT_TRUE(unload->isDone());
  EXPECT_EQ(t.world().Find("LevelObject"), nullptr);
  EXPECT_NE(t.world().Find("MenuObject"), nullptr);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "level:OnDestroy"), journal.end());
  // Level was the active scene, so its unloading hands that role to the scene that remains.
  EXPECT_EQ(t.world().GetActiveScene().name, "Menu");
}

TEST_F(ScenesTest, UnloadingASceneThatIsNotLoadedOrTheOnlyOneIsRefused) {
  t.world().LoadScene(0);
  // A refusal shows as a null operation and a log entry, so a caller must check the result before
  // using it.
  EXPECT_EQ(t.world().UnloadSceneAsync(1), nullptr);
  EXPECT_TRUE(t.log().Contains("Scene with build index 1 cannot be unloaded: it is not loaded"));
  EXPECT_EQ(t.world().UnloadSceneAsync(0), nullptr);
  EXPECT_TRUE(t.log().Contains("Scene Menu cannot be unloaded: it is the only loaded scene"));
  t.Step();
  EXPECT_NE(t.world().Find("MenuObject"), nullptr);
}

TEST_F(ScenesTest, UnknownBuildIndexIsAnError) {
  t.world().LoadScene(7);
  EXPECT_TRUE(t.log().Contains("build index 7"));
  EXPECT_EQ(t.world().sceneCountInBuildSettings(), 2);
}

// --- time ---

TEST(Time, ScaledAndUnscaledTimeFollowTheTimeScale) {
  // The argument is the length of one frame in seconds, by which Step moves the clock.
  TestWorld t(0.5);
  t.Step();
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.5f);
  EXPECT_FLOAT_EQ(engine::Time::time(), 0.5f);
  engine::Time::timeScale(0.5f);
  t.Step();
  // A frame of 0.5 s at scale 0.5 counts as 0.25 s, so time goes from 0.5 to 0.75, while the
  // unscaled delta stays 0.5.
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.25f);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.5f);
  EXPECT_FLOAT_EQ(engine::Time::time(), 0.75f);
  engine::Time::timeScale(0);
  t.Step();
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(engine::Time::time(), 0.75f);
  // Scale 0 stops the scaled time at 0.75, but the unscaled time has grown by 0.5 in each of three
  // frames, to 1.5, and the frame count goes on too.
  EXPECT_FLOAT_EQ(engine::Time::unscaledTime(), 1.5f);
  EXPECT_EQ(engine::Time::frameCount(), 3u);
}

TEST(Time, ClockDrivesWallTime) {
  TestWorld t(1.0);
  auto before = engine::Clock::UtcNowUnixMilliseconds();
  t.Step(2);
  // Two frames of 1 s give exactly 2000 ms. An exact comparison works because the wall time moves
  // with Step and not with the real clock.
  EXPECT_EQ(engine::Clock::UtcNowUnixMilliseconds() - before, 2000);
}

}  // namespace

namespace {

TEST(Input, AKeyPressedBeforeAFrameIsDownDuringThatFrameOnly) {
  struct KeyReader : Component {
    std::vector<std::string> seen;
    void Update() override {
      std::string frame;
      for (auto key : {engine::KeyCode::C, engine::KeyCode::D}) {
        // Gathers the names in the order of the list above, so both keys in one frame read "CD". A
        // frame without a key adds an empty string, which keeps one entry per frame.
        if (engine::Input::GetKeyDown(key)) frame += engine::EnumName(key);
      }
      seen.push_back(frame);
    }
  };
  TestWorld t;
  auto* reader = t.world().CreateGameObject("Keys")->AddComponent<KeyReader>();
  t.Step();
  t.world().PressKey(engine::KeyCode::C);
  t.world().PressKey(engine::KeyCode::D);
  t.Step();
  t.Step();
  t.world().PressKey(engine::KeyCode::D);
  t.Step();
  EXPECT_EQ(reader->seen, (std::vector<std::string>{"", "CD", "", "D"}));
  EXPECT_FALSE(t.world().KeyDown(engine::KeyCode::D)) << "a press ends with its frame";
}

// Input is part of the frame: after the queued actions and the Start hooks, before the Update hooks, in
// the order it was queued; what an input makes starts before the Update hooks of that frame, what an
// input queues waits for the next frame, and a key pressed by an input reads as down in the frame that
// delivers it.
TEST(Input, QueuedInputIsDeliveredInTheNextFramesInputPhase) {
  Journal journal;
  TestWorld t;
  struct KeyNoter : Component {
    // Set after AddComponent has returned, when Awake is already over, so it may be used from
    // Update on.
    Journal* journal = nullptr;
    void Update() override {
      if (engine::Input::GetKeyDown(engine::KeyCode::K)) journal->push_back("K down");
    }
  };
  t.world().CreateGameObject("A")->AddComponent<Recorder>(journal, "a");
  t.world().CreateGameObject("Keys")->AddComponent<KeyNoter>()->journal = &journal;
  t.world().Post([&] { journal.push_back("posted"); });
  t.world().QueueInput([&] {
    journal.push_back("input 1");
    t.world().PressKey(engine::KeyCode::K);
    t.world().QueueInput([&] { journal.push_back("input queued by input"); });
  });
  t.world().QueueInput([&] {
    journal.push_back("input 2");
    t.world().CreateGameObject("B")->AddComponent<Recorder>(journal, "b");
  });
  EXPECT_TRUE(t.world().HasQueuedInput());
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"})) << "nothing is delivered before the frame";
  t.Step();
  // "K down" stands between the updates of a and b because updates go in order of creation: A,
  // Keys, then B, which input 2 made. The input queued by input 1 is absent, as it belongs to the
  // next frame.
  EXPECT_EQ(journal,
            (Journal{"a:Awake", "a:OnEnable", "posted", "a:Start", "input 1", "input 2", "b:Awake", "b:OnEnable",
                     "b:Start", "a:Update", "K down", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
  journal.clear();
  t.Step();
  EXPECT_EQ(journal, (Journal{"input queued by input", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
  EXPECT_FALSE(t.world().HasQueuedInput());
  t.world().QueueInput([&] { journal.push_back("never"); });
  t.world().Quit();
  EXPECT_FALSE(t.world().HasQueuedInput()) << "a quit drops the input not yet delivered";
}

TEST(Input, KeyNamesAreSingleLettersInEitherCase) {
  EXPECT_EQ(engine::ParseKeyCode("c"), engine::KeyCode::C);
  EXPECT_EQ(engine::ParseKeyCode("Z"), engine::KeyCode::Z);
  EXPECT_EQ(engine::ParseKeyCode(""), std::nullopt);
  // A longer name is refused as a whole and not cut to its first letter.
  EXPECT_EQ(engine::ParseKeyCode("CD"), std::nullopt);
  EXPECT_EQ(engine::ParseKeyCode("1"), std::nullopt);
}

TEST(World, TheThreadThatMadeTheWorldIsItsMainThread) {
  EXPECT_FALSE(engine::World::IsMainThread()) << "no world yet";
  {
    testing_support::TestWorld tw;
    EXPECT_TRUE(engine::World::IsMainThread());
    // Starts as true, so the check below passes only if the worker really wrote false. The join
    // makes reading it here free of a race.
    bool onWorker = true;
    std::thread worker([&] { onWorker = engine::World::IsMainThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
  }
  // The world's end takes the role away again, even from the thread that made it.
  EXPECT_FALSE(engine::World::IsMainThread());
}

TEST(Profiler, GivesTheAllocatorsFiguresOrATestsOwn) {
  EXPECT_GE(engine::Profiler::GetTotalReservedMemoryLong(), 0);
  // The figures are allocated, reserved and unused, in that order, and they add up: 3145728 +
  // 1048576 = 4194304.
  engine::Profiler::SetSource([] { return engine::AllocatorFigures{3145728, 4194304, 1048576}; });
  EXPECT_EQ(engine::Profiler::GetTotalAllocatedMemoryLong(), 3145728);
  EXPECT_EQ(engine::Profiler::GetTotalReservedMemoryLong(), 4194304);
  EXPECT_EQ(engine::Profiler::GetTotalUnusedReservedMemoryLong(), 1048576);
  // The source is static and would otherwise go on giving these figures to tests run later in the
  // same process.
  engine::Profiler::SetSource(nullptr);
}

TEST(Device, TheGraphicsMemorySizeIsADeviceFact) {
  // Device facts are shared by the whole process, so those in force are kept here and set again at
  // the end.
  auto saved = engine::Device::Get();
  ASSERT_TRUE(engine::Device::LoadFromAsset().ok());
  EXPECT_EQ(engine::SystemInfo::graphicsMemorySize(), 1024) << "from the settings asset";
  engine::Device::Update([](engine::DeviceFacts& facts) { facts.graphicsMemorySize = 2048; });
  EXPECT_EQ(engine::SystemInfo::graphicsMemorySize(), 2048);
  engine::Device::Set(saved);
}

}  // namespace
