/*
 * Checks the holder that loads one record from the store, keeps it in memory and tells two kinds
 * of listeners about it. A dirty holder reads the store on RequestData, while a clean one
 * publishes what it has in memory. SaveData writes the record without telling anyone, so a change
 * is published by saving and then requesting. ResetData makes the holder dirty again. The fixture
 * writes the calls of both kinds of listeners into one list, so their order can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_data.h"
#include "sdk/data/tracking_data.h"
#include "tests/sdk/sdk_fixture.h"

namespace sdk_test {
namespace {

using plix::data::GameData;
using plix::data::PlayerData;
using Holder = GameData<PlayerData>;

constexpr const char* kKey = "player_data";
// Lists the members in the order in which the record is serialized, so after a save the text can
// be compared as a whole with just the changed value replaced.
constexpr const char* kStored = R"({"bestScore":12,"currentLevel":4,"mmr":7.5,"isSoundOn":false,"isVibrationOn":true})";

// Notes every call of the holder's listeners, in order.
class GameDataTest : public SdkTest {
 protected:
  // Each callback is identified by its target and a method name, here this and "OnResult" or
  // "OnData"; a later test uses the same pair to remove one.
  GameDataTest() {
    holder.SubscribeResultCallbackListener(
        Holder::ResultCallback(this, "OnResult", [this](std::type_index type, bool result, const std::string& message) {
          EXPECT_EQ(type, std::type_index(typeid(PlayerData)));
          calls.push_back(std::string(result ? "result true: " : "result false: ") + message);
        }));
    holder.SubscribeDataLoadedListener(Holder::OnDataLoadedCallback(this, "OnData", [this](const auto& data) {
      calls.push_back(data ? "data level " + std::to_string(data->currentLevel) : "data none");
    }));
  }

  Holder holder{kKey};
  std::vector<std::string> calls;
};

TEST_F(GameDataTest, ALoadTellsTheResultListenersFirstAndThenTheDataListeners) {
  engine::Prefs::SetString(kKey, kStored);
  // A new holder is dirty, which is why its first request goes to the store.
  EXPECT_TRUE(holder.Dirty());
  holder.RequestData();
  EXPECT_EQ(calls, (std::vector<std::string>{"result true: INFO: Data Loaded Succesfully", "data level 4"}));
  ASSERT_NE(holder.Data(), nullptr);
  EXPECT_EQ(holder.Data()->bestScore, 12);
  EXPECT_FLOAT_EQ(holder.Data()->mmr, 7.5f);
  EXPECT_FALSE(holder.Dirty());
  EXPECT_FALSE(holder.WaitingForResponse());
}

TEST_F(GameDataTest, AMissingRecordIsReportedOnlyToTheResultListeners) {
  holder.RequestData();
  // The data listener is not called after a failed load, so it does not receive an empty record at
  // this point.
  EXPECT_EQ(calls, (std::vector<std::string>{"result false: ERROR: Data does not exist"}));
  EXPECT_EQ(holder.Data(), nullptr);
  EXPECT_FALSE(holder.Dirty());

  // No longer dirty: the next request publishes the empty record as up to date.
  calls.clear();
  holder.RequestData();
  EXPECT_EQ(calls, (std::vector<std::string>{"data none", "result true: data is already up to date"}));
}

TEST_F(GameDataTest, AnUpToDateRequestTellsTheDataListenersFirstAndDoesNotReadTheStore) {
  engine::Prefs::SetString(kKey, kStored);
  holder.RequestData();
  // Changes the store behind the holder's back; level 99 would show up below if the request read
  // it. The data listener comes first here, the reverse of the order after a load.
  engine::Prefs::SetString(kKey, R"({"currentLevel":99})");
  calls.clear();
  holder.RequestData();
  EXPECT_EQ(calls, (std::vector<std::string>{"data level 4", "result true: data is already up to date"}));
}

TEST_F(GameDataTest, ARequestWhileWaitingForAResponseDoesNothing) {
  engine::Prefs::SetString(kKey, kStored);
  // Acts as if an earlier request were still open. The new request is dropped and not queued, and
  // the holder stays dirty so that a later one can still load.
  holder.WaitingForResponse(true);
  holder.RequestData();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(holder.Dirty());
  EXPECT_EQ(holder.Data(), nullptr);
}

TEST_F(GameDataTest, SavingAChangeAndRequestingAgainStoresAndRepublishesIt) {
  engine::Prefs::SetString(kKey, kStored);
  holder.RequestData();
  holder.Data()->currentLevel = 5;
  calls.clear();
  holder.SaveData();
  // Saving alone tells no listener; the request that follows publishes the changed record from
  // memory.
  EXPECT_TRUE(calls.empty());
  holder.RequestData();
  EXPECT_EQ(calls, (std::vector<std::string>{"data level 5", "result true: data is already up to date"}));
  EXPECT_EQ(engine::Prefs::GetString(kKey),
            R"({"bestScore":12,"currentLevel":5,"mmr":7.5,"isSoundOn":false,"isVibrationOn":true})");
}

TEST_F(GameDataTest, LastUpdateIsTheServerTimeOfEveryLoadAndNotOfASave) {
  EXPECT_EQ(holder.LastUpdate(), 0);
  SetServerTime(1'700'000'000'000);
  // The record is missing, yet the time is set: a failed load counts as an update too.
  holder.RequestData();
  EXPECT_EQ(holder.LastUpdate(), 1'700'000'000'000);

  engine::Prefs::SetString(kKey, kStored);
  SetServerTime(1'700'000'005'000);
  // Without the reset, the holder would count as up to date and the request would not read the
  // newly stored text.
  holder.ResetData();
  holder.RequestData();
  EXPECT_EQ(holder.LastUpdate(), 1'700'000'005'000);

  SetServerTime(1'700'000'009'000);
  holder.SaveData();
  EXPECT_EQ(holder.LastUpdate(), 1'700'000'005'000);
}

TEST_F(GameDataTest, ResetDataMakesTheNextRequestLoadAgainAndKeepsTheListeners) {
  engine::Prefs::SetString(kKey, kStored);
  holder.RequestData();
  engine::Prefs::SetString(kKey, R"({"currentLevel":9})");
  holder.ResetData();
  // Cleared after the reset, so the list holds what the second request caused. That it is not
  // empty shows that the listeners stayed subscribed.
  calls.clear();
  holder.RequestData();
  EXPECT_EQ(calls, (std::vector<std::string>{"result true: INFO: Data Loaded Succesfully", "data level 9"}));
}

TEST_F(GameDataTest, ANewCallbackForTheSameTargetAndMethodRemovesTheEarlierOne) {
  // A callback without a function is enough for removal, because the match is made on target and
  // method name. The next line names a method that was not subscribed, so the data listener stays.
  holder.UnsubscribeResultCallbackListener(Holder::ResultCallback(this, "OnResult"));
  holder.UnsubscribeDataLoadedListener(Holder::OnDataLoadedCallback(this, "Elsewhere"));
  engine::Prefs::SetString(kKey, kStored);
  holder.RequestData();
  EXPECT_EQ(calls, (std::vector<std::string>{"data level 4"}));
}

TEST_F(GameDataTest, AStoredTextThatIsNotTheRecordCountsAsMissingWithAnErrorLine) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The three texts fail at different stages: the first does not parse, the second parses but is
  // not an object, and the third is an object with a member of the wrong type.
  for (auto [text, reason] :
       {Case{R"({"bestScore":12,"currentLe)", "it is not JSON"}, Case{"[1,2]", "expected an object"},
        Case{R"({"bestScore":"twelve"})", "member 'bestScore': expected an integer"}}) {
    SCOPED_TRACE(text);
    // Each case needs a new holder, because a failed load also clears the dirty state and the next
    // request would not read the store.
    Holder fresh(kKey);
    std::vector<std::string> results;
    fresh.SubscribeResultCallbackListener([&](std::type_index, bool result, const std::string& message) {
      results.push_back((result ? "+" : "-") + message);
    });
    engine::Prefs::SetString(kKey, text);
    tw.log().Clear();
    fresh.RequestData();
    EXPECT_EQ(results, (std::vector<std::string>{"-ERROR: Data does not exist"}));
    EXPECT_EQ(fresh.Data(), nullptr);
    auto errors = tw.log().texts(engine::LogLevel::Error);
    // Checked with ASSERT because errors[0] is read next and must exist.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string("[DATA] The stored record \"player_data\" cannot be read (") + reason +
                             "); it is treated as missing.");
  }
}

TEST_F(GameDataTest, SixtyFourBitValuesSurviveASaveAndAReloadExactly) {
  const std::int64_t sessionId = 17'000'000'000'001'234;  // above 2^53: a double would round it
  const std::int64_t start = 1'700'000'000'123;
  GameData<plix::data::TrackingData> tracking("tracking_data");
  tracking.Data(std::make_shared<plix::data::TrackingData>(3, 1, 1, start, start - 1, start, start - 2, 42, 19675,
                                                           start, false, sessionId, 0.1));
  tracking.SaveData();
  // A second holder with the same key gets its values from the stored text alone, so nothing can
  // be carried over in memory.
  GameData<plix::data::TrackingData> reloaded("tracking_data");
  reloaded.RequestData();
  ASSERT_NE(reloaded.Data(), nullptr);
  EXPECT_EQ(reloaded.Data()->SessionID(), sessionId);
  EXPECT_EQ(reloaded.Data()->LastFocusLostTime(), start - 2);
  // Compared exactly and not within a tolerance, so the stored text has to hold enough digits to
  // restore the same double.
  EXPECT_EQ(reloaded.Data()->IAPRevenue(), 0.1);
  // Serializing the reloaded record has to give the same text again, which also covers the members
  // not checked one by one above.
  EXPECT_EQ(engine::json::Serialize(*reloaded.Data()), engine::Prefs::GetString("tracking_data"));
}

}  // namespace
}  // namespace sdk_test
