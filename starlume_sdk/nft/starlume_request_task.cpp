/*
 * Takes one association of a wallet, given by its index, from the contract to a finished NFT
 * record. A run waits for a permit, then goes in strict sequence through token id, age check,
 * metadata address, metadata document, picture and owner. The reads and downloads write into
 * shared holders, and cancellation is looked for after each of them. A cancelled or skipped run
 * leaves the result empty, though the associated id may already be set, and a run that took a
 * permit gives it back at its end.
 */
#include "starlume_sdk/nft/starlume_request_task.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/web_request.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/nft/json_member.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"

namespace starlume::nft {
namespace {

using core::SLLogger;

constexpr float kPollSeconds = 0.033f;
constexpr const char* kTag = "StarlumeRequestTask";
constexpr const char* kCancelled = "The operation was canceled.";

int g_pipelinesInWork = 0;

// Counts a pipeline in work for as long as its routine lives.
struct InWork {
  InWork() { ++g_pipelinesInWork; }
  ~InWork() { --g_pipelinesInWork; }
  // A copy would count down at its end without having counted up.
  InWork(const InWork&) = delete;
  InWork& operator=(const InWork&) = delete;
};

// A contract read hands back error text in place of an id after its last try. Requiring digits
// only keeps that text out: "42" passes, while "", "0x2a" and "Error" do not.
bool IsTokenId(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The metadata document as a record; none when it is no JSON object or lacks its name or picture.
std::optional<NftData> ReadNftData(const std::string& text) {
  // With exceptions turned off, malformed text gives a discarded value, tested on the next line,
  // instead of a throw inside the routine.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto* name = Member(json, "name");
  const auto* image = Member(json, "image");
  if (!name || !name->is_string() || !image || !image->is_string()) return std::nullopt;
  NftData data;
  data.Name = name->get<std::string>();
  data.Description = MemberText(json, "description");
  data.Image = image->get<std::string>();
  if (const auto* attributes = Member(json, "attributes"); attributes && attributes->is_array()) {
    for (const auto& attribute : *attributes) {
      // One malformed attribute is dropped and the rest are kept.
      if (!attribute.is_object()) continue;
      data.Attributes.push_back({MemberText(attribute, "trait_type"), MemberText(attribute, "value")});
    }
  }
  return data;
}

// One GET, polled every 33 ms; the request, done, or none when it failed (logged with its URL).
engine::Routine Download(std::string url, engine::WebRequest::Kind kind,
                         std::shared_ptr<std::shared_ptr<engine::WebRequest>> result) {
  auto request = engine::WebRequest::Get(url, kind);
  while (!request->IsDone()) co_await engine::WaitForSecondsRealtime{kPollSeconds};
  // On failure the result is left null, which is what the callers test.
  if (!request->Succeeded()) {
    engine::Log::Error(request->Error() + ", URL:" + url);
    co_return;
  }
  if (!request->Resized().empty()) engine::Log::Warning(request->Resized());
  *result = request;
}

}  // namespace

int StarlumeRequestTask::PipelinesInWork() { return g_pipelinesInWork; }

bool StarlumeRequestTask::HandleCancellation(const CancellationToken& cancellationToken) {
  if (!cancellationToken.IsCancellationRequested()) return false;
  SLLogger::Log("Cancellation requested");
  return true;
}

engine::Routine StarlumeRequestTask::ExecuteRequests(int index, std::string walletAddress,
                                                     CancellationToken cancellationToken,
                                                     std::shared_ptr<std::optional<NftData>> result,
                                                     std::shared_ptr<std::string> associatedId) {
  auto fail = [](const std::string& message) {
    SLLogger::LogError(kTag, "Error while performing the request tasks, e:" + message + ",stacktrace:");
  };
  if (!PermitFree()) {
    // Cancellation also ends the wait; otherwise a cancelled run would stay here until another one
    // gave back its permit.
    auto freeOrCancelled = [this, cancellationToken] {
      return PermitFree() || cancellationToken.IsCancellationRequested();
    };
    co_await engine::WaitUntil{freeOrCancelled};
  }
  // Must come before the permit is taken, because this exit gives none back.
  if (HandleCancellation(cancellationToken)) {
    fail(kCancelled);
    co_return;
  }
  --_batcher;
  InWork inWork;
  // Runs the steps; answers the failure message, or empty when the pipeline ended by itself.
  auto message = std::make_shared<std::string>();
  // As this is a routine of its own, an early co_return ends only these steps and control still
  // reaches the return of the permit below. Values come in as parameters, which the coroutine
  // frame keeps, rather than as captures, which live in the lambda object.
  auto steps = [](int index, std::string walletAddress, CancellationToken token,
                  std::shared_ptr<std::optional<NftData>> result, std::shared_ptr<std::string> associatedId,
                  std::shared_ptr<std::string> message) -> engine::Routine {
    auto nftId = std::make_shared<std::string>();
    {
      auto read = StarlumeContractMethods::GetAssociationByAddressIndex(walletAddress, std::to_string(index), nftId);
      co_await read;
    }
    if (HandleCancellation(token)) {
      *message = kCancelled;
      co_return;
    }
    // Set before the age check, so that an NFT later skipped as too young or unreadable still
    // counts as the wallet's.
    if (IsTokenId(*nftId)) *associatedId = *nftId;
    auto age = std::make_shared<NftAge>(NftAge::Failed);
    {
      auto check = StarlumeContractMethods::IsEnoughTimePassedAfterNftBorned(*nftId, token, age);
      co_await check;
    }
    if (HandleCancellation(token)) {
      *message = kCancelled;
      co_return;
    }
    // A skip leaves the message empty, so it is logged here but not reported as a failure by the
    // outer routine.
    if (*age == NftAge::TooYoung) {
      SLLogger::Log("Not Enough Time Has Passed Since Nft Born. Nft Id:" + *nftId);
      co_return;
    }
    if (*age == NftAge::Failed) {
      SLLogger::LogWarning("Error while getting the associated nft id:" + *nftId + ", skipping.");
      co_return;
    }
    auto uri = std::make_shared<std::string>();
    {
      auto read = StarlumeContractMethods::GetTokenURI(*nftId, uri);
      co_await read;
    }
    if (HandleCancellation(token)) {
      *message = kCancelled;
      co_return;
    }
    SLLogger::Log("Starting nftData request with tokenUri:" + *uri);
    auto document = std::make_shared<std::shared_ptr<engine::WebRequest>>();
    {
      auto download = Download(*uri, engine::WebRequest::Kind::Text, document);
      co_await download;
    }
    if (HandleCancellation(token)) {
      *message = kCancelled;
      co_return;
    }
    auto data = *document ? ReadNftData((*document)->Text()) : std::nullopt;
    if (!data) {
      SLLogger::LogWarning("Error while getting the associated nft id:" + *nftId + ", skipping.");
      co_return;
    }
    data->NftId = *nftId;
    SLLogger::Log("Getting Textures From Remote, Texture URL:" + data->Image);
    auto picture = std::make_shared<std::shared_ptr<engine::WebRequest>>();
    {
      auto download = Download(data->Image, engine::WebRequest::Kind::Texture, picture);
      co_await download;
    }
    if (HandleCancellation(token)) {
      *message = kCancelled;
      co_return;
    }
    if (!*picture) {
      SLLogger::LogWarning("Error while getting the nft texture from:" + data->Image + ", skipping.");
      co_return;
    }
    data->NftTexture = (*picture)->texture();
    auto owner = std::make_shared<std::string>();
    {
      auto read = StarlumeContractMethods::GetOwnerOfNft(data->NftId, owner);
      co_await read;
    }
    if (HandleCancellation(token)) {
      *message = kCancelled;
      co_return;
    }
    // The record is handed over only after the last cancellation check, so a cancelled run leaves
    // none behind.
    data->OwnerAddress = *owner;
    SLLogger::Log("ownerOfNftId:" + data->NftId + " is " + data->OwnerAddress);
    *result = std::move(*data);
  };
  {
    auto run = steps(index, walletAddress, cancellationToken, result, associatedId, message);
    co_await run;
  }
  if (!message->empty()) fail(*message);
  // Each way out of the steps leads here, so a cancelled or skipped run also frees its place for a
  // waiting one.
  ++_batcher;
}

}  // namespace starlume::nft
