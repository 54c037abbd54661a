#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "backend/runtime/endpoint_settings.h"
#include "backend/runtime/request_runtime.h"
#include "engine/log.h"

namespace backend::runtime {

// The one instance behind a client's static facade, made on first use. A replaced instance is shut
// down (its loops end, its calls are cancelled) before it goes. Never destroyed itself: worker threads
// may still read it while the process ends.
template <class Runtime>
class ClientInstance {
 public:
  using Make = std::shared_ptr<Runtime> (*)(ClientSettings settings);

  explicit ClientInstance(Make make) : make_(make) {}

  std::shared_ptr<Runtime> Get() {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make_(ClientSettings{});
    return instance_;
  }

  void Replace(ClientSettings settings) {
    std::shared_ptr<Runtime> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(instance_, make_(std::move(settings)));
    }
    if (old) old->Shutdown();
  }

 private:
  Make make_;
  std::mutex mutex_;
  std::shared_ptr<Runtime> instance_;
};

// A client's runtime over `events`; the host comes from the settings, or else from the endpoint asset.
template <class Runtime>
std::shared_ptr<Runtime> MakeClientRuntime(RuntimeEvents& events, ClientSettings settings, const char* endpointAsset,
                                           const char* clientName) {
  if (settings.domain.empty()) {
    auto domain = EndpointSettings::LoadDomain(endpointAsset);
    if (domain) {
      settings.domain = *domain;
    } else {
      engine::Console::WriteLine(std::string("[") + clientName + "] No service host: " + domain.error());
    }
  }
  return std::make_shared<Runtime>(events, std::move(settings));
}

}  // namespace backend::runtime
