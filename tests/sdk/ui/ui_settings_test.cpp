/*
 * Checks the UI settings, the global UI configuration and the device preview canvases directly,
 * without starting the UI module. The settings hand out their id lists as copies and change them
 * only through their methods. The configuration answers look-ups by key from lists the tests fill
 * by hand, and its answers must stay right when those lists are edited. The preview canvases take
 * a device's specs and apply its resolution and frame. Item and Ids turn ids into content items
 * and back, so that expected contents and order can be written as plain numbers.
 */
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/modules/ui/global_ui_configurations.h"
#include "sdk/modules/ui/ui_device_preview_canvases.h"
#include "sdk/modules/ui/ui_settings.h"
#include "tests/support/test_world.h"

namespace {

using plix::core::ContentItem;
using plix::core::MobileDeviceType;
using plix::modules::ui::GlobalUIConfigurations;
using plix::modules::ui::UIPanelType;
using plix::modules::ui::UISettings;

ContentItem Item(int id) {
  return plix::content::ContentItemUtility::CreateContentItem(id, "item " + std::to_string(id));
}

std::vector<int> Ids(const plix::core::ContentItemList& items) {
  std::vector<int> ids;
  for (const auto& item : items) ids.push_back(item->ItemID());
  return ids;
}

TEST(UISettings, TheShippedSettingsNameTheirGlobalConfiguration) {
  testing_support::TestWorld tw;
  // Cached resources outlive a single test, so they are dropped first and Load has to read the
  // shipped asset.
  engine::Resources::ClearCache();
  auto settings = UISettings::Load();
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_EQ((*settings)->GetMobileDeviceType(), MobileDeviceType::galaxy_s9_plus);
  auto device = (*settings)->GetMobileDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->resolution, (engine::Vector2Int{1440, 2960}));
  EXPECT_EQ((*settings)->ConsentPopupTemplate(), "ConsentManagementPopup");
  EXPECT_TRUE((*settings)->GetGlobalConfig()->IsPanelHorizontal(UIPanelType::Top));
}

// The getter returns a copy, so the 9 pushed onto it must not show up in the settings.
TEST(UISettings, ItemIdListsAreCopiedOutAndEditedInPlace) {
  UISettings settings;
  settings.uiPanelItemsIds = {5, 7};
  auto copy = settings.GetUIPanelItemIds();
  copy.push_back(9);
  EXPECT_EQ(settings.GetUIPanelItemIds(), (std::vector<int>{5, 7}));

  struct Case {
    const char* what;
    std::function<void(UISettings&)> edit;
    std::vector<int> expected;
  };
  // Each case starts from {5, 7, 5}, which holds a duplicate on purpose. Adding 5 removes only the
  // first 5, leaving {7, 5}, and then appends, giving {7, 5, 5}. Deleting 5 likewise leaves the
  // second one.
  for (const auto& c : std::vector<Case>{
           {"add moves a present id to the end", [](UISettings& s) { s.AddUIPanelItem(5); }, {7, 5, 5}},
           {"add appends a new id", [](UISettings& s) { s.AddUIPanelItem(3); }, {5, 7, 5, 3}},
           {"delete removes the first occurrence", [](UISettings& s) { s.DeleteUIPanelItem(5); }, {7, 5}},
           {"delete of an absent id changes nothing", [](UISettings& s) { s.DeleteUIPanelItem(8); }, {5, 7, 5}},
           {"items give their ids in order",
            [](UISettings& s) {
              // The given items replace the whole list: nothing of {5, 7, 5} is left, and the
              // order is theirs, not sorted.
              s.SetUIPanelItems({Item(2), Item(1)});
            },
            {2, 1}},
       }) {
    UISettings each;
    each.uiPanelItemsIds = {5, 7, 5};
    each.uiPopupItemIds = {5, 7, 5};
    c.edit(each);
    EXPECT_EQ(each.GetUIPanelItemIds(), c.expected) << c.what;
    // The popup list starts out equal to the panel list, so an edit that reached the wrong list
    // would show here.
    EXPECT_EQ(each.GetUIPopupItemIds(), (std::vector<int>{5, 7, 5})) << c.what;
  }
  UISettings popups;
  popups.uiPopupItemIds = {5, 7};
  // Popup items follow the same rule as panel items: a present id moves to the end, so {5, 7}
  // becomes {7, 5}.
  popups.AddUIPopupItem(5);
  EXPECT_EQ(popups.GetUIPopupItemIds(), (std::vector<int>{7, 5}));
}

// A key that is not listed gives a neutral answer in place of an error: an empty template, false
// for horizontal, and null for a device or an item.
TEST(GlobalUIConfigurations, LookUpsAnswerNoneForUnknownKeys) {
  GlobalUIConfigurations config;
  config.templateLinks = {{UIPanelType::Top, "Panels/Top"}};
  config.layoutingLinks = {{UIPanelType::Top, true}};
  config.contentItems = {Item(1), Item(3)};
  EXPECT_EQ(config.GetTemplateForPanel(UIPanelType::Top), "Panels/Top");
  EXPECT_EQ(config.GetTemplateForPanel(UIPanelType::Left), "");
  EXPECT_TRUE(config.IsPanelHorizontal(UIPanelType::Top));
  EXPECT_FALSE(config.IsPanelHorizontal(UIPanelType::Bottom));
  EXPECT_EQ(config.GetSpecForDevice(MobileDeviceType::iPhone_XR), nullptr);
  // The result follows the order of the ids asked for, not that of the stored list, and the
  // unknown 99 is skipped without leaving a gap.
  EXPECT_EQ(Ids(config.GetContentItemsById({3, 99, 1})), (std::vector<int>{3, 1}));
  EXPECT_EQ(config.GetContentItemById(99), nullptr);
}

TEST(GlobalUIConfigurations, AKeyListedTwiceIsReportedAndItsFirstEntryUsed) {
  testing_support::TestWorld tw;
  GlobalUIConfigurations config;
  config.templateLinks = {{UIPanelType::Top, "First"}, {UIPanelType::Top, "Second"}};
  // Both items have the id 4, so comparing ids could not tell them apart. The first is kept to
  // check that the look-up returns that very object.
  auto first = Item(4);
  config.contentItems = {first, Item(4)};
  EXPECT_EQ(config.GetTemplateForPanel(UIPanelType::Top), "First");
  EXPECT_EQ(config.GetContentItemById(4), first);
  EXPECT_TRUE(tw.log().Has(
      "[UI] GlobalUIConfigurations lists a template for the panel position Top twice; the first entry is used."));
  EXPECT_TRUE(tw.log().Has("[UI] GlobalUIConfigurations lists the content item 4 twice; the first entry is used."));
}

TEST(GlobalUIConfigurations, EditingTheContentItemsKeepsTheLookUpsCurrent) {
  struct Case {
    const char* what;
    std::vector<int> before;
    std::function<void(GlobalUIConfigurations&)> edit;
    std::vector<int> after;
  };
  // Replacing removes every item with the original's id and puts the new one where the last of
  // them stood: {2, 1, 2, 3} with 2 replaced by 9 loses both 2s and becomes {1, 9, 3}. When the id
  // is absent, the new item goes to the end.
  std::vector<Case> cases{
      {"add appends", {1, 2}, [](GlobalUIConfigurations& c) { c.AddContentItem(Item(3)); }, {1, 2, 3}},
      {"replace takes the original's place",
       {1, 2, 3},
       [](GlobalUIConfigurations& c) { c.AddContentItem(Item(9), Item(2)); },
       {1, 9, 3}},
      {"replace of a repeated id takes the last one's place",
       {2, 1, 2, 3},
       [](GlobalUIConfigurations& c) { c.AddContentItem(Item(9), Item(2)); },
       {1, 9, 3}},
      {"replace of an absent id appends",
       {1, 3},
       [](GlobalUIConfigurations& c) { c.AddContentItem(Item(9), Item(2)); },
       {1, 3, 9}},
      {"delete removes every item of the id",
       {2, 1, 2},
       [](GlobalUIConfigurations& c) { c.DeleteContentItem(Item(2)); },
       {1}},
  };
  for (const auto& c : cases) {
    GlobalUIConfigurations config;
    for (int id : c.before) config.contentItems.push_back(Item(id));
    // A look-up before the edit lets the configuration build whatever index it keeps. Without this
    // line, an index left stale by the edit would go unnoticed.
    config.GetContentItemById(c.before.front());
    c.edit(config);
    EXPECT_EQ(Ids(config.UIContentItems()), c.after) << c.what;
    for (int id : c.after) EXPECT_NE(config.GetContentItemById(id), nullptr) << c.what << " " << id;
  }
}

TEST(GlobalUIConfigurations, CreatesPopupItemsWithRandomIds) {
  testing_support::TestWorld tw;
  GlobalUIConfigurations config;
  auto item = config.CreateUIPopupItem();
  ASSERT_NE(item, nullptr);
  // The id is random, so only its lower bound can be checked.
  EXPECT_GE(item->ItemID(), 0);
  EXPECT_TRUE(item->HasTags({"qmt_ui_popup"}));
  EXPECT_TRUE(config.UIContentItems().empty()) << "made, not added";
}

// The editable canvas and, when it is made, the device frame canvas, each with a scaler as a canvas has.
struct PreviewCanvases {
  // tw is declared further down but is a member, so it is built before this body uses it. Each
  // PreviewCanvases has a world of its own, and canvases of one case cannot be found in the next.
  explicit PreviewCanvases(bool withFrame) {
    editable = engine::ui::MakeCanvas(tw.world(), "PlixEditableCanvas", 0)
                   ->AddComponent<plix::modules::ui::UIPlixEditableCanvas>();
    if (!withFrame) return;
    auto* canvas = engine::ui::MakeCanvas(tw.world(), "MobileDeviceFrameCanvas", 1);
    frame = canvas->AddComponent<plix::modules::ui::UIMobileDeviceFrameCanvas>();
    frame->frameImage = engine::ui::MakeImage(*canvas, "Frame");
    // The starting size of 10 by 10 differs from the size of the test picture, so it shows whether
    // a picture has resized the frame.
    frame->frameImage->gameObject().GetComponent<engine::ui::RectTransform>()->sizeDelta = {10, 10};
  }
  // Reads the scaler on the canvas component's own object, which works for both kinds of canvas.
  static engine::Vector2 Reference(engine::Component* canvas) {
    return canvas->gameObject().GetComponent<engine::ui::CanvasScaler>()->referenceResolution;
  }

  testing_support::TestWorld tw;
  plix::modules::ui::UIPlixEditableCanvas* editable = nullptr;
  plix::modules::ui::UIMobileDeviceFrameCanvas* frame = nullptr;
};

TEST(PreviewCanvases, TakeTheReferenceResolutionAndTheFrameOfEachDevice) {
  // The resource root is shared by the whole process, so it is remembered here and put back at the
  // end; otherwise later tests would load from the fixtures.
  auto previousRoot = engine::Resources::Root();
  engine::Resources::SetRoot(std::string(COURT_TEST_FIXTURES) + "/assets");
  struct Case {
    const char* what;
    plix::modules::ui::MobileDeviceSpecs specs;
    engine::Vector2 reference;
    engine::Vector2 frameSize;
  };
  using Specs = plix::modules::ui::MobileDeviceSpecs;
  // A picture that loads gives the frame its own size, here 3 by 5. With an empty name, or a name
  // without a picture behind it, the frame keeps its 10 by 10.
  for (const auto& c : {
           Case{"an iPhone 8 without a frame",
                Specs{MobileDeviceType::iPhone_8, {750, 1334}, ""},
                {750, 1334},
                {10, 10}},
           Case{"an iPhone XR with a frame picture",
                Specs{MobileDeviceType::iPhone_XR, {828, 1792}, "Tests/Frame"},
                {828, 1792},
                {3, 5}},
           Case{"a Galaxy S9+ whose frame has no picture",
                Specs{MobileDeviceType::galaxy_s9_plus, {1440, 2960}, "Tests/NoFrame"},
                {1440, 2960},
                {10, 10}},
       }) {
    PreviewCanvases preview(true);
    // Only the editable canvas is told of the device; the frame canvas has to be reached through
    // it.
    preview.editable->ChangeDeviceType(c.specs);
    EXPECT_EQ(PreviewCanvases::Reference(preview.editable), c.reference) << c.what;
    EXPECT_EQ(PreviewCanvases::Reference(preview.frame), c.reference) << c.what;
    // The sprite takes the name from the specs even when no picture is found for it; only the size
    // depends on the picture.
    EXPECT_EQ(preview.frame->frameImage->sprite, c.specs.deviceFrame) << c.what;
    EXPECT_EQ(preview.frame->frameImage->gameObject().GetComponent<engine::ui::RectTransform>()->sizeDelta, c.frameSize)
        << c.what;
  }
  // The checks in the loop are EXPECTs, which do not leave the test when they fail, so the root is
  // restored even after a failed case.
  engine::Resources::SetRoot(previousRoot);
}

// The specs name a frame picture, but the world holds no frame canvas. The call must pass over
// that and still set the editable canvas.
TEST(PreviewCanvases, TheEditableCanvasAloneNeedsNoFrame) {
  PreviewCanvases preview(false);
  preview.editable->ChangeDeviceType({MobileDeviceType::iPhone_XR, {828, 1792}, "Tests/Frame"});
  EXPECT_EQ(PreviewCanvases::Reference(preview.editable), (engine::Vector2{828, 1792}));
}

}  // namespace
