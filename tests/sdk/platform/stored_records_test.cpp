#include "sdk/platform/stored_records.h"

#include <gtest/gtest.h>

#include "sdk/platform/stored_event.h"
#include "tests/support/test_world.h"

namespace {

using backend::kelto::AnalyticsEvent;
using plix::platform::PlixEventLookup;
using plix::platform::StorableData;
using plix::platform::UserConsentData;
using plix::platform::UserLoginData;

TEST(StoredRecords, EachRecordIsStoredAsItsFieldsUnderItsTypeName) {
  testing_support::TestWorld tw;
  StorableData<UserLoginData> login;
  login.Data(std::make_shared<UserLoginData>("token", "user", "device"));
  login.Save();
  StorableData<UserConsentData> consent;
  consent.DataOrDefault()->AdConsent = true;
  consent.Save();
  StorableData<PlixEventLookup> lookup;
  lookup.Data(std::make_shared<PlixEventLookup>("a,b,"));
  lookup.Save();

  EXPECT_EQ(tw.prefs().GetString("plix_platform_UserLoginData"),
            R"({"_authToken":"token","_plixUserId":"user","_deviceToken":"device"})");
  EXPECT_EQ(tw.prefs().GetString("plix_platform_UserConsentData"),
            R"({"_adConsent":true,"_analyticsConsent":false,"_consentApplicabilityCollected":false,)"
            R"("_consentApplicabilityResponseReceived":false,"_ATTPermittedForPlix":false,"_ATTPermittedForIOS":false,)"
            R"("_nativeATTPopUpResponded":false,"_ATTStatus":-1})");
  EXPECT_EQ(tw.prefs().GetString("plix_platform_PlixEventLookup"), R"({"_eventLookup":"a,b,"})");

  StorableData<UserLoginData> read;
  read.Load();
  ASSERT_TRUE(read.Data());
  EXPECT_EQ(read.Data()->PlixUserID, "user");
}

TEST(StoredRecords, AMissingRecordIsAbsentUntilReadAndThenTheDefaultWhichIsNotStored) {
  testing_support::TestWorld tw;
  StorableData<UserConsentData> consent;
  consent.Load();
  EXPECT_FALSE(consent.Data());
  auto record = consent.DataOrDefault();
  EXPECT_FALSE(record->AdConsent || record->AnalyticsConsent || record->ATTPermittedForPlix);
  EXPECT_EQ(record->ATTStatus, -1);
  EXPECT_FALSE(tw.prefs().HasKey("plix_platform_UserConsentData"));
}

TEST(StoredRecords, UnreadableTextLeavesNoRecordAndSaysSo) {
  for (const char* text : {"{broken", "[1,2]", R"({"_authToken": 3})"}) {
    SCOPED_TRACE(text);
    testing_support::TestWorld tw;
    tw.prefs().SetString("plix_platform_UserLoginData", text);
    StorableData<UserLoginData> login;
    login.Data(std::make_shared<UserLoginData>("old", "old", "old"));
    login.Load();
    EXPECT_FALSE(login.Data());
    EXPECT_TRUE(tw.log().Has("Json Data is corrupted or invalid"));
    EXPECT_EQ(login.DataOrDefault()->AuthToken, "");
  }
}

TEST(StoredEvents, AnEventReadsBackWithExactlyTheFieldsThatWereSet) {
  AnalyticsEvent full;
  full.__set_name("Level_Start");
  full.__set_timestamp(1700000000123);
  full.__set_data(backend::kelto::TextMap{{"b", "2"}, {"a", "1"}});
  full.__set_replay_id("r-1");
  full.__set_gameSessionID(77);
  full.__set_isOffline(true);
  AnalyticsEvent sparse;
  sparse.__set_name("No_Session");
  sparse.__set_replay_id("r-2");
  for (const auto& event : {full, sparse}) {
    SCOPED_TRACE(event.name);
    auto read = plix::platform::FromStoredEventJson(plix::platform::ToStoredEventJson(event));
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_TRUE(*read);
    EXPECT_TRUE(**read == event) << "the same event, presence flags included";
  }
  auto read = plix::platform::FromStoredEventJson(plix::platform::ToStoredEventJson(full));
  EXPECT_EQ((*read)->data.begin()->first, "b") << "parameters keep their order";
  EXPECT_EQ(plix::platform::StoredEventKey("r-1"), "plix_event_r-1");
}

TEST(StoredEvents, MemberOrderCarriesNoMeaningAndBadTextIsAnErrorThatQuotesNoValue) {
  auto reordered = plix::platform::FromStoredEventJson(
      R"({"__isset":{"name":true,"replay_id":true,"isOffline":false},"IsOffline":true,"Replay_id":"r","Name":"N"})");
  ASSERT_TRUE(reordered.ok());
  EXPECT_EQ((*reordered)->name, "N");
  EXPECT_FALSE((*reordered)->__isset.isOffline) << "the flags decide, not the member";
  auto withoutFlags = plix::platform::FromStoredEventJson(R"({"Name":"N","Data":null,"Timestamp":5})");
  ASSERT_TRUE(withoutFlags.ok());
  EXPECT_TRUE((*withoutFlags)->__isset.timestamp);
  EXPECT_FALSE((*withoutFlags)->__isset.data);
  auto null = plix::platform::FromStoredEventJson("null");
  ASSERT_TRUE(null.ok());
  EXPECT_FALSE(*null);

  struct Case {
    const char* text;
    const char* error;
  };
  for (const auto& c :
       {Case{R"({"Name": "secret-value)", "is not JSON"}, Case{"[1]", "is not an object"},
        Case{R"({"Timestamp":"secret-value","__isset":{"timestamp":true}})",
             R"("Timestamp" is set but not an integer)"},
        Case{R"({"Data":{"k":7},"__isset":{"data":true}})", R"("Data" is set but not an object of texts)"},
        Case{R"({"__isset":{"name":"yes"}})", R"(flag "name" that is not a boolean)"}}) {
    SCOPED_TRACE(c.text);
    auto read = plix::platform::FromStoredEventJson(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    EXPECT_EQ(read.error().find("secret-value"), std::string::npos);
  }
}

}  // namespace
