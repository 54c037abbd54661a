#include <gtest/gtest.h>

#include "sdk/platform/dere_razuredu.h"
#include "tests/support/test_world.h"

namespace {

using plix::platform::LocalDereRazuredu;

constexpr auto kKey = LocalDereRazuredu::ConsentStorageKey;

TEST(LocalConsentRecord, IsStoredAsJsonUnderTheBridgesKeyAndReadAtTheNextStart) {
  testing_support::TestWorld tw;
  {
    LocalDereRazuredu bridge;
    bridge.Initialize({}, nullptr, nullptr);
    bridge.ConsentData()->ATTPermittedForPlix = true;
    bridge.UpdateUserConsent(false, true);
  }
  EXPECT_EQ(engine::Prefs::GetString(kKey),
            R"({"AdConsent":false,"AnalyticsConsent":true,"ConsentApplicabilityCollected":false,)"
            R"("ConsentApplicabilityResponseReceived":false,"ATTPermittedForPlix":true,"ATTPermittedForIOS":false,)"
            R"("NativeATTPopUpResponded":false,"ATTStatus":0})");

  LocalDereRazuredu next;
  EXPECT_FALSE(next.ConsentData()->ATTPermittedForPlix) << "nothing is read before the bridge starts";
  next.Initialize({}, nullptr, nullptr);
  auto record = next.ConsentData();
  EXPECT_TRUE(record->ATTPermittedForPlix);
  EXPECT_TRUE(record->AnalyticsConsent);
  EXPECT_FALSE(record->AdConsent);
}

TEST(LocalConsentRecord, AStoredRecordThatCannotBeReadCountsAsNoConsentAndStaysUntilTheNextSave) {
  testing_support::TestWorld tw;
  engine::Prefs::SetString(kKey, R"({"AdConsent": "yes")");
  LocalDereRazuredu bridge;
  bridge.Initialize({}, nullptr, nullptr);
  EXPECT_TRUE(tw.log().Contains("[CONSENT] The stored consent record cannot be read"));
  auto record = bridge.ConsentData();
  EXPECT_FALSE(record->AdConsent || record->AnalyticsConsent || record->ATTPermittedForPlix);
  EXPECT_EQ(engine::Prefs::GetString(kKey), R"({"AdConsent": "yes")");
  bridge.SaveUserConsentData();
  EXPECT_EQ(engine::Prefs::GetString(kKey).substr(0, 19), R"({"AdConsent":false,)");
}

}  // namespace
