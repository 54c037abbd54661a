/*
 * Drives the screen gallery as a player at a terminal would, by typing the numbers that the text
 * front end gives to controls. The tests start the economy through their base fixture, build the
 * gallery in its world, and step once or more so that the screens can be drawn. Choose then finds
 * a control by caption and types its number, and the checks read the world, the saved data or the
 * printed text. Building the gallery comes after the start in every test.
 */
#include "app/screen_gallery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "app/text_front_end.h"
#include "engine/ui/query.h"
#include "sdk/economy/plix_currency_ui.h"
#include "sdk/economy/plix_shop_button.h"
#include "tests/sdk/economy/end_screen_fixture.h"
#include "tests/sdk/economy/shop_fixture.h"

namespace {

using economy_test::Items;
using plix::economy::ItemRarity;

// The text front end over a pipe nobody writes to, printing into memory.
class FrontEnd {
 public:
  FrontEnd() {
    output_ = open_memstream(&buffer_, &size_);
    // A fatal assertion cannot be used in a constructor, so this one only records the failure.
    EXPECT_EQ(pipe(fds_), 0);
    // The front end sits in an optional so that it can be built here, once the pipe and the stream
    // exist.
    front_.emplace(fds_[0], output_);
  }
  ~FrontEnd() {
    // The front end goes before the stream and pipe it was given. The stream is closed before its
    // buffer is freed, because closing may still write to the buffer, and freeing it is left to
    // the caller of open_memstream.
    front_.reset();
    std::fclose(output_);
    std::free(buffer_);
    close(fds_[0]);
    close(fds_[1]);
  }

  // Draws the screen, then types the number the front end gave the control with this caption.
  void Choose(testing_support::TestWorld& tw, const std::string& caption) {
    // Drawing comes first because NumberOf is asked for the numbers of this drawing. The world is
    // not stepped in between, so the snapshot shows the same controls.
    front_->Frame(tw.world());
    auto view = engine::ui::Snapshot(tw.world());
    for (const auto& control : view.controls) {
      // The first control with the caption is taken, so a test should have only one such control
      // on screen at a time.
      if (control.caption != caption) continue;
      auto number = front_->NumberOf(*control.object);
      // This ends Choose but not the calling test, which goes on with its next line.
      ASSERT_TRUE(number.has_value()) << caption << " was not drawn";
      front_->HandleLine(tw.world(), std::to_string(*number));
      // One step lets the tap take effect, so callers can check the outcome at once.
      tw.Step();
      return;
    }
    ADD_FAILURE() << "no control " << caption << " in\n" << app::TextFrontEnd::Render(view);
  }

  // What the front end has printed so far.
  std::string Printed() {
    // The memory stream brings buffer_ and size_ up to date only on a flush or close, and the
    // buffer may move as it grows, so both are read afterwards and copied.
    std::fflush(output_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* output_ = nullptr;
  int fds_[2]{};
  std::optional<app::TextFrontEnd> front_;
};

// As a member of the derived class, the front end is destroyed before the world that the base
// fixture holds.
class ScreenGalleryTest : public economy_test::ShopTest {
 protected:
  void Choose(const std::string& caption) { front.Choose(tw, caption); }
  FrontEnd front;
};

TEST_F(ScreenGalleryTest, HoldsTheShopButtonAndTheCoinLabelBelowTheEconomy) {
  StartShop({.items = Items("Common", 3)});
  app::BuildScreenGallery(tw.world());
  tw.Step(2);
  auto* gallery = tw.world().Find("ScreenGallery");
  ASSERT_NE(gallery, nullptr);
  // The lower sorting order keeps the gallery beneath the economy's own screens, so it does not
  // cover what its buttons open.
  EXPECT_LT(engine::ui::SortingOrderOf(*gallery), engine::ui::SortingOrderOf(*controller->EconomicsCanvas()));
  EXPECT_NE(tw.world().Find("OpenItemShop")->GetComponent<plix::economy::PlixShopButton>(), nullptr);
  auto* coins = tw.world().Find("CoinAmount")->GetComponent<plix::economy::PlixCurrencyUI>();
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->CoinAmountText->text, "100");
}

TEST_F(ScreenGalleryTest, TheShopStepsWorkByNumberInTheTextFrontEnd) {
  StartShop({.items = Items("Common", 3), .developmentMode = true});
  app::BuildScreenGallery(tw.world());
  tw.Step();
  Choose("Shop");
  Choose("Watch ad for coins");
  Choose("Watch ad for coins");
  Choose("Buy random item");
  tw.StepSeconds(3);
  // The total reflects two ad rewards less the price of one item.
  EXPECT_EQ(controller->GetTotalCoins(), 350);
  ASSERT_EQ(Shop()->UnLockedItemCount().at(ItemRarity::Common).size(), 1u);
  // The item bought is random, so its id is read back from the shop and put into the expected
  // text. In that text, -1 stands for a rarity with no item in use.
  auto id = std::to_string(Shop()->UnLockedItemCount().at(ItemRarity::Common).front());
  EXPECT_EQ(SavedContent(),
            "unlocked Common:[" + id + "] Rare:[] Epic:[]; in use Common:" + id + " Rare:-1 Epic:-1; active Common");
}

class GalleryEndScreensTest : public economy_test::EndScreenTest {
 protected:
  void Choose(const std::string& caption) { front.Choose(tw, caption); }
  FrontEnd front;
};

TEST_F(GalleryEndScreensTest, TheRetryScreenShowsItsQuestionOnTwoLinesAndItsButtonsByNumber) {
  // Development mode, so that the rewarded button takes taps without an ad.
  Start({.developmentMode = true});
  app::BuildScreenGallery(tw.world());
  tw.Step();
  Choose("OpenRetryRevive");
  ASSERT_TRUE(RetryScreen()->gameObject().activeSelf());
  front.Choose(tw, "No thanks");
  auto printed = front.Printed();
  EXPECT_NE(printed.find("Second\n"), std::string::npos) << printed;
  // The line break and indent before the word prove that the question's second half is printed on
  // a line of its own.
  EXPECT_NE(printed.find("\n  Chance?\n"), std::string::npos) << printed;
  // The parenthesis ends the control's number, so this matches a numbered choice whatever its
  // number is.
  EXPECT_NE(printed.find(") Watch ad"), std::string::npos) << printed;
  EXPECT_NE(printed.find(") No thanks"), std::string::npos) << printed;
  EXPECT_FALSE(RetryScreen()->gameObject().activeSelf());
}

TEST_F(GalleryEndScreensTest, OpensTheResultScreenAtTheDesignersLevelAndTheRateUsPopup) {
  Start();
  app::BuildScreenGallery(tw.world());
  tw.Step();
  Choose("OpenResultLost");
  EXPECT_TRUE(ResultScreen()->gameObject().activeSelf());
  Choose("No thanks");
  // Read only after the screen has been left with its button; the level arrives as text, in the
  // event's first argument.
  EXPECT_EQ(Dispatched(plix::core::GameEventType::OnLevelFailed).at(0).at(0), "4");
  Choose("OpenResultWon");
  EXPECT_EQ(tw.world().Find("EarnAmountText")->GetComponent<engine::ui::Text>()->text, "+105");
  // Result and retry screens share this caption, so each is closed before the next one opens.
  Choose("No thanks");
  Choose("OpenRetrySkip");
  EXPECT_EQ(RetryScreen()->_middleText->text, "Pass?");
  Choose("No thanks");
  Choose("OpenRateUs");
  EXPECT_TRUE(RateUsPopup()->gameObject().activeSelf());
  Choose("Not now");
  EXPECT_EQ(tw.prefs().GetInt(plix::economy::GameEconomicsController::RateUsPopupShowedKey), 1);
}

}  // namespace
