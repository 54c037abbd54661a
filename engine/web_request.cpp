#include "engine/web_request.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/invariant.h"

namespace engine {
namespace {

struct Body {
  std::string text;
  std::size_t limit = 0;
  bool tooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  auto bytes = size * count;
  if (body->text.size() + bytes > body->limit) {
    body->tooLarge = true;
    return 0;
  }
  body->text.append(data, bytes);
  return bytes;
}

CURLcode AddExtraCa(CURL*, void* sslContext, void* user) {
  auto* pem = static_cast<const std::string*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  BIO_free(bio);
  // The end of the file and a certificate already in the store are not errors.
  ERR_clear_error();
  return CURLE_OK;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

const WebRoute* WebSettings::RouteFor(const std::string& host, int port) const {
  for (const auto& route : routes) {
    if (route.host == host && route.port == port) return &route;
  }
  return nullptr;
}

std::shared_ptr<WebSettings> MakeDefaultWebSettings() { return std::make_shared<WebSettings>(); }

Result<WebResponse> GetUrl(const std::string& url, const WebSettings& settings) {
  InitCurlOnce();
  std::string extraCa;
  if (!settings.extraCaFile.empty()) {
    std::ifstream in(settings.extraCaFile, std::ios::binary);
    extraCa.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (extraCa.empty()) return Error{"the trusted certificate file cannot be read"};
  }
  CURL* easy = curl_easy_init();
  if (!easy) return Error{"libcurl could not start"};
  curl_slist* connectTo = nullptr;
  std::string noProxy;
  for (const auto& route : settings.routes) {
    auto entry = route.host + ":" + invariant::ToString(route.port) + ":" + route.address + ":" +
                 invariant::ToString(route.toPort);
    connectTo = curl_slist_append(connectTo, entry.c_str());
    if (!noProxy.empty()) noProxy += ",";
    noProxy += route.host;
  }
  Body body;
  body.limit = settings.maxResponseBytes;
  char errors[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (connectTo) {
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
  }
  if (!extraCa.empty()) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &extraCa);
  }
  if (settings.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeoutMs));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
  CURLcode code = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  curl_slist_free_all(connectTo);
  if (code != CURLE_OK) {
    if (body.tooLarge) return Error{"the answer is longer than the limit"};
    return Error{errors[0] ? errors : curl_easy_strerror(code)};
  }
  if (status >= 400) return Error{"HTTP status " + invariant::ToString(static_cast<std::int64_t>(status))};
  return WebResponse{status, std::move(body.text)};
}

struct WebRequest::State {
  std::atomic<bool> done{false};
  bool ok = false;
  std::string error;
  std::string text;
  std::shared_ptr<Texture> texture;
  std::thread worker;
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind) {
  return Get(std::move(url), kind, *ProcessWebSettings::Get());
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind, WebSettings settings) {
  auto state = std::make_shared<State>();
  state->worker = std::thread([state, url = std::move(url), kind, settings = std::move(settings)] {
    auto response = GetUrl(url, settings);
    if (!response) {
      state->error = response.error();
    } else if (kind == Kind::Texture) {
      auto decoded = DecodeImage(response->body, url);
      if (decoded) {
        state->texture = std::move(decoded).value();
        state->ok = true;
      } else {
        state->error = decoded.error();
      }
    } else {
      state->text = std::move(response->body);
      state->ok = true;
    }
    state->done.store(true, std::memory_order_release);
  });
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

WebRequest::WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

WebRequest::~WebRequest() {
  if (state_->worker.joinable()) state_->worker.join();
}

bool WebRequest::IsDone() const { return state_->done.load(std::memory_order_acquire); }
bool WebRequest::Succeeded() const { return IsDone() && state_->ok; }
const std::string& WebRequest::Error() const { return state_->error; }
const std::string& WebRequest::Text() const { return state_->text; }
const std::shared_ptr<Texture>& WebRequest::texture() const { return state_->texture; }

}  // namespace engine
