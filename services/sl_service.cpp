/*
 * Answers SL's calls from the settings' tables and the stored events. Make fills in missing
 * settings and launches the service, which puts Handler behind the generated processor. Apart from
 * login, each call first checks its session, and a rejection leaves as a thrown ServiceError.
 * Token balances are not stored: each request computes one from a table row and the completed
 * levels found in the store.
 */
#include "services/sl_service.h"

#include "engine/invariant.h"
#include "engine/resources.h"

namespace services {
namespace {

using namespace backend::sl;

constexpr const char* kLevelCompleted = "Level_Completed";
constexpr const char* kSelectedNftId = "selected_nft_id";

// The accepted "Level_Completed" events played with `nftId` selected.
int LevelsCompletedWith(ServiceStore& store, const std::string& nftId) {
  int count = 0;
  for (const auto& event : store.Events()) {
    // An absent name compares unequal to the constant, so nameless events are skipped too.
    if (event.name != kLevelCompleted || !event.data) continue;
    for (const auto& [key, value] : *event.data) {
      if (key == kSelectedNftId && value == nftId) {
        ++count;
        // An event counts once at most.
        break;
      }
    }
  }
  return count;
}

// `tokens` plus `levels` times `perLevel`; a balance or amount that is not a number earns nothing.
std::string Credited(const std::string& tokens, const std::string& perLevel, int levels) {
  auto base = engine::invariant::ParseDouble(tokens);
  auto amount = engine::invariant::ParseDouble(perLevel);
  // With nothing to add, the text is returned untouched rather than parsed and formatted again.
  // Otherwise tokens "10" with "2.5" per level and 3 levels give 10 + 2.5 * 3 = 17.5.
  if (!base || !amount || levels == 0 || *amount == 0) return tokens;
  return engine::invariant::ToString(*base + *amount * levels);
}

}  // namespace

engine::Result<SlServiceSettings> SlServiceSettings::Load() {
  auto loaded = engine::Resources::Load<SlServiceSettings>("Services/SL");
  if (!loaded) return engine::Error{loaded.error()};
  // Returns a copy, so a caller can change its settings without touching the loaded asset.
  return **loaded;
}

// The service's answers; the generated processor calls it.
class SlService::Handler : public ServiceIf {
 public:
  Handler(SlServiceSettings settings, Accounts& accounts, ServiceStore& store,
          std::shared_ptr<const engine::IClock> clock)
      : settings_(std::move(settings)), accounts_(accounts), store_(store), clock_(std::move(clock)) {}

  // Credentials are passed on only when the request set them, so an absent field differs from an
  // empty one.
  void login(LoginResponse& out, const LoginRequest& req) override {
    auto login = LogInOrReject<ServiceError>(
        accounts_, {IfSet(req.__isset.apiKey, req.apiKey), IfSet(req.__isset.slUserID, req.slUserID),
                    IfSet(req.__isset.authToken, req.authToken), IfSet(req.__isset.deviceToken, req.deviceToken)});
    out.__set_sessionID(login.sessionId);
    out.__set_newUser(login.newUser);
    out.__set_slUserID(login.userId);
    // The tokens are handed out at creation only. The store keeps just their digests, so they
    // could not be read back for a returning user.
    if (login.newUser) {
      out.__set_authToken(login.authToken);
      out.__set_deviceToken(login.deviceToken);
    }
    out.__set_serverTime(NowMs(*clock_) + settings_.serverTimeOffsetMs);
    out.__set_batchSize(settings_.batchSize);
    out.__set_debugPanel(settings_.debugPanel);
  }

  bool trackEvents(const std::string& sessionID, const std::vector<AnalyticsEvent>& events) override {
    return StoreEventsOrReject<ServiceError>(accounts_, store_, sessionID, events);
  }

  // The first matching row wins, so a row for one wallet must stand before a row for the same NFT
  // with an empty wallet. An unlisted NFT starts from "0" and still earns its completed levels.
  void getTokenBalance(TokenBalance& out, const std::string& sessionID, const std::string& walletAddr,
                       const std::string& nftID) override {
    // Called for its check alone; the user id is not needed, as the balance depends on the wallet
    // and the NFT.
    User(sessionID);
    out.__set_ct(ContractType::JOQ);
    out.__set_nftID(nftID);
    std::string tokens = "0";
    for (const auto& row : settings_.tokenBalances) {
      if (row.nftId == nftID && (row.wallet.empty() || row.wallet == walletAddr)) {
        tokens = row.tokens;
        break;
      }
    }
    out.__set_tokens(Credited(tokens, settings_.levelCompletedTokens, LevelsCompletedWith(store_, nftID)));
  }

  void getRewardingWindow(RewardingWindow& out, const std::string& sessionID, const std::string& nftID) override {
    User(sessionID);
    out.__set_nftID(nftID);
    // Set before the search, so the field is present in the answer even when no row matches.
    out.__set_secs(0);
    for (const auto& row : settings_.rewardingWindows) {
      if (row.nftId == nftID) {
        out.__set_secs(row.secs);
        break;
      }
    }
  }

 private:
  std::string User(const std::string& sessionID) { return UserOrReject<ServiceError>(accounts_, sessionID); }

  SlServiceSettings settings_;
  Accounts& accounts_;
  ServiceStore& store_;
  std::shared_ptr<const engine::IClock> clock_;
};

engine::Result<std::unique_ptr<SlService>> SlService::Start(Options options) {
  return Make(nullptr, std::move(options));
}

engine::Result<std::unique_ptr<SlService>> SlService::Mount(HttpsServer& server, Options options) {
  return Make(&server, std::move(options));
}

// A null `server` means the service starts one of its own. The service is returned only after
// Serve succeeds, so callers never hold one that is half launched.
engine::Result<std::unique_ptr<SlService>> SlService::Make(HttpsServer* server, Options options) {
  if (options.domain.empty()) return engine::Error{"the local SL needs a host name"};
  if (!options.settings) {
    auto loaded = SlServiceSettings::Load();
    if (!loaded) return engine::Error{loaded.error()};
    options.settings = std::move(*loaded);
  }
  std::unique_ptr<SlService> service(new SlService(HostsFor(options.domain)));
  auto status = service->Serve<ServiceProcessor, Handler, ServiceError>(server, options, *options.settings);
  if (!status) return engine::Error{status.error()};
  return service;
}

}  // namespace services
