/*
 * Exercises JSON reading and writing, through typed records and through parsed documents. A record
 * type lists its members in JsonFields and an enum its names in EnumNames; Serialize, Deserialize,
 * FromJson and ReadRecordText are then run against the same Sample record. Failures come back as
 * error values, and one inside a member names that member. Later tests build objects of several
 * sizes to check member order and lookup, then look at the text of parse errors and at the size
 * limit.
 */
#include "engine/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace json = engine::json;

enum class Mood { Calm, Angry };

}  // namespace

// The specialisation has to stand in a scope that encloses engine, which is why the unnamed
// namespace is closed before it and opened again after. The names follow enumerator order: Calm at
// 0, Angry at 1.
template <>
struct engine::EnumNames<Mood> {
  static constexpr std::array<std::string_view, 2> names{"Calm", "Angry"};
};

namespace {

struct Inner {
  int a = 1;
  static constexpr auto JsonFields() { return std::make_tuple(json::Field("a", &Inner::a)); }
};

// Covers the member kinds under test. Defaults such as 3 and 0.5 differ from zero, so a member
// that kept its default can be told from one that was reset.
struct Sample {
  std::string name = "default";
  std::int64_t sessionId = 0;
  int count = 3;
  float ratio = 0.5f;
  bool flag = false;
  std::vector<int> list;
  Inner inner;
  std::optional<std::string> note;
  Mood mood = Mood::Calm;

  // The order of this tuple is the order of the written text, and the strings are the member names
  // in it.
  static constexpr auto JsonFields() {
    using json::Field;
    return std::make_tuple(Field("name", &Sample::name), Field("sessionId", &Sample::sessionId),
                           Field("count", &Sample::count), Field("ratio", &Sample::ratio), Field("flag", &Sample::flag),
                           Field("list", &Sample::list), Field("inner", &Sample::inner), Field("note", &Sample::note),
                           Field("mood", &Sample::mood));
  }
};

TEST(JsonRecord, WritesMembersInDeclarationOrder) {
  Sample s;
  s.name = "x";
  s.ratio = 0.1f;
  s.list = {1, 2};
  // The empty optional note is left out altogether, the enum is written by name, and 0.1f appears
  // in its short form rather than as the digits of its widened double.
  EXPECT_EQ(
      json::Serialize(s),
      R"({"name":"x","sessionId":0,"count":3,"ratio":0.1,"flag":false,"list":[1,2],"inner":{"a":1},"mood":"Calm"})");
}

TEST(JsonRecord, SixtyFourBitValuesSurviveExactly) {
  Sample s;
  s.sessionId = 17'000'000'000'000'001'23LL;  // beyond 2^53
  auto back = json::Deserialize<Sample>(json::Serialize(s));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->sessionId, s.sessionId);
  s.sessionId = std::numeric_limits<std::int64_t>::max();
  // As a double this maximum would round up to 2^63, which no longer fits the type.
  EXPECT_EQ(json::Deserialize<Sample>(json::Serialize(s))->sessionId, s.sessionId);
}

TEST(JsonRecord, MissingMembersKeepTheirDefaults) {
  auto s = json::Deserialize<Sample>(R"({"count":9,"note":"hi","mood":"Angry","unknown":true})");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s->count, 9);
  EXPECT_EQ(s->name, "default");
  EXPECT_FLOAT_EQ(s->ratio, 0.5f);
  EXPECT_EQ(s->note, "hi");
  EXPECT_EQ(s->mood, Mood::Angry);
}

TEST(JsonRecord, MalformedInputIsAnErrorValue) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  // The numbers fail at different stages. 4294967296 is 2^32 and would wrap to 0 in a 32-bit int;
  // 1e308 fits a double but not a float, so the member refuses it; 1e400 fits neither, so parsing
  // already fails. The index in "[1]" counts from zero.
  for (auto c : {Case{"{not json", "malformed JSON"}, Case{"", "malformed JSON"}, Case{"[1,2]", "expected an object"},
                 Case{R"({"count":"three"})", "member 'count': expected an integer"},
                 Case{R"({"count":4294967296})", "member 'count': integer out of range"},
                 Case{R"({"list":[1,"x"]})", "member 'list': [1]: expected an integer"},
                 Case{R"({"ratio":1e308})", "member 'ratio': number out of range"},
                 Case{R"({"ratio":-3.5e38})", "member 'ratio': number out of range"},
                 Case{R"({"ratio":1e400})", "malformed JSON"},
                 Case{R"({"mood":"Sleepy"})", "member 'mood': not one of the type's names"}}) {
    auto s = json::Deserialize<Sample>(c.text);
    ASSERT_FALSE(s.ok()) << c.text;
    EXPECT_NE(s.error().find(c.fragment), std::string::npos) << c.text << " -> " << s.error();
  }
}

// Floats take every number of their range, down to those too small to be told from zero.
TEST(JsonRecord, FloatsReadAcrossTheirWholeRange) {
  struct Case {
    const char* text;
    float ratio;
  };
  // 1e-50 is below the smallest float and reads as zero instead of failing. The twenty-digit
  // integer is larger than a signed 64-bit value can be, yet it is still a valid float.
  for (auto c : {Case{R"({"ratio":3.4e38})", 3.4e38f}, Case{R"({"ratio":-3.4e38})", -3.4e38f},
                 Case{R"({"ratio":1e-50})", 0.0f}, Case{R"({"ratio":12345678901234567890})", 1.2345679e19f}}) {
    auto s = json::Deserialize<Sample>(c.text);
    ASSERT_TRUE(s.ok()) << c.text << " -> " << s.error();
    EXPECT_FLOAT_EQ(s->ratio, c.ratio) << c.text;
  }
  auto shift = json::Deserialize<engine::Vector3>(R"({"x":1,"y":1e308})");
  ASSERT_FALSE(shift.ok());
  EXPECT_EQ(shift.error(), "member 'y': number out of range");
}

TEST(JsonRecord, FailedReadLeavesTheTargetUntouched) {
  Sample s;
  s.count = 11;
  auto parsed = json::Parse(R"({"name":"changed","count":"bad"})");
  ASSERT_TRUE(parsed.ok());
  // The name is valid and listed before the bad count, so a reader that stored members as it went
  // would leave "changed" behind.
  EXPECT_FALSE(json::FromJson(*parsed, s).ok());
  EXPECT_EQ(s.name, "default");
  EXPECT_EQ(s.count, 11);
}

}  // namespace

namespace {

// Reading a record from its text member by member gives what parsing the whole document gives, for
// flat texts and for the others alike.
TEST(JsonRecordText, ReadsAsTheWholeDocumentWould) {
  // Accepted and refused texts are mixed on purpose: the expected outcome is not written here,
  // since the test asks just that both readers agree on it.
  const char* texts[] = {
      R"({"name":"x","sessionId":1700000000000123,"count":-4,"ratio":0.25,"flag":true,"list":[1,2],"mood":1})",
      R"({})",
      R"( { "count" : 7 , "list" : [ ] , "note" : null } )",
      R"({"count":7,"count":8})",
      R"({"name":"caf\u00e9 \"au lait\"","ratio":1e-3,"unknown":[true,null,"a"]})",
      R"({"name":"ünïcode","inner":{"a":9}})",
      R"({"ratio":-0,"sessionId":-9223372036854775808,"count":2.0})",
      R"({"count":99999999999})",
      R"({"list":[1,"2"]})",
      R"({"mood":"Grumpy"})",
      R"({"count":1)",
      R"({"count":01})",
      R"({"count":1} trailing)",
      R"([1,2])",
      R"(not json)",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Sample whole;
    // A list that is not empty at the start shows whether a reader appends to it, or clears it
    // before failing.
    whole.list = {5};
    Sample direct = whole;
    auto parsed = json::Parse(text);
    std::string error;
    // When parsing fails the record is not touched at all, so the direct reader must leave its own
    // alone too. For the text with "trailing" after it, count must stay 3 although a valid count
    // of 1 comes first.
    bool wholeOk = parsed.ok() && json::ReadRecord(*parsed, whole, error);
    auto status = json::ReadRecordText(text, direct);
    EXPECT_EQ(status.ok(), wholeOk) << status.error();
    EXPECT_EQ(json::Serialize(direct), json::Serialize(whole));
  }
}

// An object of `members` numbered members, in descending order so that document order is not sorted
// order.
std::string ManyMembers(int members) {
  std::string text = "{";
  // For 3 members the text is {"k2":2,"k1":1,"k0":0}; the comma is skipped after k0, which comes
  // last.
  for (int i = members - 1; i >= 0; --i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    if (i > 0) text += ",";
  }
  return text + "}";
}

class JsonObjectSize : public ::testing::TestWithParam<int> {};

TEST_P(JsonObjectSize, KeepsDocumentOrderAndFindsEveryMember) {
  int members = GetParam();
  auto text = ManyMembers(members);
  auto parsed = json::Parse(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ASSERT_EQ(parsed->size(), static_cast<std::size_t>(members));
  EXPECT_EQ(parsed->begin().key(), "k" + std::to_string(members - 1));
  // Small objects are checked member by member, since 40 / 50 is 0 and the step becomes 1. With
  // 100000 members the step is 2000, which makes 50 lookups.
  for (int i = 0; i < members; i += std::max(1, members / 50)) {
    auto it = parsed->find("k" + std::to_string(i));
    ASSERT_NE(it, parsed->end()) << i;
    EXPECT_EQ(*it, i);
  }
  EXPECT_FALSE(parsed->contains("k" + std::to_string(members)));
  EXPECT_EQ(parsed->dump(), text);
}

TEST_P(JsonObjectSize, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
  int members = GetParam();
  auto text = ManyMembers(members);
  // The closing brace becomes a comma so that the first key can be added again. With 3 members the
  // text ends in "k0":0,"k2":"last"}.
  text.back() = ',';
  text += "\"k" + std::to_string(members - 1) + "\":\"last\"}";
  auto parsed = json::Parse(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->size(), static_cast<std::size_t>(members));
  EXPECT_EQ(parsed->begin().value(), "last");
}

TEST_P(JsonObjectSize, ErasingAndSettingKeepTheOrderOfTheRest) {
  int members = GetParam();
  auto object = json::Parse(ManyMembers(members)).value();
  EXPECT_EQ(object.erase("k" + std::to_string(members - 1)), 1u);
  EXPECT_EQ(object.erase("absent"), 0u);
  object["added"] = true;
  object["k0"] = "changed";
  // One member was erased and one added, while setting k0 replaced a value in place, so the size
  // is back where it began.
  ASSERT_EQ(object.size(), static_cast<std::size_t>(members));
  EXPECT_EQ(object.begin().key(), "k" + std::to_string(members - 2));
  EXPECT_EQ(std::prev(object.end()).key(), "added");
  EXPECT_EQ(object["k0"], "changed");
  EXPECT_EQ(object.find("k1").key(), "k1");
  // Copies and comparisons see the members in order.
  auto copy = object;
  EXPECT_EQ(copy, object);
  // Changing the copy must not reach the object it was made from.
  copy["added"] = false;
  EXPECT_NE(copy, object);
}

// Small objects are searched in place, larger ones through their index; 100 000 is the size a
// hostile stored event or remote values file had.
INSTANTIATE_TEST_SUITE_P(Members, JsonObjectSize, ::testing::Values(3, 16, 40, 100000),
                         [](const auto& info) { return std::to_string(info.param) + "Members"; });

TEST(JsonParse, ErrorsNeverQuoteTheDocument) {
  // The three texts break in different places: an unterminated long string, a word that begins
  // like true, and a bare word inside an array.
  for (const std::string& text : std::vector<std::string>{"\"" + std::string(5000, 's') + "secret",
                                                          "{\"key\": tsecretsecret}", "[1, 2, secretsecret]"}) {
    auto parsed = json::Parse(text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find("malformed JSON: "), std::string::npos) << parsed.error();
    EXPECT_EQ(parsed.error().find("secret"), std::string::npos) << parsed.error();
  }
}

TEST(JsonParse, ADocumentLargerThanTheCapIsRefusedUnread) {
  // The two quotes count as well, so this text is two bytes over the cap. The last check takes two
  // characters off and lands exactly on the cap, which is accepted.
  std::string text = "\"" + std::string(json::kMaxDocumentBytes, 'x') + "\"";
  auto parsed = json::Parse(text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), "a document of " + std::to_string(text.size()) + " bytes is larger than the " +
                                std::to_string(json::kMaxDocumentBytes) + " bytes a document may have");
  EXPECT_TRUE(json::Parse("\"" + std::string(json::kMaxDocumentBytes - 2, 'x') + "\"").ok());
}

}  // namespace
