/*
 * Checks the UI layer against small scenes built in a test world: what can be seen, what takes a
 * tap, which canvas wins, and what a front end reads through Snapshot and ScreenState. Cases build
 * objects, act on them through helpers such as TapByNameOrText, and then read component state or
 * recorded listener calls. Queued input and mesh rebuilds take effect only when the world is
 * stepped, while direct taps and the queries answer at once. The tables start each row from the
 * same scene in a world of its own, so that rows cannot affect one another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/animator.h"
#include "engine/particle_system.h"
#include "engine/ui/builder.h"
#include "engine/ui/elements.h"
#include "engine/ui/query.h"
#include "engine/ui/screen_state.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine::ui;
using engine::GameObject;
using engine::Vector3;
using testing_support::TestWorld;

// Inside its tests the two Make members hide the functions of the same name in engine::ui, which
// can then be reached only by their qualified name. The pointers returned point into the world t,
// so they last no longer than the case.
class UiTest : public ::testing::Test {
 protected:
  GameObject* MakeCanvas(const std::string& name, int order) {
    auto* object = t.world().CreateGameObject(name);
    object->AddComponent<Canvas>()->sortingOrder = order;
    return object;
  }
  GameObject* MakeButton(GameObject* parent, const std::string& name, const std::string& caption) {
    auto* object = t.world().CreateGameObject(name, parent);
    object->AddComponent<RectTransform>();
    object->AddComponent<Image>();
    object->AddComponent<Button>();
    if (!caption.empty()) {
      // The text sits on a child, yet a tap by its wording has to reach the button above it.
      auto* label = t.world().CreateGameObject("Label", object);
      label->AddComponent<Text>()->text = caption;
    }
    return object;
  }
  TestWorld t;
};

TEST_F(UiTest, ClickListenersRunInOrderOnlyWhenInteractable) {
  auto* canvas = MakeCanvas("Canvas", 0);
  auto* object = MakeButton(canvas, "YesButton", "Accept");
  auto* button = object->GetComponent<Button>();
  std::vector<int> calls;
  button->onClick().AddListener([&] { calls.push_back(1); });
  button->onClick().AddListener([&] { calls.push_back(2); });
  // Once by object name and once by caption, hence each listener twice, in the order added. When
  // the button is not interactable the tap reports false and no listener runs.
  EXPECT_TRUE(TapByNameOrText(t.world(), "YesButton"));
  EXPECT_TRUE(TapByNameOrText(t.world(), "Accept"));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
  button->interactable(false);
  EXPECT_FALSE(TapByNameOrText(t.world(), "Accept"));
  EXPECT_EQ(calls.size(), 4u);
}

TEST(Ui, WhatHidesOrBlocksAnElement) {
  auto Scaled = [](Vector3 scale) {
    return [scale](GameObject*, GameObject* b) { b->transform().localScale = scale; };
  };
  struct Case {
    const char* what;
    std::function<void(GameObject* canvas, GameObject* button)> change;
    // Being seen and being tappable are separate: a group that is not interactable or lets rays
    // through leaves the button visible but out of reach of taps.
    bool visible;
    bool tappable;
  };
  std::vector<Case> cases{
      {"nothing", [](GameObject*, GameObject*) {}, true, true},
      {"inactive object", [](GameObject*, GameObject* b) { b->SetActive(false); }, false, false},
      {"disabled canvas", [](GameObject* c, GameObject*) { c->GetComponent<Canvas>()->enabled(false); }, false, false},
      {"group faded out", [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->alpha = 0; }, false, false},
      {"group not interactable",
       [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->interactable = false; }, true, false},
      {"group lets rays through",
       [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, true, false},
      {"own group ignores a faded parent",
       [](GameObject* c, GameObject* b) {
         // The canvas group at alpha 0 would hide the button, as in an earlier row; a group of its
         // own that ignores its parents stops that.
         c->AddComponent<CanvasGroup>()->alpha = 0;
         b->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       true, true},
      {"scaled to zero", Scaled(Vector3::zero()), false, false},
      {"zero width only", Scaled({0, 1, 1}), false, false},
      {"zero height only", Scaled({1, 0, 1}), false, false},
      {"parent scaled to zero",
       [](GameObject* c, GameObject* b) {
         auto* area = c->world().CreateGameObject("Area", c);
         b->transform().SetParent(&area->transform());
         area->transform().localScale = Vector3::zero();
       },
       false, false},
      {"popping in (small, not zero)", Scaled({0.01f, 0.01f, 0.01f}), true, true},
      {"flat in depth only", Scaled({1, 1, 0}), true, true},
  };
  // A new world for each row, since the changes are not undone. Width or height at exactly zero
  // hides the button, while a scale of 0.01 or a flat depth does not.
  for (auto& c : cases) {
    TestWorld local;
    auto* canvas = local.world().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* button = local.world().CreateGameObject("Button", canvas);
    button->AddComponent<Button>();
    c.change(canvas, button);
    EXPECT_EQ(IsVisible(*button), c.visible) << c.what;
    EXPECT_EQ(FindTappable(local.world(), "Button") != nullptr, c.tappable) << c.what;
  }
}

TEST_F(UiTest, ElementWithoutACanvasIsNotShown) {
  auto* loose = t.world().CreateGameObject("Loose");
  loose->AddComponent<Button>();
  // A button with no canvas above it is not drawn, so it takes no tap either, though nothing on
  // the object itself is switched off.
  EXPECT_FALSE(IsVisible(*loose));
  EXPECT_EQ(FindTappable(t.world(), "Loose"), nullptr);
}

TEST_F(UiTest, TopmostCanvasWinsAndTheSnapshotListsItFirst) {
  auto* game = MakeCanvas("GameCanvas", 0);
  auto* popup = MakeCanvas("PopupCanvas", 10);
  MakeButton(game, "Lower", "Continue");
  MakeButton(popup, "Upper", "Continue");
  auto* title = t.world().CreateGameObject("Title", popup);
  title->AddComponent<Text>()->text = "<b>Your</b> <color=#ff0000>privacy</color> matters";
  EXPECT_EQ(FindTappable(t.world(), "Continue")->name(), "Upper");
  auto view = Snapshot(t.world());
  ASSERT_EQ(view.controls.size(), 2u);
  EXPECT_EQ(view.controls[0].object->name(), "Upper");
  EXPECT_EQ(view.controls[0].caption, "Continue");
  EXPECT_EQ(view.texts.front(), "Your privacy matters");  // captions are listed with their controls only
  EXPECT_NE(std::find(view.texts.begin(), view.texts.end(), "Your privacy matters"), view.texts.end());
}

TEST_F(UiTest, TheLinesReadFromTheSceneUpToTheOverlayWithEachControlInPlaceAndItsOtherTexts) {
  auto* popup = MakeCanvas("PopupCanvas", 10);  // made first, drawn last
  auto* game = MakeCanvas("GameCanvas", 0);
  auto add = [this](GameObject* parent, const char* name, const char* text) {
    t.world().CreateGameObject(name, parent)->AddComponent<Text>()->text = text;
  };
  add(popup, "Title", "Case won");
  MakeButton(popup, "NextButton", "Continue");
  add(game, "Line", "Guilty, Your Honour?");
  auto* paid = MakeButton(game, "PaidAnswer", "Pay the fine");
  add(t.world().CreateGameObject("Badge", paid), "Price", "50");
  auto* nested = MakeButton(paid, "Info", "?");  // its caption is its own, not the answer's
  (void)nested;
  auto* coins = t.world().CreateGameObject("CoinsPanel", game);  // a row: its texts read side by side
  coins->AddComponent<HorizontalLayoutGroup>();
  add(coins, "Title", "Coins");
  add(coins, "Count", "120");
  auto* column = t.world().CreateGameObject("Column", coins);  // a column in the row reads apart
  column->AddComponent<VerticalLayoutGroup>();
  add(column, "Note", "today");

  auto view = Snapshot(t.world());
  std::vector<std::string> read;
  for (const auto& line : view.lines) {
    // A negative index marks a line that is only text; otherwise it points into view.controls,
    // where caption and details are held.
    if (line.control < 0) {
      read.push_back(line.text);
      continue;
    }
    const auto& control = view.controls[static_cast<std::size_t>(line.control)];
    std::string item = "[" + control.caption;
    for (const auto& detail : control.details) item += " | " + detail;
    read.push_back(item + "]");
  }
  // Scene first, overlay last, children in order. The row joins Coins and 120 into one line, the
  // column inside it stays apart, and the nested button is an entry of its own instead of a detail
  // of the answer.
  EXPECT_EQ(read, (std::vector<std::string>{"Guilty, Your Honour?", "[Pay the fine | 50]", "[?]", "Coins 120", "today",
                                            "Case won", "[Continue]"}));
  // The lists stay topmost canvas first, a text each.
  EXPECT_EQ(view.texts, (std::vector<std::string>{"Case won", "Guilty, Your Honour?", "Coins", "120", "today"}));
  ASSERT_EQ(view.controls.size(), 3u);
  EXPECT_EQ(view.controls[0].caption, "Continue");
}

TEST_F(UiTest, TheTextsOfARowOnAControlReadAsOneDetail) {
  auto* game = MakeCanvas("GameCanvas", 0);
  auto add = [this](GameObject* parent, const char* name, const char* text) {
    t.world().CreateGameObject(name, parent)->AddComponent<Text>()->text = text;
  };
  auto* paid = MakeButton(game, "PaidAnswer", "Check the street camera");
  auto* badge = t.world().CreateGameObject("Badge", paid);  // a row: "<price> coins"
  // The layout group is what joins the two texts with a space; without one they would be two
  // details.
  badge->AddComponent<HorizontalLayoutGroup>();
  add(badge, "Price", "40");
  add(badge, "Unit", "coins");
  add(paid, "Note", "once");                                     // beside the row, a detail of its own
  auto* other = t.world().CreateGameObject("OtherBadge", paid);  // another row reads apart from the first
  other->AddComponent<HorizontalLayoutGroup>();
  add(other, "Count", "2");
  add(other, "Unit", "left");

  auto view = Snapshot(t.world());
  ASSERT_EQ(view.controls.size(), 1u);
  EXPECT_EQ(view.controls[0].caption, "Check the street camera");
  EXPECT_EQ(view.controls[0].details, (std::vector<std::string>{"40 coins", "once", "2 left"}));
}

TEST_F(UiTest, ABlockingCanvasTakesEveryTapFromTheCanvasesBeneathIt) {
  auto* game = MakeCanvas("GameCanvas", 0);
  // Same order as the blocking canvas, which takes taps only from a lower one: 0 is beneath 20, 20
  // is not.
  auto* level = MakeCanvas("SameLevelCanvas", 20);
  auto* overlay = MakeCanvas("OverlayCanvas", 20);
  MakeButton(game, "Below", "Play");
  MakeButton(level, "Beside", "Shop");
  MakeButton(overlay, "Close", "Close");
  auto* blocker = overlay->AddComponent<BlockingCanvas>();

  EXPECT_EQ(FindTappable(t.world(), "Below"), nullptr);
  EXPECT_FALSE(TapByNameOrText(t.world(), "Play"));
  EXPECT_NE(FindTappable(t.world(), "Beside"), nullptr);  // drawn at the same order, not beneath
  EXPECT_NE(FindTappable(t.world(), "Close"), nullptr);
  auto view = Snapshot(t.world());
  ASSERT_EQ(view.controls.size(), 2u);

  // Either the component being disabled or its whole object being hidden lifts the block; it is
  // switched back on in between so that the second check rests on the hidden object alone.
  blocker->enabled(false);
  EXPECT_NE(FindTappable(t.world(), "Below"), nullptr);
  blocker->enabled(true);
  overlay->SetActive(false);
  EXPECT_NE(FindTappable(t.world(), "Below"), nullptr);
}

TEST_F(UiTest, AModalPanelTakesEveryTapFromItsCanvasWhileItIsShown) {
  auto* screen = MakeCanvas("ScreenCanvas", 5);
  MakeButton(screen, "Below", "Continue");
  auto* popUp = engine::ui::MakePanel(*screen, "PopUp");
  // Lifts the panel one step above its canvas, 5 + 1 = 6, and makes it block, which is why the
  // button beside it loses its taps while the one inside keeps them.
  MakeModal(*popUp);
  MakeButton(popUp, "Inside", "Take it");
  EXPECT_EQ(SortingOrderOf(*popUp), 6);
  EXPECT_EQ(FindTappable(t.world(), "Below"), nullptr);
  EXPECT_NE(FindTappable(t.world(), "Inside"), nullptr);
  auto view = Snapshot(t.world());
  ASSERT_EQ(view.controls.size(), 1u);
  EXPECT_EQ(view.controls[0].caption, "Take it");
  popUp->SetActive(false);
  EXPECT_NE(FindTappable(t.world(), "Below"), nullptr);
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
  auto* canvas = MakeCanvas("Canvas", 0);
  auto* group = canvas->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  for (const char* name : {"A", "B"}) {
    auto* object = t.world().CreateGameObject(name, canvas);
    auto* toggle = object->AddComponent<Toggle>();
    toggle->group(group);
    toggle->onValueChanged().AddListener(
        [&changes, name](bool on) { changes.push_back(std::string(name) + (on ? "+" : "-")); });
    toggles.push_back(toggle);
  }
  TapByNameOrText(t.world(), "A");
  TapByNameOrText(t.world(), "B");
  // Switching to B turns A off first, so A- is heard before B+ and no listener hears of two
  // toggles on.
  EXPECT_EQ(changes, (std::vector<std::string>{"A+", "A-", "B+"}));
  TapByNameOrText(t.world(), "B");  // switching off is not allowed
  EXPECT_TRUE(toggles[1]->isOn());
  // Only with this set can the last toggle of the group go off by a tap, which adds B-.
  group->allowSwitchOff = true;
  TapByNameOrText(t.world(), "B");
  EXPECT_FALSE(group->AnyTogglesOn());
  // Changes the state but tells no listener, so B- stays the last entry.
  toggles[0]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(changes.back(), "B-");
}

TEST_F(UiTest, InputFieldCutsToItsLimitAndReportsTheEnd) {
  auto* canvas = MakeCanvas("Canvas", 0);
  auto* object = t.world().CreateGameObject("EmailInput", canvas);
  auto* field = object->AddComponent<InputField>();
  field->characterLimit = 5;
  std::vector<std::string> ended;
  field->onEndEdit().AddListener([&](std::string text) { ended.push_back(text); });
  EXPECT_TRUE(SubmitText(*object, "judge@court"));
  EXPECT_EQ(field->text(), "judge");
  EXPECT_EQ(ended, (std::vector<std::string>{"judge"}));
}

// A tap or a text queued for the next frame reaches its control in that frame's input phase, if the
// control still lives and can take it then.
TEST_F(UiTest, AQueuedTapOrTextIsMadeInTheNextFrameIfItsControlCanStillTakeIt) {
  auto* canvas = MakeCanvas("Canvas", 0);
  auto* object = MakeButton(canvas, "YesButton", "Accept");
  auto* gone = MakeButton(canvas, "GoneButton", "Gone");
  auto* field = t.world().CreateGameObject("EmailInput", canvas);
  field->AddComponent<InputField>();
  std::vector<std::string> heard;
  object->GetComponent<Button>()->onClick().AddListener([&] { heard.push_back("Accept"); });
  gone->GetComponent<Button>()->onClick().AddListener([&] { heard.push_back("Gone"); });
  std::vector<std::string> done;
  // Makes a completion callback that records whether the input was carried out; the wording is
  // held by value because the callback runs in a later frame.
  auto note = [&done](const char* what) {
    return [&done, what](bool made) { done.push_back(what + std::string(made ? " made" : " not made")); };
  };
  QueueTap(t.world(), *object, note("Accept"));
  QueueTap(t.world(), *gone, note("Gone"));
  QueueSubmitText(t.world(), *field, "judge@court", note("text"));
  // Gone after its tap was queued but before the frame: the tap is reported as not made, and its
  // listener stays silent.
  engine::Destroy(gone);
  EXPECT_TRUE(heard.empty());
  t.Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"Accept"}));
  // Reported in the order queued, with the failed one in its place and not holding up the text
  // after it.
  EXPECT_EQ(done, (std::vector<std::string>{"Accept made", "Gone not made", "text made"}));
  EXPECT_EQ(field->GetComponent<InputField>()->text(), "judge@court");
}

TEST_F(UiTest, PointerHandlersHearDownUpClickAndDrags) {
  // There is no Button here; implementing the handler interfaces is enough for the object to take
  // taps and drags.
  struct Pad : engine::Component, IPointerDownHandler, IPointerUpHandler, IDragHandler {
    std::vector<std::string> heard;
    float dragged = 0;
    void OnPointerDown(const PointerEventData&) override { heard.push_back("down"); }
    void OnPointerUp(const PointerEventData&) override { heard.push_back("up"); }
    void OnDrag(const PointerEventData& d) override { dragged += d.delta.x; }
  };
  auto* canvas = MakeCanvas("Canvas", 0);
  auto* object = t.world().CreateGameObject("TouchArea", canvas);
  auto* pad = object->AddComponent<Pad>();
  EXPECT_TRUE(Tap(*object));
  EXPECT_TRUE(Drag(*object, {0, 0}, {40, 0}, 4));
  // A tap is down and up, and a drag brings its own pair. The movement between them arrives as
  // deltas that add up to the 40 from start to end.
  EXPECT_EQ(pad->heard, (std::vector<std::string>{"down", "up", "down", "up"}));
  EXPECT_FLOAT_EQ(pad->dragged, 40);
}

TEST_F(UiTest, ScrollPositionIsClampedAndAnnounced) {
  auto* object = t.world().CreateGameObject("Scroll", MakeCanvas("Canvas", 0));
  auto* scroll = object->AddComponent<ScrollRect>();
  std::vector<float> heard;
  scroll->onValueChanged().AddListener([&](engine::Vector2 p) { heard.push_back(p.y); });
  scroll->verticalNormalizedPosition(1.5f);
  scroll->verticalNormalizedPosition(0.25f);
  // The 1.5 is cut to 1, where the view already stands, so it announces nothing; only the move to
  // 0.25 is heard.
  EXPECT_EQ(heard, (std::vector<float>{0.25f}));
}

}  // namespace

namespace {

// A graphic that draws one quad per rebuild and counts the rebuilds.
class QuadGraphic : public Graphic, public IRectTransformDimensionsListener {
 public:
  int builds = 0;
  int resizes = 0;
  void OnRectTransformDimensionsChange() override { ++resizes; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override {
    ++builds;
    vh.Clear();
    // Corners run (0, 0), (0, 1), (1, 1), (1, 0), each with a texture coordinate equal to its
    // position. The two triangles are then 0, 1, 2 and 2, 3, 0.
    vh.AddUIVertexQuad({UIVertex{{0, 0, 0}, color, {0, 0}}, UIVertex{{0, 1, 0}, color, {0, 1}},
                        UIVertex{{1, 1, 0}, color, {1, 1}}, UIVertex{{1, 0, 0}, color, {1, 0}}});
  }
};

TEST_F(UiTest, GraphicRebuildsItsMeshAtTheEndOfAFrameOnlyWhenDirty) {
  auto* object = engine::ui::MakeRect(*MakeCanvas("Canvas", 0), "Quad");
  auto* graphic = object->AddComponent<QuadGraphic>();
  t.Step();
  EXPECT_EQ(graphic->builds, 0);
  graphic->SetVerticesDirty();
  // Two frames but one build: the first clears the mark, so the second has nothing to do.
  t.Step(2);
  EXPECT_EQ(graphic->builds, 1);
  EXPECT_FALSE(graphic->verticesDirty());
  ASSERT_EQ(graphic->mesh().currentVertCount(), 4);
  EXPECT_EQ(graphic->mesh().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(graphic->mesh().vertices()[2].uv0, (engine::Vector2{1, 1}));

  // The material has a mark of its own: the frame clears it without filling the mesh again.
  graphic->SetMaterialDirty();
  t.Step();
  EXPECT_EQ(graphic->builds, 1);
  EXPECT_FALSE(graphic->materialDirty());
}

TEST_F(UiTest, ResizingARectTellsItsListenersOnlyOnAChange) {
  auto* object = engine::ui::MakeRect(*MakeCanvas("Canvas", 0), "Quad");
  auto* graphic = object->AddComponent<QuadGraphic>();
  auto* rect = object->GetComponent<RectTransform>();
  rect->SetSizeDelta({300, 200});
  rect->SetSizeDelta({300, 200});
  EXPECT_EQ(graphic->resizes, 1);
  EXPECT_EQ(rect->size(), (engine::Vector2{300, 200}));
}

TEST_F(UiTest, MovingOneCornerOfARectKeepsTheOtherAndTellsTheListeners) {
  auto* object = engine::ui::MakeRect(*MakeCanvas("Canvas", 0), "Quad");
  auto* graphic = object->AddComponent<QuadGraphic>();
  auto* rect = object->GetComponent<RectTransform>();
  // Written straight into the fields, which tells no listener: the two notices counted below come
  // from the offset setters. The corners follow from the pivot: min x is 10 - 0.25 * 100 = -15,
  // max x is 10 + 0.75 * 100 = 85, and with pivot y at 1 the y range runs from 20 - 50 = -30 to
  // 20.
  rect->sizeDelta = {100, 50};
  rect->pivot = {0.25f, 1};
  rect->anchoredPosition = {10, 20};
  EXPECT_EQ(rect->offsetMin(), (engine::Vector2{-15, -30}));
  EXPECT_EQ(rect->offsetMax(), (engine::Vector2{85, 20}));

  // Moving the lower corner changes size and position together, since the other corner has to
  // stay: from -5 to 85 is 90 wide, from -40 to 20 is 60 high.
  rect->offsetMin({-5, -40});
  EXPECT_EQ(rect->offsetMin(), (engine::Vector2{-5, -40}));
  EXPECT_EQ(rect->offsetMax(), (engine::Vector2{85, 20}));
  EXPECT_EQ(rect->sizeDelta, (engine::Vector2{90, 60}));
  rect->offsetMax({95, 20});
  EXPECT_EQ(rect->offsetMin(), (engine::Vector2{-5, -40}));
  EXPECT_EQ(rect->offsetMax(), (engine::Vector2{95, 20}));
  EXPECT_EQ(graphic->resizes, 2);
  rect->offsetMax({95, 20});
  EXPECT_EQ(graphic->resizes, 2) << "no change, no notice";
}

TEST(Ui, PlainTextDropsRichTextTagsAndBreaksTheLineAtALoneCarriageReturn) {
  engine::ui::Text text;
  // A carriage return alone becomes a line feed, while one followed by a line feed is left as it
  // is. The less-than sign before 3 opens no tag and stays.
  text.text = "<color=#00ff00ff>Successful</color> : 1\r[a, 1]\r\n<b>x</b> < 3";
  EXPECT_EQ(text.PlainText(), "Successful : 1\n[a, 1]\r\nx < 3");
}

TEST_F(UiTest, ARawImageShowsADecodedTextureUntilItIsGivenNone) {
  auto* object = t.world().CreateGameObject("Logo", MakeCanvas("Canvas", 0));
  auto* image = object->AddComponent<RawImage>();
  auto decoded =
      std::make_shared<engine::Texture>(engine::Texture{"logo/md/a.jpeg", 4, 2, std::vector<std::uint8_t>(32)});

  image->SetTexture(decoded);
  EXPECT_EQ(image->texture, "logo/md/a.jpeg");
  EXPECT_EQ(image->textureSize, (engine::Vector2Int{4, 2}));
  EXPECT_EQ(image->pixels, decoded);
  EXPECT_TRUE(image->materialDirty());

  // Null clears the name, the size and the pixels together, so no part of the old picture stays
  // behind.
  image->SetTexture(nullptr);
  EXPECT_TRUE(image->texture.empty());
  EXPECT_EQ(image->textureSize, (engine::Vector2Int{}));
  EXPECT_EQ(image->pixels, nullptr);
}

TEST(Ui, ARaycastFindsTheGraphicsWhoseRectangleHoldsThePointTopmostCanvasFirst) {
  struct Case {
    const char* what;
    std::function<void(GameObject* canvas, GameObject* panel)> change;
    engine::Vector2 point;
    std::vector<std::string> hits;
  };
  auto None = [](GameObject*, GameObject*) {};
  // The panel covers 50 to 150 in x and 150 to 250 in y, the pop-up 100 to 120 and 200 to 220. So
  // (110, 210) lies in both, and (150, 250) is the panel's far corner, where the border still
  // counts as inside.
  std::vector<Case> cases{
      {"inside both", None, {110, 210}, {"Popup", "Panel"}},
      {"on the panel's edge", None, {150, 250}, {"Panel"}},
      {"beside both", None, {10, 10}, {}},
      {"panel no raycast target",
       [](GameObject*, GameObject* p) { p->GetComponent<Image>()->raycastTarget = false; },
       {110, 210},
       {"Popup"}},
      {"panel's image disabled",
       [](GameObject*, GameObject* p) { p->GetComponent<Image>()->enabled(false); },
       {110, 210},
       {"Popup"}},
      {"panel inactive", [](GameObject*, GameObject* p) { p->SetActive(false); }, {110, 210}, {"Popup"}},
      {"group lets rays through",
       [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       {110, 210},
       {"Popup"}},
      {"faded out still blocks",
       [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->alpha = 0; },
       {110, 210},
       {"Popup", "Panel"}},
      {"canvas disabled",
       [](GameObject* c, GameObject*) { c->GetComponent<Canvas>()->enabled(false); },
       {110, 210},
       {"Popup"}},
      {"world-space canvas",
       [](GameObject* c, GameObject*) { c->GetComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace; },
       {110, 210},
       {"Popup"}},
      {"panel scaled up",
       [](GameObject*, GameObject* p) {
         // Twice the size about the centre: the panel now runs from 0 to 200 and 100 to 300, so
         // (170, 270), outside before, is a hit.
         p->transform().localScale = {2, 2, 1};
       },
       {170, 270},
       {"Panel"}},
  };
  for (const auto& c : cases) {
    TestWorld t;
    auto* game = t.world().CreateGameObject("GameCanvas");
    game->AddComponent<Canvas>();
    auto* panel = t.world().CreateGameObject("Panel", game);
    panel->AddComponent<RectTransform>()->sizeDelta = {100, 100};
    panel->AddComponent<Image>();
    panel->transform().localPosition = {100, 200, 0};
    auto* overlay = t.world().CreateGameObject("OverlayCanvas");
    overlay->AddComponent<Canvas>()->sortingOrder = 5;
    auto* popup = t.world().CreateGameObject("Popup", overlay);
    auto* rect = popup->AddComponent<RectTransform>();
    rect->sizeDelta = {20, 20};
    rect->pivot = {0, 0};
    popup->AddComponent<Text>();
    popup->transform().localPosition = {100, 200, 0};
    c.change(game, panel);

    std::vector<std::string> hits;
    // Follows the rectangles and the ray settings, not what can be seen: a group at alpha 0 is
    // still hit, although FindTappable passes over it. The changed group sits on the game canvas,
    // so the pop-up is untouched.
    for (auto* hit : RaycastAll(t.world(), c.point)) hits.push_back(hit->name());
    EXPECT_EQ(hits, c.hits) << c.what;
  }
}

}  // namespace

namespace {

// A scene with "Next" beneath a pop-up's full-screen shade that holds "Accept", and "Coins" drawn on a
// canvas above both; each case changes the shade and tells what stays tappable.
struct ShadeCase {
  const char* name;
  std::function<void(GameObject* shade, GameObject* scene, GameObject* popUp)> change;
  std::vector<std::string> tappable;  // of Next, Accept, Coins
};

void PrintTo(const ShadeCase& c, std::ostream* os) { *os << c.name; }

class ShadeTest : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ShadeTest, AFullScreenShadeTakesTheTapsOfWhatIsDrawnBeneathIt) {
  TestWorld t;
  auto* scene = engine::ui::MakeCanvas(t.world(), "SceneCanvas", 0);
  engine::ui::MakeButton(*scene, "NextButton", "Next");
  // The sorting orders stack the three canvases: scene at 0, shade at 30000, coins at 40000. No
  // canvas here is given a BlockingCanvas; the shade takes the taps by being an image that fills
  // the screen.
  auto* popUp = engine::ui::MakeCanvas(t.world(), "ConsentCanvas", 30000);
  auto* shade = MakeFullScreenPanel(t.world(), popUp, "Popup", {0, 0, 0, 0.6f});
  auto* card = MakePanel(*shade, "Card");
  card->GetComponent<RectTransform>()->sizeDelta = {1000, 1400};
  // A child of the shade is drawn after it, so it stays on top and tappable.
  engine::ui::MakeButton(*card, "AcceptButton", "Accept");
  auto* top = engine::ui::MakeCanvas(t.world(), "EconomyCanvas", 40000);
  engine::ui::MakeButton(*top, "CoinsButton", "Coins");
  GetParam().change(shade, scene, popUp);

  std::vector<std::string> tappable;
  for (const char* caption : {"Next", "Accept", "Coins"}) {
    if (FindTappable(t.world(), caption)) tappable.push_back(caption);
  }
  EXPECT_EQ(tappable, GetParam().tappable);
  // The front ends list what can be tapped, and mark what the shade covers.
  std::vector<std::string> listed;
  for (const auto& control : Snapshot(t.world()).controls) listed.push_back(control.caption);
  // Snapshot lists by canvas, topmost first, so both lists are sorted before they are compared.
  std::sort(listed.begin(), listed.end());
  std::sort(tappable.begin(), tappable.end());
  EXPECT_EQ(listed, tappable);
  auto lines = Snapshot(t.world()).lines;
  // Covered has to be the exact opposite of tappable for Next, so a front end that marks covered
  // lines agrees with what a tap would do.
  bool nextCovered = std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.text == "Next" && l.covered; });
  EXPECT_EQ(nextCovered, std::find(tappable.begin(), tappable.end(), "Next") == tappable.end());
}

// Where Accept is missing from the result, the change reached the shade's children as well:
// hiding, scaling or a canvas group passes down, while raycastTarget concerns the shade's own
// image only.
const ShadeCase kShades[] = {
    {"AShownShadeCoversTheScene", [](GameObject*, GameObject*, GameObject*) {}, {"Accept", "Coins"}},
    {"AHiddenShadeCoversNothing",
     [](GameObject* shade, GameObject*, GameObject*) { shade->SetActive(false); },
     {"Next", "Coins"}},
    {"AShadeThatTakesNoTapsCoversNothing",
     [](GameObject* shade, GameObject*, GameObject*) { shade->GetComponent<Image>()->raycastTarget = false; },
     {"Next", "Accept", "Coins"}},
    {"AShadeUnderAGroupThatLetsTapsThroughCoversNothing",
     [](GameObject* shade, GameObject*, GameObject*) { shade->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
     {"Next", "Coins"}},
    {"AShadeScaledToZeroCoversNothing",
     [](GameObject* shade, GameObject*, GameObject*) { shade->transform().localScale = Vector3::zero(); },
     {"Next", "Coins"}},
    {"APanelSmallerThanTheScreenCoversNothing",
     [](GameObject* shade, GameObject*, GameObject*) {
       auto* rect = shade->GetComponent<RectTransform>();
       // With both anchors in the middle the rect no longer stretches, so 600 by 600 is its whole
       // size, and a panel that leaves part of the screen free covers nothing.
       rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
       rect->sizeDelta = {600, 600};
     },
     {"Next", "Accept", "Coins"}},
    {"AShadeMovedOffTheScreenCoversNothing",
     [](GameObject* shade, GameObject*, GameObject*) {
       shade->GetComponent<RectTransform>()->anchoredPosition = {0, -2208};
     },
     {"Next", "Accept", "Coins"}},
    {"AShadeInAPanelThatFillsTheScreenCoversTheScene",
     [](GameObject* shade, GameObject*, GameObject* popUp) {
       auto* holder = MakeFullScreenPanel(shade->world(), popUp, "Holder", {});
       // The holder must not take taps itself, or it would cover the scene whatever the shade
       // does.
       holder->GetComponent<Image>()->raycastTarget = false;
       shade->transform().SetParent(&holder->transform());
     },
     {"Accept", "Coins"}},
    {"AShadeInASmallPanelCoversNothing",
     [](GameObject* shade, GameObject*, GameObject* popUp) {
       // A plain rect does not fill the canvas, and the shade stretches only as far as its parent.
       auto* holder = MakeRect(*popUp, "Holder");
       shade->transform().SetParent(&holder->transform());
     },
     {"Next", "Accept", "Coins"}},
    {"AShadeOnTheScenesOwnCanvasCoversWhatItDrewBefore",
     [](GameObject* shade, GameObject* scene, GameObject*) { shade->transform().SetParent(&scene->transform()); },
     {"Accept", "Coins"}},
    {"AShadeOnTheScenesCanvasCoversNothingDrawnAfterIt",
     [](GameObject* shade, GameObject* scene, GameObject*) {
       // Added as the last child of the scene, so it is drawn after what is there already. The new
       // rect comes after the shade, and moving the button into it puts the button on top again.
       shade->transform().SetParent(&scene->transform());
       auto* drawnLater = MakeRect(*scene, "DrawnLater");
       scene->transform().Find("NextButton")->SetParent(&drawnLater->transform());
     },
     {"Next", "Accept", "Coins"}},
};

INSTANTIATE_TEST_SUITE_P(Ui, ShadeTest, ::testing::ValuesIn(kShades),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A screen with a caption, a button, a toggle, a scroll view, an effect and an animator; each case
// changes one thing a front end reads.
struct StateCase {
  const char* name;
  std::function<void(GameObject& canvas)> change;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ScreenStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(ScreenStateTest, ChangesWithWhatTheFrontEndsRead) {
  TestWorld t;
  auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
  MakeText(*canvas, "Title", "Case 2");
  engine::ui::MakeButton(*canvas, "StartButton", "Start");
  MakeToggle(*canvas, "SoundToggle", "Sound");
  MakeRect(*canvas, "List")->AddComponent<ScrollRect>();
  auto* effect = t.world().CreateGameObject("WinConfetti")->AddComponent<engine::ParticleSystem>();
  // An effect that starts by itself might already be playing, and then Play would change nothing.
  effect->main.playOnAwake = false;
  t.world().CreateGameObject("Baker")->AddComponent<engine::Animator>();
  // No step lies between the readings, so a change has to show at once, from the objects as they
  // are. The equal reading before it rules out a state that differs from call to call.
  auto before = ScreenState(t.world());
  EXPECT_EQ(ScreenState(t.world()), before);  // nothing changed
  GetParam().change(*canvas);
  EXPECT_NE(ScreenState(t.world()), before);
}

// Looks among the canvas's children; the name has to be one the test made there. The effect and
// the animator stand outside the canvas, so their cases search the world.
GameObject& Child(GameObject& canvas, const char* name) { return canvas.transform().Find(name)->gameObject(); }

const StateCase kStates[] = {
    {"AText", [](GameObject& c) { Child(c, "Title").GetComponent<Text>()->text = "Case 3"; }},
    {"ATextTypedOut", [](GameObject& c) { Child(c, "Title").GetComponent<Text>()->BeginTyping(); }},
    {"AnElementHidden", [](GameObject& c) { Child(c, "StartButton").SetActive(false); }},
    {"AnElementScaledToZero", [](GameObject& c) { Child(c, "StartButton").transform().localScale = Vector3::zero(); }},
    {"AButtonNoLongerInteractable",
     [](GameObject& c) { Child(c, "StartButton").GetComponent<Button>()->interactable(false); }},
    {"AColour",
     [](GameObject& c) {
       Child(c, "StartButton").GetComponent<Image>()->color = {1, 0.8f, 0.2f, 1};
     }},
    {"APicture", [](GameObject& c) { Child(c, "StartButton").GetComponent<Image>()->sprite = "ButtonBlue"; }},
    {"AGroupFaded", [](GameObject& c) { c.AddComponent<CanvasGroup>()->alpha = 0; }},
    {"AToggleSwitched", [](GameObject& c) { Child(c, "SoundToggle").GetComponent<Toggle>()->isOn(true); }},
    {"AScrollViewScrolled",
     [](GameObject& c) { Child(c, "List").GetComponent<ScrollRect>()->verticalNormalizedPosition(0.5f); }},
    {"AnEffectPlayed",
     [](GameObject& c) { c.world().Find("WinConfetti")->GetComponent<engine::ParticleSystem>()->Play(); }},
    {"ATriggerFired",
     [](GameObject& c) { c.world().Find("Baker")->GetComponent<engine::Animator>()->SetTrigger("Win"); }},
    {"TheChildrenReordered",
     [](GameObject& c) {
       // Taken out and put back, Title becomes the last child. The texts are the same as before
       // and only their order differs.
       auto& title = Child(c, "Title").transform();
       title.SetParent(nullptr);
       title.SetParent(&c.transform());
     }},
    {"ACanvasDisabled", [](GameObject& c) { c.GetComponent<Canvas>()->enabled(false); }},
};

INSTANTIATE_TEST_SUITE_P(Ui, ScreenStateTest, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
