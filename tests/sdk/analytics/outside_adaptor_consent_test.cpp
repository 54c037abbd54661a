/*
 * Runs three outside analytics adaptors through the same consent decisions and checks how many
 * events reach their SDKs and how many stay queued. Each parameterized run pairs one adaptor kind
 * with one list of decisions, and the functions held in the kind hide how that adaptor is made,
 * triggered and counted, so one test body serves all pairs. The remaining tests cover what the
 * shared body leaves out: user ids, and a social SDK that must stay untouched without a grant.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sdk/analytics/facebook_analytics_adaptor.h"
#include "sdk/analytics/firebase_analytics_adaptor.h"
#include "sdk/analytics/game_analytics_adaptor.h"
#include "tests/sdk/core/plix_fixture.h"

namespace analytics_test {
namespace {

using plix::analytics::AnalyticsAdaptor;
using plix::core::TextArray;

// One outside adaptor: how to make it, one event it sends, and how many events its SDK got.
struct AdaptorKind {
  const char* name;
  std::function<std::shared_ptr<AnalyticsAdaptor>()> make;
  std::function<void(AnalyticsAdaptor&)> track;
  std::function<std::size_t(plix_test::PlixTest&)> sent;
};

// The decisions made between one event before and one event after.
struct ConsentCase {
  const char* name;
  std::vector<bool> decisions;
  std::size_t sent;    // events the SDK got in all
  std::size_t queued;  // events still waiting at the end
};

// The counters are public because the functions in kKinds stand outside the class and call them
// through a cast.
class ConsentGateTest : public plix_test::PlixTest,
                        public testing::WithParamInterface<std::tuple<AdaptorKind, ConsentCase>> {
 public:
  std::size_t AppEvents() { return appAnalytics->Events().size(); }
  std::size_t DesignEvents() { return gameAnalytics->sent().Calls("designEvent").size(); }
  std::size_t SocialEvents() { return social->sent().Calls("logAppEvent").size(); }
};

// QueuedEvents is reached through the concrete type. The two pointer casts give null on a mismatch
// and fall through, while the last one is a reference cast and throws std::bad_cast for an adaptor
// of a fourth type.
std::size_t Queued(AnalyticsAdaptor& adaptor) {
  if (auto* firebase = dynamic_cast<plix::analytics::FirebaseAnalyticsAdaptor*>(&adaptor))
    return firebase->QueuedEvents().size();
  if (auto* game = dynamic_cast<plix::analytics::GameAnalyticsAdaptor*>(&adaptor)) return game->QueuedEvents().size();
  return dynamic_cast<plix::analytics::FacebookAnalyticsAdaptor&>(adaptor).QueuedEvents().size();
}

TEST_P(ConsentGateTest, OnlyAGrantedAnalyticsConsentLetsEventsThrough) {
  const auto& [kind, consentCase] = GetParam();
  auto adaptor = kind.make();
  // Activated by the module before any decision, as its step usually reports first.
  adaptor->Activate();
  adaptor->ClearQueue();
  kind.track(*adaptor);
  // With {true, false} the first event waits, goes out on the grant, and the second is dropped
  // after the withdrawal: 1 sent, 0 queued.
  for (bool decision : consentCase.decisions) adaptor->SetConsent(decision);
  kind.track(*adaptor);
  EXPECT_EQ(kind.sent(*this), consentCase.sent);
  EXPECT_EQ(Queued(*adaptor), consentCase.queued);
}

// The static_cast to ConsentGateTest holds only while these kinds are used by that fixture, as
// nothing checks it at run time.
const AdaptorKind kKinds[] = {
    {"AppAnalytics", [] { return std::make_shared<plix::analytics::FirebaseAnalyticsAdaptor>(); },
     [](AnalyticsAdaptor& a) { a.TrackATTPopupOpened(); },
     [](plix_test::PlixTest& t) { return static_cast<ConsentGateTest&>(t).AppEvents(); }},
    {"GameAnalytics", [] { return std::make_shared<plix::analytics::GameAnalyticsAdaptor>(); },
     [](AnalyticsAdaptor& a) { a.TrackATTPopupOpened(); },
     [](plix_test::PlixTest& t) { return static_cast<ConsentGateTest&>(t).DesignEvents(); }},
    {"Social", [] { return std::make_shared<plix::analytics::FacebookAnalyticsAdaptor>(); },
     [](AnalyticsAdaptor& a) { a.TrackCustomEvent(TextArray{"Opened_Shop"}); },
     [](plix_test::PlixTest& t) { return static_cast<ConsentGateTest&>(t).SocialEvents(); }},
};

// Two events are tracked per run, so sent and queued adding up to less than 2 means that a refusal
// dropped the rest.
const ConsentCase kCases[] = {
    {"NoDecisionYet", {}, 0, 2},
    {"Granted", {true}, 2, 0},
    {"Refused", {false}, 0, 0},
    {"GrantedThenWithdrawn", {true, false}, 1, 0},
    {"RefusedThenGranted", {false, true}, 1, 0},
};

// Combine yields 3 x 5 = 15 runs, named like Social_Refused. GoogleTest needs these names to be
// unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Adaptors, ConsentGateTest,
                         testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<std::tuple<AdaptorKind, ConsentCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class ConsentGateUserIdTest : public plix_test::PlixTest {};

TEST_F(ConsentGateUserIdTest, TheUserIdWaitsForAGrantAndIsDroppedByARefusal) {
  bridge->Initialize({}, nullptr, nullptr);
  plix::analytics::FirebaseAnalyticsAdaptor granted;
  granted.SetUserId("user-1");
  EXPECT_FALSE(appAnalytics->UserId());
  granted.Activate();
  granted.SetConsent(true);
  EXPECT_EQ(appAnalytics->UserId(), "user-1");

  plix::analytics::GameAnalyticsAdaptor refused;
  // The id is set both before the refusal and after activation, so neither a waiting id nor a
  // later one may get through.
  refused.SetUserId("user-2");
  refused.SetConsent(false);
  refused.Activate();
  refused.ClearQueue();
  refused.SetUserId("user-2");
  EXPECT_FALSE(gameAnalytics->CustomId());
}

TEST_F(ConsentGateUserIdTest, TheSocialSdkIsNeitherInitialisedNorActivatedWithoutAGrant) {
  plix::analytics::FacebookAnalyticsAdaptor adaptor;
  adaptor.OnApplicationPause(false);
  adaptor.SetConsent(false);
  adaptor.OnApplicationPause(false);
  // The steps give any deferred start a chance to run before the journal is checked for being
  // empty.
  tw.Step(2);
  EXPECT_TRUE(social->sent().Entries().empty());
  EXPECT_FALSE(adaptor.IsAdaptorReady());
}

}  // namespace
}  // namespace analytics_test
