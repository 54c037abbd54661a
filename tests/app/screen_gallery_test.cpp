#include "app/screen_gallery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "app/text_front_end.h"
#include "engine/ui/query.h"
#include "sdk/economy/plix_currency_ui.h"
#include "sdk/economy/plix_shop_button.h"
#include "tests/sdk/economy/shop_fixture.h"

namespace {

using economy_test::Items;
using plix::economy::ItemRarity;

class ScreenGalleryTest : public economy_test::ShopTest {
 protected:
  ScreenGalleryTest() {
    output = open_memstream(&buffer, &size);
    EXPECT_EQ(pipe(fds), 0);
  }
  ~ScreenGalleryTest() override {
    std::fclose(output);
    std::free(buffer);
    close(fds[0]);
    close(fds[1]);
  }

  // Draws the screen, then types the number the front end gave the control with this caption.
  void Choose(app::TextFrontEnd& front, const std::string& caption) {
    front.Frame(tw.world());
    auto view = engine::ui::Snapshot(tw.world());
    for (std::size_t i = 0; i < view.controls.size(); ++i) {
      if (view.controls[i].caption != caption) continue;
      front.HandleLine(tw.world(), std::to_string(i + 1));
      tw.Step();
      return;
    }
    ADD_FAILURE() << "no control " << caption << " in\n" << app::TextFrontEnd::Render(view);
  }

  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* output = nullptr;
  int fds[2]{};
};

TEST_F(ScreenGalleryTest, HoldsTheShopButtonAndTheCoinLabelBelowTheEconomy) {
  StartShop({.items = Items("Common", 3)});
  app::BuildScreenGallery(tw.world());
  tw.Step(2);
  auto* gallery = tw.world().Find("ScreenGallery");
  ASSERT_NE(gallery, nullptr);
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
  app::TextFrontEnd front(fds[0], output);
  Choose(front, "Shop");
  Choose(front, "Watch ad for coins");
  Choose(front, "Watch ad for coins");
  Choose(front, "Buy random item");
  tw.StepSeconds(3);
  EXPECT_EQ(controller->GetTotalCoins(), 350);
  ASSERT_EQ(Shop()->UnLockedItemCount().at(ItemRarity::Common).size(), 1u);
  auto id = std::to_string(Shop()->UnLockedItemCount().at(ItemRarity::Common).front());
  EXPECT_EQ(SavedContent(),
            "unlocked Common:[" + id + "] Rare:[] Epic:[]; in use Common:" + id + " Rare:-1 Epic:-1; active Common");
}

}  // namespace
