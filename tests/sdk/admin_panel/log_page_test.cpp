/*
 * Checks how the admin panel's log page turns engine log lines into list entries. A line logged on
 * the main thread becomes a coloured entry, the current search filter decides whether it is
 * active, and its position decides whether it is drawn. The fixture opens the page inside a
 * running panel, and the tests then log lines or call the page's handlers and inspect the entries.
 * Lines from other threads, and lines logged while an entry is being made, must not add entries.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/ui/query.h"
#include "sdk/admin_panel/log_page.h"
#include "tests/sdk/admin_panel/panel_fixture.h"

namespace panel_test {
namespace {

class LogPageTest : public PanelTest {
 protected:
  // The hub and the panel have to exist before the page can be shown. A fatal assertion here makes
  // GoogleTest skip the test body, so the tests can use the page pointer without checking it.
  void SetUp() override {
    StartHub();
    CreatePanel();
    ReportRoot();
    page = ShowPage("Logs")->GetComponent<LogPageElement>();
    ASSERT_NE(page, nullptr);
    tw.Step();
  }

  // The entries in list order.
  std::vector<LogPageEntryElement*> Entries() const {
    // Walking the children keeps the order of the list, which the tests for first and last entries
    // depend on. Children without the entry component are passed over.
    std::vector<LogPageEntryElement*> entries;
    auto& content = page->_contentContainer->transform();
    for (std::size_t i = 0; i < content.childCount(); ++i) {
      if (auto* entry = content.GetChild(i)->gameObject().GetComponent<LogPageEntryElement>()) entries.push_back(entry);
    }
    return entries;
  }

  // The entries whose text contains the fragment.
  std::vector<LogPageEntryElement*> EntriesWith(std::string_view fragment) const {
    // The search runs over the marked-up text, so a fragment may also match the colour tags or the
    // type label.
    std::vector<LogPageEntryElement*> found;
    for (auto* entry : Entries()) {
      if (entry->Text().find(fragment) != std::string::npos) found.push_back(entry);
    }
    return found;
  }

  LogPageElement* page = nullptr;
};

TEST_F(LogPageTest, AWarningGetsItsColouredEntryAndAClickShowsItsStackTrace) {
  engine::Log::Warning("disk almost full");
  auto entries = EntriesWith("disk almost full");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Text(), "<color=yellow>Warning: </color>\ndisk almost full\n");
  EXPECT_EQ(entries[0]->_text->PlainText(), "Warning: \ndisk almost full\n");

  ASSERT_TRUE(engine::ui::Tap(entries[0]->gameObject()));
  // The warning is logged from this test, so its stack trace has to name this source file.
  EXPECT_NE(page->_stackTraceText->text.find("log_page_test.cpp"), std::string::npos) << page->_stackTraceText->text;
}

TEST_F(LogPageTest, EachLogTypeHasItsColour) {
  struct Case {
    engine::LogType type;
    std::string_view colour;
  };
  // The cast value 9 is none of the listed log types and checks the white fallback.
  for (const auto& c : {Case{engine::LogType::Error, "red"}, Case{engine::LogType::Assert, "cyan"},
                        Case{engine::LogType::Warning, "yellow"}, Case{engine::LogType::Log, "green"},
                        Case{engine::LogType::Exception, "red"}, Case{static_cast<engine::LogType>(9), "white"}}) {
    // Calling the handler directly reaches every type without really raising an assert or
    // exception. The new entry is then the last one in the list.
    page->OnLogMessageReceived("m", "trace", c.type);
    // The 8 counts the characters around the colour name, seven for the opening part and one for
    // the closing bracket, so red compares the first 11.
    EXPECT_EQ(Entries().back()->Text().substr(0, 8 + c.colour.size()), "<color=" + std::string(c.colour) + ">")
        << static_cast<int>(c.type);
  }
}

TEST_F(LogPageTest, AFilterHidesWhatLacksItInAnyCaseAndTheEmptyFilterShowsAllAgain) {
  engine::Log::Info("first abc line");
  engine::Log::Info("nothing here");
  engine::Log::Info("nothing here");
  engine::Log::Info("Second ABC line");
  page->OnSearchFilterEditEnd("aBc");
  EXPECT_TRUE(page->IsSearching());
  for (auto* entry : EntriesWith("nothing here")) EXPECT_FALSE(entry->gameObject().activeSelf());
  // The count proves that the loop above really checked something, and that two equal lines get an
  // entry each.
  EXPECT_EQ(EntriesWith("nothing here").size(), 2u);
  EXPECT_TRUE(EntriesWith("first abc line")[0]->gameObject().activeSelf());
  EXPECT_TRUE(EntriesWith("Second ABC line")[0]->gameObject().activeSelf());

  // The filter is plain text.
  page->OnSearchFilterEditEnd("a.c");
  // As a regular expression a.c would match abc, so the hidden entry shows that the dot is taken
  // literally.
  EXPECT_FALSE(EntriesWith("first abc line")[0]->gameObject().activeSelf());

  // A line that arrives during a search is filtered as well, so it gets an entry but starts
  // hidden.
  engine::Log::Info("arrives during the search");
  EXPECT_FALSE(EntriesWith("arrives during the search")[0]->gameObject().activeSelf());

  page->OnSearchFilterEditEnd("");
  EXPECT_FALSE(page->IsSearching());
  for (auto* entry : Entries()) EXPECT_TRUE(entry->gameObject().activeSelf()) << entry->Text();
}

TEST_F(LogPageTest, TheSearchFieldAppliesItsFilterWhenEditingEnds) {
  engine::Log::Info("kept line");
  engine::Log::Info("other line");
  auto* field = tw.world().Find("LogSearchField");
  ASSERT_NE(field, nullptr);
  // The capitals show that the filter typed into the field ignores case in the same way as the
  // direct call.
  ASSERT_TRUE(engine::ui::SubmitText(*field, "KEPT"));
  EXPECT_FALSE(EntriesWith("other line")[0]->gameObject().activeSelf());
  EXPECT_TRUE(EntriesWith("kept line")[0]->gameObject().activeSelf());
}

TEST_F(LogPageTest, EntriesOutsideTheVisibleWindowAreNotDrawn) {
  for (int i = 0; i < 40; ++i) engine::Log::Info("line " + std::to_string(i));
  tw.Step();
  auto entries = Entries();
  // At least 40 is asked for, not exactly 40, because lines logged before the loop may be listed
  // too.
  ASSERT_GE(entries.size(), 40u);
  auto alpha = [](LogPageEntryElement* entry) {
    return entry->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha;
  };
  EXPECT_EQ(alpha(entries.front()), 1.0f);
  // An entry outside the window keeps its place in the list and is hidden through the alpha of its
  // canvas group, which leaves the active flag to the search filter.
  EXPECT_EQ(alpha(entries.back()), 0.0f);
  EXPECT_FALSE(engine::ui::IsVisible(entries.back()->gameObject()));

  // Moving the list up brings the last entries into the window.
  page->_contentContainer->transform().localPosition.y += 1000000;
  // The alphas are compared again only after a frame has run with the moved list.
  tw.Step();
  EXPECT_EQ(alpha(entries.front()), 0.0f);
}

TEST_F(LogPageTest, LinesOfOtherThreadsAreNotListed) {
  auto before = Entries().size();
  std::thread worker([] { engine::Log::Info("from a worker"); });
  // The worker has finished and a frame has passed before the count is compared, so a line handed
  // over late would be noticed as well.
  worker.join();
  tw.Step();
  EXPECT_EQ(Entries().size(), before);
  EXPECT_TRUE(EntriesWith("from a worker").empty());
}

TEST_F(LogPageTest, ALineLoggedWhileAnEntryIsMadeIsNotListed) {
  // A missing entry template logs an error while the page makes its entry.
  page->_logPageEntryElement = "Test/NoSuchEntry";
  // The page reacts to this line by making an entry, which logs the template error from inside its
  // own handler. If that nested line asked for an entry too, it would fail the same way and the
  // handler would call itself again and again.
  engine::Log::Info("needs an entry");
  EXPECT_TRUE(tw.log().Contains("Template not found: Test/NoSuchEntry"));
  // Either outcome is accepted for the first line, as long as the nested error has no entry.
  EXPECT_TRUE(page->Logs().empty() || EntriesWith("Template not found").empty());
}

}  // namespace
}  // namespace panel_test
