/*
 * These tests tap through the consent management screen and follow each tap to its result. The
 * fixture starts the SDK and opens the screen once per test; Reopen then switches it off and on to
 * reach another page. The page and the opening reason are static, so they are set before the
 * screen is enabled, which is when the page takes effect. Decisions arrive in the applied list and
 * the stored record, data requests in the backend client, and the data collection switch in the
 * account record.
 */
#include <gtest/gtest.h>

#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "sdk/consent/consent_button.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/consent_templates.h"
#include "sdk/data/account_data.h"
#include "sdk/data/game_data.h"
#include "tests/sdk/consent/consent_fixture.h"

namespace consent_test {
namespace {

using plix::consent::ConsentManagementUI;
using PageType = ConsentManagementUI::PageType;
using DataRequest = plix::platform::LocalBackendClient::DataRequest;

// The management screen on its canvas, opened for the player's own change of mind.
class ManagementScreenTest : public ConsentTest {
 protected:
  // The order matters. Start comes first so that the manager is there to receive decisions, and
  // the opening reason is set before the screen exists because it later appears as the reason of
  // the applied decision. The root is asserted before it is used to fetch the component.
  void SetUp() override {
    Start();
    ConsentManagementUI::PopupOpenReason(ConsentChangeReason::UserInitiated);
    root_ = Instantiate(plix::consent::ConsentManagementPopupTemplate);
    ASSERT_NE(root_, nullptr);
    screen = root_->GetComponent<ConsentManagementUI>();
  }

  // Hides the screen and enables it again on this page, as the UI module does when it reopens it.
  void Reopen(PageType page) {
    // The page must change while the screen is off, since it is read on enabling. Setting it on an
    // active screen leaves the shown page as it was. Enabling also reloads the toggles from the
    // stored consent, which discards taps that were not accepted.
    root_->SetActive(false);
    ConsentManagementUI::page = page;
    root_->SetActive(true);
  }
  bool Shown() const { return root_->activeSelf(); }
  std::string AcceptCaption() const { return screen->acceptButtonText->text; }
  // Collecting the active pages, instead of testing one, lets a comparison with a one-element list
  // also prove that the other five are hidden.
  std::vector<engine::GameObject*> ShownPages() const {
    std::vector<engine::GameObject*> shown;
    for (auto* page : {screen->welcomePage, screen->welcomeDetailsPage, screen->reconsiderPage, screen->requestDataPage,
                       screen->deleteDataPage, screen->settingsPage}) {
      if (page->activeSelf()) shown.push_back(page);
    }
    return shown;
  }
  std::vector<bool> ToggleStates(const std::vector<engine::ui::Toggle*>& toggles) const {
    std::vector<bool> states;
    for (auto* toggle : toggles) states.push_back(toggle->isOn());
    return states;
  }

  ConsentManagementUI* screen = nullptr;

 private:
  engine::GameObject* root_ = nullptr;
};

TEST_F(ManagementScreenTest, OpensOnTheWelcomePageWithTheStoredConsent) {
  EXPECT_EQ(ShownPages(), std::vector<engine::GameObject*>{screen->welcomePage});
  // Each consent has two toggles on the screen, and both must show the same state. A fresh record
  // holds no consent, so they start off.
  EXPECT_EQ(ToggleStates(screen->analyticsToggles), (std::vector<bool>{false, false}));
  EXPECT_EQ(AcceptCaption(), "Continue");
}

TEST_F(ManagementScreenTest, TheAcceptCaptionInvitesToPlayOnlyWithBothConsentsOn) {
  struct Case {
    std::vector<const char*> taps;
    const char* caption;
  };
  // Nothing is accepted in this loop, so the stored consent stays off and each Reopen starts from
  // two switched-off toggles. The last case taps analytics on, ads on and analytics off again;
  // with ads alone on, the caption returns from "Start Playing" to "Continue".
  for (const auto& c : std::vector<Case>{{{}, "Continue"},
                                         {{"AnalyticsToggle"}, "Continue"},
                                         {{"AdvertisementToggle"}, "Continue"},
                                         {{"AnalyticsToggle", "AdvertisementToggle"}, "Start Playing"},
                                         {{"AnalyticsToggle", "AdvertisementToggle", "AnalyticsToggle"}, "Continue"}}) {
    Reopen(PageType::Details);
    for (const char* toggle : c.taps) ASSERT_TRUE(Tap(toggle)) << toggle;
    EXPECT_EQ(AcceptCaption(), c.caption) << c.taps.size() << " taps";
    // The caption is read a second time from the button found in the world, to prove that the text
    // field the screen holds is the one the player sees.
    EXPECT_EQ(engine::ui::CaptionOf(*engine::ui::FindTappable(tw.world(), "AcceptButton")), c.caption);
  }
}

// Accept with one consent off leads to the reconsider page and leaves the decision open. The
// toggles keep their state across that page, so IamSureButton applies analytics on and ads off,
// exactly as they were set before.
TEST_F(ManagementScreenTest, AcceptingWithAConsentOffAsksAgainAndAppliesOnlyWhenThePlayerIsSure) {
  Reopen(PageType::Details);
  ASSERT_TRUE(Tap("AnalyticsToggle"));
  ASSERT_TRUE(Tap("AcceptButton"));
  EXPECT_EQ(ShownPages(), std::vector<engine::GameObject*>{screen->reconsiderPage});
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(Shown());

  ASSERT_TRUE(Tap("IamSureButton"));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(applied,
            (std::vector<Applied>{{ConsentChangeReason::UserInitiated, ConsentApplicability::Unknown, true, false}}));
  auto stored = Stored();
  EXPECT_TRUE(stored.ConsentApplicabilityCollected);
  EXPECT_TRUE(stored.AnalyticsConsent);
  EXPECT_FALSE(stored.AdConsent);
}

// Both toggles are still off when AcceptAllButton is tapped, yet the decision is true for both, so
// the button does not read them. Close hides the screen without adding to the one decision already
// applied.
TEST_F(ManagementScreenTest, GivingAllConsentOrClosingDecideWithoutTheToggles) {
  ASSERT_TRUE(Tap("AcceptAllButton"));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(applied,
            (std::vector<Applied>{{ConsentChangeReason::UserInitiated, ConsentApplicability::Unknown, true, true}}));

  Reopen(PageType::Settings);
  ASSERT_TRUE(Tap("Close"));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(applied.size(), 1u) << "closing applies nothing";
}

TEST_F(ManagementScreenTest, AConsentButtonChoosesThePageShownWhenTheScreenIsNextEnabled) {
  // The record is stored after the screen was opened, so the toggles can show it only if enabling
  // reads the store again.
  StoreConsent({.AdConsent = false, .AnalyticsConsent = true});
  auto* button = engine::ui::MakeButton(*tw.world().CreateGameObject("Menu"), "PrivacyButton", "Privacy");
  auto* chooser = button->gameObject().AddComponent<plix::consent::ConsentButton>();
  chooser->page = PageType::DeleteDataPage;
  // The click handler records the chosen page and leaves the open screen alone, which is why the
  // welcome page is still expected right after it.
  chooser->OnClick();
  EXPECT_EQ(ShownPages(), std::vector<engine::GameObject*>{screen->welcomePage}) << "not before it is enabled";

  screen->gameObject().SetActive(false);
  screen->gameObject().SetActive(true);
  EXPECT_EQ(ShownPages(), std::vector<engine::GameObject*>{screen->deleteDataPage});
  EXPECT_EQ(ToggleStates(screen->analyticsToggles), (std::vector<bool>{true, true}));
  EXPECT_EQ(ToggleStates(screen->advertisementToggles), (std::vector<bool>{false, false}));
}

TEST_F(ManagementScreenTest, DataRequestsPassTheirInputsToTheBackendClient) {
  struct Case {
    PageType page;
    std::vector<std::pair<const char*, const char*>> inputs;
    DataRequest expected;
  };
  // The inputs keep their texts while the screen lives, so the empty request comes first.
  std::vector<Case> cases{
      {PageType::RequestDataPage, {}, {"download", "", ""}},
      {PageType::RequestDataPage,
       {{"RequestDataEmail", "judge@example.com"},
        {"RequestDataPhoneNumber", "+44 20 7946 0000"},
        {"RequestDataIdentifier", "p-17"}},
       {"download", "judge@example.com", "+44 20 7946 0000"}},
      {PageType::DeleteDataPage,
       {{"DeleteDataEmail", "judge@example.com"}, {"DeleteDataIdentifier", "p-17"}},
       {"removal", "judge@example.com", ""}},
  };
  for (const auto& c : cases) {
    // The client keeps its earlier requests, so the count before each case is needed to prove that
    // one tap on SendButton sends exactly one.
    auto before = client->DataRequests().size();
    Reopen(c.page);
    for (auto [field, text] : c.inputs) {
      ASSERT_TRUE(engine::ui::SubmitText(*engine::ui::FindTappable(tw.world(), field), text)) << field;
    }
    ASSERT_TRUE(Tap("SendButton"));
    EXPECT_FALSE(Shown());
    auto requests = client->DataRequests();
    ASSERT_EQ(requests.size(), before + 1);
    // The removal case expects an empty phone although the previous case typed a number. That text
    // stays in the input of the request page, and the delete page sends its own inputs.
    EXPECT_EQ(requests.back().kind, c.expected.kind);
    EXPECT_EQ(requests.back().email, c.expected.email);
    EXPECT_EQ(requests.back().phone, c.expected.phone);
  }
  EXPECT_TRUE(applied.empty());
}

TEST_F(ManagementScreenTest, ThePartnerPanelFoldsOpenAndShut) {
  Reopen(PageType::Details);
  auto* panel = screen->welcomeDetailsPage->transform()
                    .Find("PartnerPanel")
                    ->gameObject()
                    .GetComponent<engine::ui::RectTransform>();
  // A new snapshot is taken on each call, because the texts on screen change with each tap. A
  // partner's name serves as the sign that the list is unfolded.
  auto partnersShown = [this] {
    auto texts = engine::ui::Snapshot(tw.world()).texts;
    return std::find(texts.begin(), texts.end(), "Attribution") != texts.end();
  };
  // The panel doubles from 110 to 220 when unfolded and returns to 110, so repeated folding does
  // not accumulate height.
  EXPECT_EQ(panel->sizeDelta.y, 110);
  EXPECT_FALSE(partnersShown());
  ASSERT_TRUE(Tap("PartnersToggle"));
  EXPECT_EQ(panel->sizeDelta.y, 220);
  EXPECT_TRUE(partnersShown());
  ASSERT_TRUE(Tap("PartnersToggle"));
  EXPECT_EQ(panel->sizeDelta.y, 110);
}

TEST_F(ManagementScreenTest, TheDataCollectionToggleEditsThePublicAccountRecord) {
  Reopen(PageType::Settings);
  tw.Step();
  // The account is fetched before the tap, so the later expectation proves that the toggle edits
  // this shared record in place.
  auto account = dataModule->GetPublicAccount();
  auto* toggle = engine::ui::FindTappable(tw.world(), "DataCollectionToggle")->GetComponent<engine::ui::Toggle>();
  EXPECT_TRUE(toggle->isOn()) << "the default record collects data";
  ASSERT_TRUE(Tap("DataCollectionToggle"));
  EXPECT_FALSE(account->Data()->collectData);
  EXPECT_FALSE(toggle->isOn());
  // The preferences are read with no step after the tap, so the change has to be saved during the
  // tap itself.
  auto stored =
      engine::json::Deserialize<plix::data::PublicAccountData>(engine::Prefs::GetString("public_account_data"));
  ASSERT_TRUE(stored.ok());
  EXPECT_FALSE(stored->collectData);
}

}  // namespace
}  // namespace consent_test
