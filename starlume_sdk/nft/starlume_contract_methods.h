#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "engine/routine.h"
#include "starlume_sdk/nft/cancellation.h"
#include "starlume_sdk/nft/nft_data.h"

namespace starlume::nft {

// The settings of the contract reads: the NFT contract's address and published ABI, the six JSON-RPC
// endpoints in their fixed order, and the most NFTs one refresh reads. Designer data in the asset
// "Starlume/ContractMethods".
struct ContractSettings {
  static constexpr std::string_view AssetPath = "Starlume/ContractMethods";

  std::string NFT_TOKEN_ADDRESS;
  // The ABI as JSON text.
  std::string NFT_TOKEN_ABI;
  std::vector<std::string> RPCS;
  int MaxNftCount = 100;

  static engine::Result<ContractSettings> Load();
};

// The outcome of the age check of one NFT.
enum class NftAge { OldEnough, TooYoung, Failed };

// The contract reads of the NFT discovery, over the contract-call gateway, with the fail-over to the
// next endpoint when an answer holds an error word. Each read runs the gateway call on a worker thread
// and is awaited by a routine on the main thread; the fail-over state is the process's and is only
// touched on the main thread.
class StarlumeContractMethods {
 public:
  static constexpr std::string_view CHAIN = "polygon";
  static constexpr std::string_view NETWORK = "mainnet";
  static constexpr int MAX_TRY_COUNT = 6;
  static constexpr std::string_view ADDRESS_ASSOCIATIONS_METHOD = "getAddressAssociations";
  static constexpr std::string_view ADDRESS_ASSOCIATION_COUNT_METHOD = "getAssociationCount";
  static constexpr std::string_view GET_ADDRESS_ASSOCIATION_BY_INDEX_METHOD = "getAssociationByAddressIndex";
  static constexpr std::string_view TOKEN_URI_METHOD = "tokenURI";
  static constexpr std::string_view OWNER_OF_METHOD = "ownerOf";
  static constexpr std::string_view GAME_LOCK_METHOD = "gameplayLock";
  static constexpr std::string_view NFT_ITEM_METHOD = "items";
  static constexpr std::array<std::string_view, 5> ERROR_LOGS{"Error", "Timeout", "Invalid", "Fatal", "RPC Error"};

  // The settings in use: the asset's, loaded on first use, unless set.
  static const ContractSettings& Settings();
  static void UseSettings(ContractSettings settings);
  // The settings' MaxNftCount, 0 when it is below.
  static int MostNftsPerRefresh();

  // The endpoint in use and the try count of the read in hand.
  static int RPC_INDEX();
  static int CURRENT_TRY_COUNT();

  // Each read is a routine that writes its result when it ends (the error text after the last try).
  static engine::Routine GetAssociationCount(std::string walletAddress, std::shared_ptr<std::string> result);
  static engine::Routine GetAssociationByAddressIndex(std::string walletAddress, std::string index,
                                                      std::shared_ptr<std::string> result);
  static engine::Routine GetTokenURI(std::string nftId, std::shared_ptr<std::string> result);
  static engine::Routine GetOwnerOfNft(std::string nftId, std::shared_ptr<std::string> result);
  static engine::Routine GetAddressAssociations(std::string walletAddress,
                                                std::shared_ptr<std::vector<std::string>> result);
  static engine::Routine HasNft(std::string walletAddress, std::string nftId, std::shared_ptr<bool> result);
  // Whether the NFT is at least the gameplay lock old. A lock or item answer with an error word starts
  // the check again, at most MAX_TRY_COUNT times and never once `token` is cancelled; then it fails.
  static engine::Routine IsEnoughTimePassedAfterNftBorned(std::string nftId, CancellationToken token,
                                                          std::shared_ptr<NftAge> result);

  // The fail-over rule: whether `text` holds an error word while tries are left (then the try count
  // goes up and the next endpoint is taken); otherwise the try count goes back to 1.
  static bool AnyError(const std::string& text);
  static void SetRPCIndexToNext();

  // Gateway calls started and not answered yet; a fixed-step run waits for them.
  static int ReadsInFlight();

  // The first endpoint, a try count of 1 and the asset's settings again (tests).
  static void Reset();
};

}  // namespace starlume::nft
