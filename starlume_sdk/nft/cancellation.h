#pragma once

#include <atomic>
#include <memory>

namespace starlume::nft {

// What a running refresh checks between its steps; cancelled by its source. Safe from any thread.
class CancellationToken {
 public:
  CancellationToken() : cancelled_(std::make_shared<std::atomic<bool>>(false)) {}
  bool IsCancellationRequested() const { return cancelled_->load(); }

 private:
  friend class CancellationTokenSource;
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

class CancellationTokenSource {
 public:
  CancellationToken Token() const { return token_; }
  void Cancel() { token_.cancelled_->store(true); }
  bool IsCancellationRequested() const { return token_.IsCancellationRequested(); }

 private:
  CancellationToken token_;
};

}  // namespace starlume::nft
