#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/routine.h"
#include "engine/texture.h"
#include "starlume_sdk/nft/cancellation.h"
#include "starlume_sdk/nft/nft_data.h"

namespace starlume::nft {

// The per-NFT pipeline of one refresh: token id, age check, metadata URI and document, picture and
// owner. At most five pipelines of a refresh hold a permit of `_batcher` at a time.
class StarlumeRequestTask {
 public:
  static constexpr int kPermits = 5;

  // Whether a permit is free now; main thread.
  bool PermitFree() const { return _batcher > 0; }

  // Runs the pipeline of the NFT at `index` of the wallet and writes its record to `result`, or
  // nothing when the NFT is skipped, failed or cancelled; `associatedId` gets the token id once the
  // contract has given it. Main thread.
  engine::Routine ExecuteRequests(int index, std::string walletAddress, CancellationToken cancellationToken,
                                  std::shared_ptr<std::optional<NftData>> result,
                                  std::shared_ptr<std::string> associatedId);

  // Pipelines of the process between their permit and their end.
  static int PipelinesInWork();

  // When `cancellationToken` is cancelled: logs "Cancellation requested" and answers true.
  static bool HandleCancellation(const CancellationToken& cancellationToken);

 private:
  int _batcher = kPermits;
};

}  // namespace starlume::nft
