/*
 * The tests point the resource root at a fixture folder and load settings, pictures and templates
 * by paths relative to it, without file extensions. Successful loads are cached by path, while
 * failures come back as errors whose text is checked. The root is shared by all callers, so the
 * fixture saves it before each test and restores it afterwards. Template and device tests also
 * create a test world, whose log or engine state they inspect.
 */
#include "engine/resources.h"

#include "engine/device.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

struct SampleSettings {
  std::string title;
  float volume = 0;
  std::vector<int> levels;
  // Pairs each JSON key with the member it fills, which is how the loader can read this type
  // without knowing it.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("title", &SampleSettings::title), Field("volume", &SampleSettings::volume),
                           Field("levels", &SampleSettings::levels));
  }
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = engine::Resources::Root();
    engine::Resources::SetRoot(std::string(COURT_TEST_FIXTURES) + "/assets");
  }
  void TearDown() override { engine::Resources::SetRoot(previous); }
  std::filesystem::path previous;
};

TEST_F(ResourcesTest, SettingsAssetLoadsOnceByPath) {
  auto first = engine::Resources::Load<SampleSettings>("Tests/Sample");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ((*first)->title, "Sample settings");
  EXPECT_FLOAT_EQ((*first)->volume, 0.75f);
  EXPECT_EQ((*first)->levels, (std::vector<int>{3, 1, 2}));
  auto second = engine::Resources::Load<SampleSettings>("Tests/Sample");
  // Equal addresses show that the second load returned the cached object; equal contents alone
  // would also fit a second parse.
  EXPECT_EQ(first->get(), second->get());
}

TEST_F(ResourcesTest, MissingBrokenAndEscapingPathsAreErrors) {
  EXPECT_NE(engine::Resources::LoadJson("Tests/Nothing").error().find("resource not found"), std::string::npos);
  EXPECT_NE(engine::Resources::LoadJson("Tests/Broken").error().find("malformed JSON"), std::string::npos);
  // A path that leaves the root or is absolute is refused as invalid, which is a different error
  // from a valid path with no file behind it.
  EXPECT_NE(engine::Resources::LoadJson("../CMakeLists").error().find("invalid resource path"), std::string::npos);
  EXPECT_NE(engine::Resources::LoadJson("/etc/passwd").error().find("invalid resource path"), std::string::npos);
  EXPECT_FALSE(engine::Resources::Exists("Tests/../../x"));
  EXPECT_TRUE(engine::Resources::Exists("Tests/Sample"));
}

TEST_F(ResourcesTest, APictureLoadsOnceByPathAsASpriteOfItsSize) {
  auto frame = engine::Resources::LoadSprite("Tests/Frame");
  ASSERT_TRUE(frame.ok()) << frame.error();
  ASSERT_NE((*frame)->texture, nullptr);
  EXPECT_EQ((*frame)->texture->width, 3);
  EXPECT_EQ((*frame)->texture->height, 5);
  EXPECT_EQ((*frame)->texture->name, "Tests/Frame");
  EXPECT_EQ(engine::Resources::LoadSprite("Tests/Frame")->get(), frame->get());

  EXPECT_NE(engine::Resources::LoadSprite("Tests/Nothing").error().find("resource not found"), std::string::npos);
  EXPECT_NE(engine::Resources::LoadSprite("Tests/Sample").error().find("resource not found"), std::string::npos)
      << "a settings asset is no picture";
  EXPECT_NE(engine::Resources::LoadSprite("../x").error().find("invalid resource path"), std::string::npos);
}

TEST_F(ResourcesTest, AFolderListsItsAssetsInNameOrder) {
  // The picture Tests/Frame can be loaded as a sprite but is not in this list, so the listing
  // covers settings assets.
  EXPECT_EQ(engine::Resources::PathsIn("Tests"),
            (std::vector<std::string>{"Tests/Broken", "Tests/Device", "Tests/Sample"}));
  EXPECT_TRUE(engine::Resources::PathsIn("Tests/Nothing").empty());
  EXPECT_TRUE(engine::Resources::PathsIn("../assets").empty());
}

TEST_F(ResourcesTest, TemplatesBuildTheirObjectsBeforeAwake) {
  struct Widget : engine::Component {
    int designed = 0;
    int seenInAwake = -1;
    void Awake() override { seenInAwake = designed; }
  };
  testing_support::TestWorld t;
  engine::Resources::RegisterTemplate("Tests/Widget", [](engine::World& w, engine::GameObject* parent) {
    auto* root = w.CreateGameObject("Widget", parent);
    // AddComponent comes before the assignment, yet Awake must see 5. That works if Awake waits
    // until the template function has returned; run inside AddComponent, it would record 0.
    root->AddComponent<Widget>()->designed = 5;
    return root;
  });
  auto* made = engine::Resources::Instantiate("Tests/Widget");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetComponent<Widget>()->seenInAwake, 5);
  EXPECT_EQ(engine::Resources::Instantiate("Tests/NoSuchTemplate"), nullptr);
  EXPECT_TRUE(t.log().Contains("Template not found: Tests/NoSuchTemplate"));
  // Registering a null function removes the template, so this test's entry does not stay in the
  // registry for later tests.
  engine::Resources::RegisterTemplate("Tests/Widget", nullptr);
  EXPECT_FALSE(engine::Resources::HasTemplate("Tests/Widget"));
}

TEST_F(ResourcesTest, DeviceFactsComeFromTheSettingsAsset) {
  testing_support::TestWorld t;
  ASSERT_TRUE(engine::Device::LoadFromAsset("Tests/Device").ok());
  EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(engine::SystemInfo::deviceModel(), "iPhone14,2");
  EXPECT_EQ(engine::Application::internetReachability(), engine::NetworkReachability::NotReachable);
  EXPECT_EQ(engine::QualitySettings::count(), 2);
  engine::QualitySettings::SetQualityLevel(9);
  // The asset defines two levels, so valid indexes are 0 and 1, and a request for 9 is clamped to
  // 1.
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  engine::Device::Update([](engine::DeviceFacts& f) { f.deviceModel = "Override"; });
  EXPECT_EQ(engine::SystemInfo::deviceModel(), "Override");
}

}  // namespace
