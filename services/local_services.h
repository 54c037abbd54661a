#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backend/runtime/http_transport.h"
#include "engine/result.h"
#include "services/https_server.h"
#include "services/kelto_service.h"
#include "services/sl_service.h"

namespace services {

// Both local services on one loopback port, told apart by the host a request names, with one
// certificate for all their hosts. The default run of `court` and `court-services` start this.
class LocalServices {
 public:
  struct Options {
    std::filesystem::path dataDir;
    int port = 0;
    std::string address = "127.0.0.1";
    // The assets "Backend/Kelto" and "Backend/SL" when empty.
    std::string keltoDomain;
    std::string slDomain;
    // Every Kelto login answer carries the admin panel's flag, whatever the settings say.
    bool debugPanel = false;
  };

  static constexpr const char* kCaFileName = "local-services-ca.pem";

  static engine::Result<std::unique_ptr<LocalServices>> Start(Options options);
  ~LocalServices();
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;

  KeltoService& Kelto() { return *kelto_; }
  SlService& Sl() { return *sl_; }
  int Port() const { return server_->Port(); }
  const std::string& Address() const { return server_->Address(); }
  const std::filesystem::path& CaFile() const { return server_->CaFile(); }
  const std::string& KeltoDomain() const { return keltoDomain_; }
  const std::string& SlDomain() const { return slDomain_; }

  void Stop();

 private:
  LocalServices() = default;

  std::string keltoDomain_;
  std::string slDomain_;
  std::unique_ptr<HttpsServer> server_;
  std::unique_ptr<KeltoService> kelto_;
  std::unique_ptr<SlService> sl_;
};

}  // namespace services
