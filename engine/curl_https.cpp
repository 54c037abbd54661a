/*
 * Prepares libcurl easy handles for HTTPS exchanges and reuses them between exchanges. Routes and
 * extra certificates are turned into libcurl and OpenSSL form once, then set on a handle by Apply.
 * The pool matches handles to settings by a text key and resets a handle when it comes back, so
 * Apply must run again after each Take. Body data arrives through a static callback that finds its
 * object through the user pointer.
 */
#include "engine/curl_https.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/invariant.h"

namespace engine {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttps::CurlHttps(const std::vector<WebRoute>& routes, const std::string& extraCaFile) {
  InitCurlOnce();
  for (const auto& route : routes) {
    // libcurl expects host:port:connect-host:connect-port, so a route from api port 443 to
    // localhost port 8443 becomes api:443:localhost:8443.
    auto entry = route.host + ":" + invariant::ToString(route.port) + ":" + route.address + ":" +
                 invariant::ToString(route.toPort);
    connectTo_ = curl_slist_append(connectTo_, entry.c_str());
    if (!noProxy_.empty()) noProxy_ += ",";
    noProxy_ += route.host;
    key_ += entry + "\n";
  }
  key_ += extraCaFile;
  if (extraCaFile.empty()) return;
  std::ifstream in(extraCaFile, std::ios::binary);
  std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The stream fails only if the file did not open; an empty readable file goes on and is reported
  // as holding no certificate.
  if (!in && pem.empty()) {
    caError_ = "The trusted certificate file '" + extraCaFile + "' cannot be read";
    return;
  }
  // The BIO reads pem in place without copying, so pem must outlive it.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) extraCa_.push_back(cert);
  BIO_free(bio);
  // Reading stops with an error at the end of the file; that is not a failure.
  ERR_clear_error();
  if (extraCa_.empty()) caError_ = "The trusted certificate file '" + extraCaFile + "' holds no certificate";
}

CurlHttps::~CurlHttps() {
  curl_slist_free_all(connectTo_);
  for (auto* cert : extraCa_) X509_free(cert);
}

// libcurl copies the strings but keeps plain pointers to the route list and to this object, so
// this object must outlive the exchange.
void CurlHttps::Apply(CURL* easy, const std::string& url, int timeoutMs) const {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (connectTo_) {
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo_);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy_.c_str());
  }
  if (!extraCa_.empty()) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CurlHttps::AddExtraCa);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
  }
  if (timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
}

CURLcode CurlHttps::AddExtraCa(CURL*, void* sslContext, void* user) {
  const auto* self = static_cast<const CurlHttps*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  // The store takes its own reference, so the destructor still frees the one held here.
  for (auto* cert : self->extraCa_) X509_STORE_add_cert(store, cert);
  // A certificate that is in the store already is not an error.
  ERR_clear_error();
  return CURLE_OK;
}

CurlHandlePool::~CurlHandlePool() {
  for (auto& idle : idle_) curl_easy_cleanup(idle.easy);
}

CURL* CurlHandlePool::Take(const CurlHttps& https) {
  {
    std::lock_guard lock(mutex_);
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
      if (it->key != https.Key()) continue;
      auto* easy = it->easy;
      // A reverse iterator's base is one element further on, so it is advanced first to erase the
      // matched entry itself.
      idle_.erase(std::next(it).base());
      return easy;
    }
  }
  InitCurlOnce();
  return curl_easy_init();
}

void CurlHandlePool::Give(const CurlHttps& https, CURL* easy) {
  // Forgets the exchange's options, which point into what the exchange owned, but not the connection.
  curl_easy_reset(easy);
  CURL* dropped = nullptr;
  {
    std::lock_guard lock(mutex_);
    idle_.push_back({https.Key(), easy});
    if (idle_.size() > kKept) {
      dropped = idle_.front().easy;
      idle_.pop_front();
    }
  }
  // Closing a handle may close its connection, so it is done outside the lock to keep other
  // threads from waiting.
  if (dropped) curl_easy_cleanup(dropped);
}

void CurlBody::Apply(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlBody::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

std::size_t CurlBody::Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<CurlBody*>(user);
  auto bytes = size * count;
  // With a limit of 10 and 8 bytes held, a chunk of 4 is refused whole, while a chunk of 2 fits
  // exactly. Returning 0 for a non-empty chunk makes libcurl end the transfer with a write error,
  // and tooLarge tells the caller why.
  if (body->text.size() + bytes > body->limit) {
    body->tooLarge = true;
    return 0;
  }
  body->text.append(data, bytes);
  return bytes;
}

}  // namespace engine
