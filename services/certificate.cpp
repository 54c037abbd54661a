/*
 * Builds a self-signed certificate and its P-256 key in memory with OpenSSL and keeps the PEM text
 * ready for clients. Make fills in the fields, adds the extensions, signs, and only then renders
 * the PEM, an order that matters because the signature covers what was set before it. The result
 * is shared as const, and WritePem can save its public part to a file.
 */
#include "services/certificate.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>

namespace services {
namespace {

// Reports the oldest queued OpenSSL error and clears the rest, so a later failure does not show a
// stale cause.
std::string OpenSslError(const std::string& what) {
  char text[256] = {0};
  ERR_error_string_n(ERR_get_error(), text, sizeof(text));
  ERR_clear_error();
  return what + ": " + text;
}

// The certificate is passed as both issuer and subject, because it signs itself. The "hash" key
// identifier is computed from its public key, so that key must be set before this is called.
// X509_add_ext stores a copy, which is why ext is freed on success and failure alike.
bool AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

// Both free functions accept null, so a certificate abandoned halfway through Make is released
// here too.
Certificate::~Certificate() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

engine::Result<std::shared_ptr<const Certificate>> Certificate::Make(const std::vector<std::string>& hostNames) {
  std::shared_ptr<Certificate> self(new Certificate());
  self->hostNames_ = hostNames;
  self->key_ = EVP_EC_gen("P-256");
  if (!self->key_) return engine::Error{OpenSslError("cannot make the services' key")};
  self->cert_ = X509_new();
  X509* cert = self->cert_;
  unsigned char serial[16];
  RAND_bytes(serial, sizeof(serial));
  // Clearing the top bit keeps the serial below 2^127, so its DER form needs no extra leading zero
  // byte: a first byte of 0xff becomes 0x7f.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof(serial), nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  // Starting an hour in the past tolerates clocks that run slightly behind; the end is 365 days
  // from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 365);
  X509_set_pubkey(cert, self->key_);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Court"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Court local services"),
                             -1, -1, 0);
  X509_set_issuer_name(cert, name);

  std::string altNames;
  for (const auto& host : hostNames) {
    if (!altNames.empty()) altNames += ",";
    altNames += "DNS:" + host;
  }
  altNames += altNames.empty() ? "IP:127.0.0.1" : ",IP:127.0.0.1";
  if (!AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") ||
      !AddExtension(cert, NID_ext_key_usage, "serverAuth") || !AddExtension(cert, NID_subject_key_identifier, "hash") ||
      !AddExtension(cert, NID_subject_alt_name, altNames)) {
    return engine::Error{OpenSslError("cannot describe the services' certificate")};
  }
  if (X509_sign(cert, self->key_, EVP_sha256()) == 0) {
    return engine::Error{OpenSslError("cannot sign the services' certificate")};
  }
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // data points into the BIO's own buffer, so it is copied before the BIO is freed.
  long size = BIO_get_mem_data(bio, &data);
  self->pem_.assign(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return std::shared_ptr<const Certificate>(std::move(self));
}

engine::Status Certificate::WritePem(const std::filesystem::path& file) const {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << pem_;
  // Closing flushes the buffered text, so the check below also sees a write that fails only at the
  // end.
  out.close();
  if (!out) return engine::Error{"cannot write " + file.string()};
  return engine::Status::Ok();
}

}  // namespace services
