#include <gtest/gtest.h>

#include "backend/kelto/kelto_types.h"
#include "engine/world.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/consent_templates.h"
#include "sdk/consent/new_consent_pop_up.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "sdk/platform/local_dere_razuredu.h"
#include "tests/sdk/consent/consent_fixture.h"

namespace consent_test {
namespace {

using plix::consent::ConsentManager;
using plix::consent::NewConsentPopUp;
using Update = plix::platform::LocalDereRazuredu::ConsentUpdate;
using sdk_test::TextArray;

const Applied kForcedFull{ConsentChangeReason::Forced, ConsentApplicability::Unknown, true, true};
const Applied kForcedNone{ConsentChangeReason::Forced, ConsentApplicability::Unknown, false, false};

// ATTPermittedForPlix is what marks the popup as answered, so it stays true even when both
// consents are false. That separates a player who later withdrew everything from one who has not
// accepted yet.
UserConsentData Accepted(bool analytics, bool ad) {
  UserConsentData record;
  record.ATTPermittedForPlix = true;
  record.AnalyticsConsent = analytics;
  record.AdConsent = ad;
  return record;
}

// The tap and its effect are split over two frames. YesButton writes ATTPermittedForPlix and sends
// the popup result during the tap, while analytics and ad consent are applied by a routine that
// wakes on the next step. The three idle steps before the tap show that waiting alone applies
// nothing.
TEST_F(ConsentTest, FirstStartShowsThePopupAndAppliesFullConsentInTheFrameAfterItIsAccepted) {
  Start();
  EXPECT_TRUE(tw.log().Has("[CONSENT] Consent Manager Initialize"));
  EXPECT_EQ(ui->newConsentPopUpOpens, std::vector<bool>{false}) << "the template's own texts";
  ASSERT_NE(Instantiate(plix::consent::NewConsentPopUpTemplate), nullptr);
  tw.Step(3);
  EXPECT_TRUE(applied.empty());

  ASSERT_TRUE(Tap("YesButton"));
  EXPECT_EQ(PopupResults(), std::vector<sdk_test::EventData>{TextArray{"True"}});
  EXPECT_TRUE(Stored().ATTPermittedForPlix);
  EXPECT_TRUE(applied.empty()) << "the waiting routine applies it";
  EXPECT_FALSE(Tap("YesButton")) << "the popup hides itself";

  tw.Step();
  EXPECT_EQ(applied, std::vector<Applied>{kForcedFull});
  for (const char* line :
       {"[PlixATT] isAnalyticsConsentOn: True, isAdvertisementConsentOn : True, ",
        "[PlixATT] ATTPlixStatus: True, ATTIOSStatus: False", "[PlixATT] ATTIOSPopUpResponded: False",
        "[CONSENT EVENT] Consent Status Changed event dispatched.", "Forced Plix consent with true"}) {
    EXPECT_TRUE(tw.log().Has(line)) << line;
  }
  auto stored = Stored();
  EXPECT_TRUE(stored.AnalyticsConsent && stored.AdConsent && stored.ATTPermittedForPlix);
  // A ConsentUpdate lists ad consent before analytics consent, the reverse of Applied. Here both
  // are true, so the order does not show, but it does in the tests with mixed decisions.
  EXPECT_EQ(bridge->ConsentUpdates(), (std::vector<Update>{{true, true}}));
  ASSERT_TRUE(tw.StepUntil([this] { return consent->IsInitCompleted(); }, 10));
  EXPECT_TRUE(consentStep->IsInitialized());
  // The count is taken again after initialization completes, so a second application during the
  // remaining frames would fail here.
  EXPECT_EQ(applied.size(), 1u);
}

// A later start applies the decision stored last, also one changed on the management screen since the
// popup was accepted.
struct LaterStart {
  const char* what;
  bool analytics;
  bool ad;
  const char* line;
  // GoogleTest finds this overload by argument lookup and prints the case's description instead of
  // the raw bytes of the struct.
  friend void PrintTo(const LaterStart& c, std::ostream* out) { *out << c.what; }
};

class LaterStartTest : public ConsentTest, public ::testing::WithParamInterface<LaterStart> {};

// The decision is already applied when Start returns, with no step in between, because no answer
// has to be awaited. The reason is Skip rather than Forced, which tells listeners that the
// decision came from the store.
TEST_P(LaterStartTest, ShowsNoPopupAndAppliesTheStoredDecision) {
  const auto& c = GetParam();
  StoreConsent(Accepted(c.analytics, c.ad));
  Start();
  EXPECT_TRUE(ui->newConsentPopUpOpens.empty());
  EXPECT_EQ(applied,
            (std::vector<Applied>{{ConsentChangeReason::Skip, ConsentApplicability::Unknown, c.analytics, c.ad}}));
  EXPECT_TRUE(tw.log().Has(c.line)) << c.line;
  EXPECT_EQ(bridge->ConsentUpdates(), (std::vector<Update>{{c.ad, c.analytics}})) << "no login yet";
  ASSERT_TRUE(tw.StepUntil([this] { return consent->IsInitCompleted(); }, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, LaterStartTest,
    ::testing::Values(LaterStart{"both accepted", true, true, "Skipping Plix consent with true"},
                      LaterStart{"ads withdrawn", true, false,
                                 "Skipping Plix consent with the stored decision: analytics True, ads False"},
                      LaterStart{"both withdrawn", false, false,
                                 "Skipping Plix consent with the stored decision: analytics False, ads False"}),
    [](const auto& info) {
      // Test name suffixes may not contain spaces, so "ads withdrawn" becomes "adswithdrawn". Two
      // descriptions that differ in spaces alone would collide.
      std::string name = info.param.what;
      std::erase(name, ' ');
      return name;
    });

// Unlike an acceptance, a refusal is applied inside the tap itself, so the list is compared
// without a step. The ad module is declared ready beforehand, so that the later absence of ad
// network log lines comes from the unknown applicability and not from waiting for that module.
TEST_F(ConsentTest, RefusingAppliesNoConsentAtOnceAndTheSdkStillStarts) {
  Start();
  ASSERT_NE(Instantiate(plix::consent::NewConsentPopUpTemplate), nullptr);
  ads->initCompleted = true;
  ASSERT_TRUE(Tap("NoButton"));
  EXPECT_EQ(applied, std::vector<Applied>{kForcedNone});
  EXPECT_TRUE(tw.log().Has("[Consent]Forced Plix consent with false"));
  EXPECT_EQ(PopupResults(), std::vector<sdk_test::EventData>{TextArray{"False"}});
  auto stored = Stored();
  EXPECT_FALSE(stored.ATTPermittedForPlix || stored.AnalyticsConsent || stored.AdConsent);

  // Analytics and attribution receive the decision after SDK start has finished, so this must come
  // before the journal is read.
  FinishSdkStart();
  tw.Step(3);
  EXPECT_FALSE(tw.log().Contains("[IronSource]")) << "consent is not known to apply";
  EXPECT_EQ(ConsentsPassedOn(), (Journal{"SetConsent False attribution", "SetConsent False analytics"}));

  // The request routine still waits for an acceptance in the same process.
  tw.world().FindObjectOfType<NewConsentPopUp>(true)->OnYesButtonClick();
  // The handler call alone leaves the list unchanged; this step lets the waiting routine see the
  // acceptance and append the full consent after the earlier refusal.
  tw.Step();
  EXPECT_EQ(applied, (std::vector<Applied>{kForcedNone, kForcedFull}));
}

// Applicability has to be set before the tap, since the applied entry records the value found at
// that moment. The refusal then waits for the ad module: three steps produce no ad network line,
// and the first step after initCompleted produces exactly one.
TEST_F(ConsentTest, ARefusalReachesTheAdNetworkWhenConsentIsKnownToApply) {
  ads->applicability = ConsentApplicability::True;
  Start();
  ASSERT_NE(Instantiate(plix::consent::NewConsentPopUpTemplate), nullptr);
  ASSERT_TRUE(Tap("NoButton"));
  EXPECT_EQ(applied, (std::vector<Applied>{{ConsentChangeReason::Forced, ConsentApplicability::True, false, false}}));
  tw.Step(3);
  EXPECT_FALSE(tw.log().Contains("[IronSource]")) << "waits for the ad module";
  ads->initCompleted = true;
  tw.Step();
  EXPECT_EQ(tw.log().Count("[IronSource] Ad Consent Revoked"), 1);
}

TEST_F(ConsentTest, AdConsentIsPassedOnOnlyWithAdvertisingSwitchedOn) {
  Start(true);
  ads->initCompleted = true;
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, true, true);
  tw.Step(2);
  EXPECT_EQ(tw.log().Count("[IronSource] Ad Consent Granted"), 1);

  // A default-constructed configuration replaces the one Start installed and leaves advertising
  // off. The same decision is then applied again, and the count staying at 1 shows that the switch
  // is read per decision and not remembered from start-up.
  hub->PlixGlobalConfig(std::make_shared<plix::core::PlixGlobalConfig>());
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, true, true);
  tw.Step(2);
  EXPECT_EQ(tw.log().Count("[IronSource] Ad Consent Granted"), 1);
}

// Start is not called, so the bridge and the stored record are reached without a running hub. Five
// decisions yield three updates: the last two calls are identical and add a single {false, true},
// which reads as ads off and analytics on.
TEST_F(ConsentTest, TheStoredDecisionIsPassedToTheBridgeBeforeTheFirstLoginAndThenOncePerChange) {
  consent->ApplyConsent(ConsentChangeReason::Forced, true, true);
  consent->ApplyConsent(ConsentChangeReason::Forced, true, true);
  client->LoginResponse(plix::platform::LoginResponse{});
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, true);
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, false);
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, false);
  EXPECT_EQ(bridge->ConsentUpdates(), (std::vector<Update>{{true, true}, {true, true}, {false, true}}));
  auto stored = Stored();
  EXPECT_TRUE(stored.AnalyticsConsent);
  EXPECT_FALSE(stored.AdConsent);
}

// Decisions made before SDK start are queued rather than merged. The first, with analytics off, is
// still delivered although the second overrides it, and for each decision attribution is told
// before analytics.
TEST_F(ConsentTest, AnalyticsAndAttributionHearEachDecisionOnlyOnceTheSdkHasStarted) {
  Start();
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, false, true);
  consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, true);
  tw.Step(5);
  EXPECT_TRUE(ConsentsPassedOn().empty());
  FinishSdkStart();
  tw.Step();
  EXPECT_EQ(ConsentsPassedOn(), (Journal{"SetConsent False attribution", "SetConsent False analytics",
                                         "SetConsent True attribution", "SetConsent True analytics"}));
}

// The event is static, so it can be raised without creating the screen; the manager started by
// Start is what listens. Going through the event also sets ConsentApplicabilityCollected in the
// record.
TEST_F(ConsentTest, ADecisionOnTheManagementScreenIsMarkedCollectedStoredAndApplied) {
  Start();
  plix::consent::ConsentManagementUI::ConsentApplied().Invoke(ConsentChangeReason::UserInitiated, true, false);
  EXPECT_EQ(applied,
            (std::vector<Applied>{{ConsentChangeReason::UserInitiated, ConsentApplicability::Unknown, true, false}}));
  auto stored = Stored();
  EXPECT_TRUE(stored.ConsentApplicabilityCollected);
  EXPECT_TRUE(stored.AnalyticsConsent);
  EXPECT_FALSE(stored.AdConsent);
}

// Settings of another type are rejected by an exception rather than ignored, so passing the wrong
// settings object fails at Initialize.
TEST(ConsentManager, TakesOnlyItsOwnSettings) {
  class OtherSettings : public plix::core::IConsentSettings {};
  ConsentManager manager;
  EXPECT_THROW(manager.Initialize(std::make_shared<OtherSettings>()), std::bad_cast);
}

TEST(ConsentManager, ContextsArePlatforms) {
  // The current context depends on the running player, so a world has to exist before it is asked
  // for. IOS is a valid context without being the current one.
  testing_support::TestWorld tw;
  EXPECT_TRUE(ConsentManager::IsValidContext("IOS"));
  EXPECT_FALSE(ConsentManager::IsValidContext("Base"));
  EXPECT_TRUE(ConsentManager::IsCurrentContext("Android")) << "an Android player";
  EXPECT_FALSE(ConsentManager::IsCurrentContext("IOS"));
}

}  // namespace
}  // namespace consent_test
