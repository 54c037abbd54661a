/*
 * Checks how a module gets its settings, from the choice of a context to the object the hub hands
 * over. The selector picks a context name for a module from its lists, with the factory's tables
 * telling which names are valid and which fit the device. An installer then binds its settings in
 * the container if it serves the picked context. The selector must therefore exist before bindings
 * are installed, and the installers must have run before the hub is created. The selector instance
 * and the installed flags are shared state outside the container.
 */
#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/resources.h"
#include "sdk/core/context_selector.h"
#include "sdk/core/initialization_steps.h"
#include "sdk/core/module_factory.h"
#include "sdk/core/plix_game_installer.h"
#include "tests/sdk/core/plix_fixture.h"

namespace plix_test {
namespace {

using Options = std::vector<ModuleContextOption>;

// The options are filled in before the batch ends, so the selector doesn't come to life with empty
// lists. The instance can be used right after the return, without stepping a frame.
ContextSelector* CreateSelector(engine::World& world, ContextSelectorData options,
                                const std::string& name = "Selector") {
  world.BeginBatch();
  auto* selector = world.CreateGameObject(name)->AddComponent<ContextSelector>();
  selector->options = std::move(options);
  world.EndBatch();
  return selector;
}

// The three lists in the options are, in order, the defaults, the possible entries and the debug
// entries. A later list overrides an earlier one, provided its entry passes that list's check.
TEST(ContextSelection, PicksDefaultThenPossibleThenDebugEntries) {
  struct Case {
    const char* what;
    engine::RuntimePlatform platform;
    ContextSelectorData options;
    std::string module;
    std::string context;
  };
  const auto android = engine::RuntimePlatform::Android;
  const auto iphone = engine::RuntimePlatform::IPhonePlayer;
  // The checks differ by list. Possible entries must fit the device, while defaults and debug
  // entries need only be valid for their module. So on Android a debug entry "IOS" wins for the
  // consent module although both other lists say "Android", and two valid defaults, "IOSDefault"
  // then "IOS_X", give "IOS_X". An entry that fails its check leaves the earlier choice standing.
  const Case cases[] = {
      {"a debug entry naming an unknown context is skipped",
       android,
       {{{"game-event-module", "Base"}}, {}, {{"game-event-module", "Nowhere"}}},
       "game-event-module",
       "Base"},
      {"a possible entry for another platform is not taken",
       android,
       {{}, {{"advertisement-module", "IOS"}, {"advertisement-module", "Android"}}, {}},
       "advertisement-module",
       "Android"},
      {"the possible entry for this platform is taken",
       iphone,
       {{}, {{"consent-module", "Android"}, {"consent-module", "IOS"}}, {}},
       "consent-module",
       "IOS"},
      {"a device-specific UI context is never current",
       android,
       {{}, {{"ui-module", "Galaxy_S10"}, {"ui-module", "AndroidDefault"}}, {}},
       "ui-module",
       "AndroidDefault"},
      {"the UI's Android default is current on an iPhone too",
       iphone,
       {{}, {{"ui-module", "AndroidDefault"}}, {}},
       "ui-module",
       "AndroidDefault"},
      {"a possible entry beats a default",
       android,
       {{{"advertisement-module", "IOS"}}, {{"advertisement-module", "Android"}}, {}},
       "advertisement-module",
       "Android"},
      {"a valid debug entry beats everything, even off its platform",
       android,
       {{{"consent-module", "Android"}}, {{"consent-module", "Android"}}, {{"consent-module", "IOS"}}},
       "consent-module",
       "IOS"},
      {"the last matching entry of a list wins",
       android,
       {{{"ui-module", "IOSDefault"}, {"ui-module", "IOS_X"}}, {}, {}},
       "ui-module",
       "IOS_X"},
      {"an unknown module key is ignored", android, {{{"teleport-module", "Base"}}, {}, {}}, "teleport-module", ""},
      {"a module without an entry gets the empty text", android, {{{"data-module", "Base"}}, {}, {}}, "ml-module", ""},
      {"a default must be valid for its module", android, {{{"data-module", "Android"}}, {}, {}}, "data-module", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so that the selector of the case before is gone and can't keep
    // the new one from becoming the instance.
    testing_support::TestWorld tw;
    // Set before the selector exists, so the choice is made for this case's platform.
    engine::Device::Update([&c](engine::DeviceFacts& f) { f.platform = c.platform; });
    auto* selector = CreateSelector(tw.world(), c.options);
    ASSERT_EQ(ContextSelector::Instance(), selector);
    EXPECT_EQ(selector->GetContextForModule(c.module), c.context);
  }
  // The last world has been destroyed by now, and the instance must not be left pointing at its
  // selector.
  EXPECT_EQ(ContextSelector::Instance(), nullptr);
}

TEST(ContextSelection, TheFirstSelectorStaysAndALaterOneRemovesItself) {
  testing_support::TestWorld tw;
  auto* first = CreateSelector(tw.world(), {{{"data-module", "Base"}}, {}, {}}, "First");
  CreateSelector(tw.world(), {{}, {}, {}}, "Second");
  // The later selector is removed together with its object, which is looked for only after a
  // frame. Its empty lists would give "" for the data module, so the answer "Base" shows that the
  // first one's choice stands.
  tw.Step();
  EXPECT_EQ(ContextSelector::Instance(), first);
  EXPECT_EQ(tw.world().Find("Second"), nullptr);
  EXPECT_EQ(first->GetContextForModule("data-module"), "Base");
}

TEST(ModuleContexts, KnowEachModulesContextsAndWhichFitsTheDevice) {
  struct Case {
    const char* module;
    const char* context;
    bool valid;
    bool current;
  };
  testing_support::TestWorld tw;
  // Valid means that the module has such a context; current means that it also fits the device,
  // here an Android one. "IOS" for advertisements is thus valid but not current. Keys must match
  // in case, so "Data-Module" is unknown.
  for (auto c : {Case{"ml-module", "Base", true, true}, Case{"game-economics-module", "Base", true, true},
                 Case{"advertisement-module", "Android", true, true}, Case{"advertisement-module", "IOS", true, false},
                 Case{"advertisement-module", "Base", false, false}, Case{"ui-module", "Galaxy_S10", true, false},
                 Case{"ui-module", "IOS_X", true, false}, Case{"consent-module", "Android", true, true},
                 Case{"", "Base", false, false}, Case{"data-module", "", false, false},
                 Case{"Data-Module", "Base", false, false}}) {
    SCOPED_TRACE(std::string(c.module) + " " + c.context);
    EXPECT_EQ(ModuleFactory::IsValidContext(c.module, c.context), c.valid);
    EXPECT_EQ(ModuleFactory::IsCurrentContext(c.module, c.context), c.current);
  }
}

// Adds nothing to its two bases. A concrete class is needed because an installer binds the object
// both under its own class and under the interface.
class TestGameEventSettings : public ModuleSettings, public IGameEventSettings {};
class TestConsentSettings : public ModuleSettings, public IConsentSettings {};

// The installed flags belong to the installer classes and outlive a single test, so they are
// cleared before and after each one. A test that installs through another installer class would
// have to have its flag cleared here as well.
class InstallerTest : public PlixTest {
 protected:
  InstallerTest() {
    GameEventSettingsInstaller::InstalledFlag() = false;
    ConsentSettingsInstaller::InstalledFlag() = false;
  }
  ~InstallerTest() override {
    GameEventSettingsInstaller::InstalledFlag() = false;
    ConsentSettingsInstaller::InstalledFlag() = false;
  }
};

TEST_F(InstallerTest, BindsItsSettingsAsTheirClassAndInterfacesOnlyForAContextItServes) {
  // Selects "Android" for consent, while a new consent installer serves only "IOS". That mismatch
  // is what makes its first install bind nothing.
  CreateSelector(tw.world(), {{{"game-event-module", "Base"}}, {{"consent-module", "Android"}}, {}});
  auto events = std::make_shared<TestGameEventSettings>();
  GameEventSettingsInstaller eventsInstaller;
  eventsInstaller.SetSettings<TestGameEventSettings, IGameEventSettings>(events);
  auto consent = std::make_shared<TestConsentSettings>();
  ConsentSettingsInstaller consentInstaller;
  consentInstaller.SetSettings<TestConsentSettings, IConsentSettings>(consent);
  EXPECT_EQ(consentInstaller.GetContextKeys(), std::vector<std::string>{"IOS"})
      << "a new consent installer serves iPhones";

  auto& container = tw.container();
  eventsInstaller.InstallBindings(container);
  consentInstaller.InstallBindings(container);
  EXPECT_EQ(container.Resolve<IGameEventSettings>(), events);
  EXPECT_EQ(container.Resolve<TestGameEventSettings>(), events);
  EXPECT_FALSE(container.HasBinding<IConsentSettings>());
  // A refused install leaves the flag down, so the flag tells that settings were bound and not
  // merely that the installer ran.
  EXPECT_FALSE(ConsentSettingsInstaller::InstalledFlag());

  // Only the served contexts change; the settings object and the selection stay as they were. The
  // second install then succeeds, which shows that the context alone had stopped the first.
  consentInstaller.ContextKeys({"Android"});
  consentInstaller.InstallBindings(container);
  EXPECT_EQ(container.Resolve<IConsentSettings>(), consent);
  EXPECT_TRUE(ConsentSettingsInstaller::InstalledFlag());
}

TEST_F(InstallerTest, TheLastInstallerOfAModuleToRunReplacesTheEarlierBinding) {
  CreateSelector(tw.world(), {{{"game-event-module", "Base"}}, {}, {}});
  auto first = std::make_shared<TestGameEventSettings>();
  auto second = std::make_shared<TestGameEventSettings>();
  GameEventSettingsInstaller a;
  GameEventSettingsInstaller b;
  a.SetSettings<TestGameEventSettings, IGameEventSettings>(first);
  b.SetSettings<TestGameEventSettings, IGameEventSettings>(second);
  a.InstallBindings(tw.container());
  // The second install must replace both bindings, the class and the interface. If just one were
  // replaced, the two lookups below would give different objects.
  b.InstallBindings(tw.container());
  EXPECT_EQ(tw.container().Resolve<IGameEventSettings>(), second);
  EXPECT_EQ(tw.container().Resolve<TestGameEventSettings>(), second);
}

TEST_F(InstallerTest, WithoutASelectedContextOrSettingsNothingIsBound) {
  auto settings = std::make_shared<TestGameEventSettings>();
  GameEventSettingsInstaller installer;
  installer.SetSettings<TestGameEventSettings, IGameEventSettings>(settings);
  installer.InstallBindings(tw.container());
  EXPECT_FALSE(tw.container().HasBinding<IGameEventSettings>()) << "no selector";

  // With a selector in place and the context served by the installer, the lack of settings is the
  // only reason left for binding nothing.
  CreateSelector(tw.world(), {{{"game-event-module", "Base"}}, {}, {}});
  GameEventSettingsInstaller empty;
  empty.InstallBindings(tw.container());
  EXPECT_FALSE(tw.container().HasBinding<IGameEventSettings>()) << "no settings object";
}

TEST_F(InstallerTest, TheHubHandsAModuleTheSettingsItsInstallerBound) {
  CreateSelector(tw.world(), {{{"game-event-module", "Base"}}, {}, {}});
  auto settings = std::make_shared<TestGameEventSettings>();
  GameEventSettingsInstaller installer;
  installer.SetSettings<TestGameEventSettings, IGameEventSettings>(settings);
  installer.InstallBindings(tw.container());
  auto events = Bind<FakeGameEventManager, IGameEventManager>("game events");
  // Comes after the installer has run, so the settings are already in the container when the hub
  // passes them to its modules.
  CreateHub();
  tw.Step();
  EXPECT_EQ(events->settings, settings);
}

TEST_F(InstallerTest, TheShippedSelectionGivesEveryModuleAContextItsShippedInstallerServes) {
  // The template has to be registered before it can be instantiated by its path.
  ContextSelector::RegisterTemplate();
  ASSERT_TRUE(engine::Resources::Instantiate(ContextSelector::TemplatePath));
  auto* selector = ContextSelector::Instance();
  ASSERT_TRUE(selector);
  PlixInstallers installers;
  // Replaces the contexts the installers start with: consent goes from "IOS" to "Android", which
  // the shipped selection needs on this device.
  installers.LoadContextKeys();
  EXPECT_FALSE(tw.log().Contains("Settings installer for"));
  EXPECT_EQ(installers.consent.GetContextKeys(), std::vector<std::string>{"Android"});
  // Follows the whole chain for each installer: the selected context must fit the device and be
  // among those served. If it were not served, InstallBindings would quietly bind nothing and the
  // module would be left without settings.
  for (auto* installer : installers.SettingsInstallers()) {
    SCOPED_TRACE(installer->ModuleKey());
    auto context = selector->GetContextForModule(installer->ModuleKey());
    EXPECT_TRUE(ModuleFactory::IsCurrentContext(installer->ModuleKey(), context)) << context;
    auto served = installer->GetContextKeys();
    EXPECT_NE(std::find(served.begin(), served.end(), context), served.end());
  }
}

TEST_F(InstallerTest, AModulesSettingsNameItsStepInTheSdksGraph) {
  auto settings =
      engine::json::Deserialize<TestConsentSettings>(R"({"moduleInitializationStep":"ConsentInitializationStep"})");
  ASSERT_TRUE(settings.ok()) << settings.error();
  auto step = settings->ModuleInitializationStep();
  EXPECT_TRUE(std::dynamic_pointer_cast<ConsentInitializationStep>(step));
  // The name is looked up in the graph and yields the very same step object, not a new one of the
  // same kind, so the module and the graph share its state.
  EXPECT_EQ(step, SDKInitializationStepGraph::Find("ConsentInitializationStep"));

  // An unknown name gives null and a log line instead of an exception, so a caller has to be ready
  // for a module without a step.
  TestConsentSettings unnamed;
  unnamed._moduleInitializationStep = "NoSuchStep";
  EXPECT_EQ(unnamed.ModuleInitializationStep(), nullptr);
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] There is no start-up step named NoSuchStep."));
}

}  // namespace
}  // namespace plix_test
