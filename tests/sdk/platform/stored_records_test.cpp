/*
 * Checks the text forms in which platform records and analytics events are stored. Records go
 * through StorableData, which saves a record as JSON under a preference key made from its type
 * name and loads it back from there. Events go through ToStoredEventJson and FromStoredEventJson,
 * whose result separates a failed read from a successful read that holds no event. The exact texts
 * are pinned, so a changed member name or order fails here before already stored data becomes
 * unreadable.
 */
#include "sdk/platform/stored_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
  // DataOrDefault hands out the record that the holder keeps, so a change made through the pointer
  // is what Save writes.
  consent.DataOrDefault()->AdConsent = true;
  consent.Save();
  StorableData<PlixEventLookup> lookup;
  lookup.Data(std::make_shared<PlixEventLookup>("a,b,"));
  lookup.Save();

  // The stored member names differ from the C++ field names, as with _plixUserId and PlixUserID,
  // so renaming a field must leave the stored name alone.
  EXPECT_EQ(tw.prefs().GetString("plix_platform_UserLoginData"),
            R"({"_authToken":"token","_plixUserId":"user","_deviceToken":"device"})");
  EXPECT_EQ(tw.prefs().GetString("plix_platform_UserConsentData"),
            R"({"_adConsent":true,"_analyticsConsent":false,"_consentApplicabilityCollected":false,)"
            R"("_consentApplicabilityResponseReceived":false,"_ATTPermittedForPlix":false,"_ATTPermittedForIOS":false,)"
            R"("_nativeATTPopUpResponded":false,"_ATTStatus":-1})");
  EXPECT_EQ(tw.prefs().GetString("plix_platform_PlixEventLookup"), R"({"_eventLookup":"a,b,"})");

  // A second holder starts without the record, so what it returns can only come from the stored
  // text.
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
  // The default status is -1 and not 0, so a value-initialised integer would not do.
  EXPECT_EQ(record->ATTStatus, -1);
  EXPECT_FALSE(tw.prefs().HasKey("plix_platform_UserConsentData"));
}

TEST(StoredRecords, UnreadableTextLeavesNoRecordAndSaysSo) {
  // Three kinds of failure: text that is no JSON, JSON that is no object, and an object with a
  // number where a text belongs.
  for (const char* text : {"{broken", "[1,2]", R"({"_authToken": 3})"}) {
    SCOPED_TRACE(text);
    // A new world for each text gives it its own log, so a message from an earlier round cannot
    // satisfy the check.
    testing_support::TestWorld tw;
    tw.prefs().SetString("plix_platform_UserLoginData", text);
    StorableData<UserLoginData> login;
    // A record is already held before loading, which shows that a failed load drops it instead of
    // leaving old data in place.
    login.Data(std::make_shared<UserLoginData>("old", "old", "old"));
    login.Load();
    EXPECT_FALSE(login.Data());
    EXPECT_TRUE(tw.log().Has("Json Data is corrupted or invalid"));
    EXPECT_EQ(login.DataOrDefault()->AuthToken, "");
  }
}

// An event with every field set.
AnalyticsEvent FullEvent() {
  // The __set_ methods store the value and raise the matching __isset flag, while a plain
  // assignment would leave the flag down.
  AnalyticsEvent full;
  full.__set_name("Level_Start");
  // Larger than 32 bits can hold, so a narrowing conversion on the way would show.
  full.__set_timestamp(1700000000123);
  // The keys are out of alphabetical order on purpose of the order check: a container that sorts
  // would put "a" first.
  full.__set_data(backend::kelto::TextMap{{"b", "2"}, {"a", "1"}});
  full.__set_replay_id("r-1");
  full.__set_gameSessionID(77);
  full.__set_isOffline(true);
  return full;
}

TEST(StoredEvents, AnEventReadsBackWithExactlyTheFieldsThatWereSet) {
  auto full = FullEvent();
  AnalyticsEvent sparse;
  sparse.__set_name("No_Session");
  sparse.__set_replay_id("r-2");
  for (const auto& event : {full, sparse}) {
    SCOPED_TRACE(event.name);
    // The result has two layers: ok() says whether the text could be read, and the pointer inside
    // says whether it held an event.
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
  // With no flags in the text, presence follows the members: the timestamp has a value and counts
  // as set, while the null data counts as unset.
  auto withoutFlags = plix::platform::FromStoredEventJson(R"({"Name":"N","Data":null,"Timestamp":5})");
  ASSERT_TRUE(withoutFlags.ok());
  EXPECT_TRUE((*withoutFlags)->__isset.timestamp);
  EXPECT_FALSE((*withoutFlags)->__isset.data);
  // A stored null is a valid read without an event, so callers must check the pointer even after
  // ok().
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
    // The message may name the member but not repeat its content. Two of the five texts carry this
    // marker, one in broken JSON and one in a member of the wrong type.
    EXPECT_EQ(read.error().find("secret-value"), std::string::npos);
  }
}

// The written text is read straight from the text; any other form of it goes to the JSON parser. Both
// must read each text as the parsed document says.
TEST(StoredEvents, EachFormOfTheStoredTextReadsAsTheDocumentSays) {
  const std::string written = plix::platform::ToStoredEventJson(FullEvent());
  // The cases below edit this text by searching for pieces of it, so the test stops here if the
  // written form differs.
  ASSERT_EQ(written, R"({"Name":"Level_Start","Timestamp":1700000000123,"Data":{"b":"2","a":"1"},"Replay_id":"r-1",)"
                     R"("GameSessionID":77,"IsOffline":true,"__isset":{"name":true,"timestamp":true,"data":true,)"
                     R"("replay_id":true,"gameSessionID":true,"isOffline":true}})");
  struct Case {
    const char* name;
    // The first occurrence of `from` in the written text is replaced by `to`.
    const char* from;
    const char* to;
    // How the event read differs from the full event; unused when `error` is given.
    std::function<void(AnalyticsEvent&)> change;
    const char* error = nullptr;
  };
  auto same = [](AnalyticsEvent&) {};
  // The last five cases must fail. Among them, -9223372036854775809 is one below the smallest
  // signed 64-bit integer and must be refused, not wrapped or rounded.
  const Case cases[] = {
      {"as written", "", "", same},
      {"spaces between tokens", R"(,"Timestamp":)", R"( , "Timestamp" : )", same},
      {"members in another order", R"("Name":"Level_Start","Timestamp":1700000000123)",
       R"("Timestamp":1700000000123,"Name":"Level_Start")", same},
      {"an escaped text", R"("Level_Start")", R"("Level_\"Start\"")",
       [](AnalyticsEvent& e) { e.__set_name("Level_\"Start\""); }},
      {"a text beyond ASCII", R"("Level_Start")", "\"Nivel_\\u00dcbung \xc3\x9c\"",
       [](AnalyticsEvent& e) {
         // The literal is split because "b" is a hex digit and would otherwise be read as part of
         // the \x9c escape. The escaped and the raw letter in the text must both come out as the
         // same two UTF-8 bytes.
         e.__set_name(
             "Nivel_\xc3\x9c"
             "bung \xc3\x9c");
       }},
      {"a negative integer", "1700000000123", "-42", [](AnalyticsEvent& e) { e.__set_timestamp(-42); }},
      {"a repeated parameter", R"({"b":"2","a":"1"})", R"({"b":"2","a":"1","b":"3"})",
       [](AnalyticsEvent& e) {
         // The later "b" wins, so 3 replaces 2 and two parameters remain.
         e.__set_data(backend::kelto::TextMap{{"b", "3"}, {"a", "1"}});
       }},
      {"no parameters", R"({"b":"2","a":"1"})", "{}",
       [](AnalyticsEvent& e) { e.__set_data(backend::kelto::TextMap{}); }},
      {"a field its flag leaves unset", R"("gameSessionID":true)", R"("gameSessionID":false)",
       [](AnalyticsEvent& e) {
         // Assigned directly because the setter would raise the flag again. The text still holds
         // 77, but its flag says the field is unset.
         e.gameSessionID = 0;
         e.__isset.gameSessionID = false;
       }},
      {"a set text written as null", R"("r-1")", "null", nullptr, R"("Replay_id" is set but not a text)"},
      {"a fraction", ":77,", ":77.5,", nullptr, R"("GameSessionID" is set but not an integer)"},
      {"an integer beyond 64 bits", "1700000000123", "-9223372036854775809", nullptr,
       R"("Timestamp" is set but not an integer)"},
      {"a leading zero", "1700000000123", "01700000000123", nullptr, "is not JSON"},
      {"text after the object", "}}", "}}x", nullptr, "is not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = written;
    // An empty `from` is found at position 0 and replaced by nothing, which leaves the text as
    // written.
    auto at = text.find(c.from);
    // Without this check, a piece that no longer occurs in the text would go unnoticed as the
    // cause of a failing case.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.from).size(), c.to);
    auto read = plix::platform::FromStoredEventJson(text);
    // Error cases end here because their `change` is empty, and calling an empty std::function
    // throws.
    if (c.error) {
      ASSERT_FALSE(read.ok());
      EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
      continue;
    }
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_TRUE(*read);
    // Built anew for each case, since `change` edits the event in place.
    auto expected = FullEvent();
    c.change(expected);
    EXPECT_TRUE(**read == expected);
    EXPECT_EQ((*read)->name, expected.name);
    EXPECT_EQ((*read)->data, expected.data);
  }
}

}  // namespace
