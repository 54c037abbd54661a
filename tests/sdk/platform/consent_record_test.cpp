/*
 * Checks that the local bridge writes its whole consent record as JSON and that a second bridge
 * reads it back, with the shared preferences as the only link between the two.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/kelto/kelto_types.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "sdk/platform/local_dere_razuredu.h"
#include "tests/support/test_world.h"

namespace {

using plix::platform::LocalDereRazuredu;

const std::string kKey = plix::platform::StorableData<plix::platform::UserConsentData>::StorageKey();

TEST(LocalConsentRecord, IsStoredAsJsonUnderTheBridgesKeyAndReadAtTheNextStart) {
  testing_support::TestWorld tw;
  {
    LocalDereRazuredu bridge;
    bridge.Initialize({}, nullptr, nullptr);
    // This flag is set on the record itself; UpdateUserConsent then stores the whole record, so
    // the flag is saved along with the two consents.
    bridge.ConsentData()->ATTPermittedForPlix = true;
    bridge.UpdateUserConsent(false, true);
  }
  // Compared as text, so member order counts too.
  EXPECT_EQ(engine::Prefs::GetString(kKey),
            R"({"_adConsent":false,"_analyticsConsent":true,"_consentApplicabilityCollected":false,)"
            R"("_consentApplicabilityResponseReceived":false,"_ATTPermittedForPlix":true,"_ATTPermittedForIOS":false,)"
            R"("_nativeATTPopUpResponded":false,"_ATTStatus":-1})");

  LocalDereRazuredu next;
  EXPECT_FALSE(next.ConsentData()->ATTPermittedForPlix) << "nothing is read before the bridge starts";
  next.Initialize({}, nullptr, nullptr);
  auto record = next.ConsentData();
  EXPECT_TRUE(record->ATTPermittedForPlix);
  EXPECT_TRUE(record->AnalyticsConsent);
  EXPECT_FALSE(record->AdConsent);
}

}  // namespace
