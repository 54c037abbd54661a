#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/result.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace services {

// A self-signed certificate for the local services, made in memory at start. It names every host the
// services answer for (subjectAltName), so clients check it like any other: they trust its PEM file,
// and host-name checks stay on. The private key never leaves memory.
class Certificate {
 public:
  static engine::Result<std::shared_ptr<const Certificate>> Make(const std::vector<std::string>& hostNames);
  ~Certificate();
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;

  X509* x509() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  const std::string& Pem() const { return pem_; }
  const std::vector<std::string>& HostNames() const { return hostNames_; }

  // Writes the certificate (not the key) as PEM: the file clients trust.
  engine::Status WritePem(const std::filesystem::path& file) const;

 private:
  Certificate() = default;

  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
  std::string pem_;
  std::vector<std::string> hostNames_;
};

}  // namespace services
