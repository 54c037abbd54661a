#include "engine/web_request.h"

#include <atomic>
#include <thread>

#include "engine/invariant.h"

namespace engine {
namespace {

std::atomic<int> g_inFlight{0};

// Shared by every web request of the process: pictures from one host follow each other over one
// connection. Never destroyed: a download let go before its answer still gives its handle back on its
// own thread while the process exits.
CurlHandlePool& WebHandles() {
  static auto* pool = new CurlHandlePool;
  return *pool;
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
  CurlHttps https(settings.routes, settings.extraCaFile);
  if (!https.CaError().empty()) return Error{https.CaError()};
  PooledCurl handle(WebHandles(), https);
  CURL* easy = handle.get();
  if (!easy) return Error{"libcurl could not start"};
  CurlBody body;
  body.limit = settings.maxResponseBytes;
  char errors[CURL_ERROR_SIZE] = {0};
  https.Apply(easy, url, settings.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  body.Apply(easy);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
  CURLcode code = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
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
  std::string resized;
  std::thread worker;
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind) {
  return Get(std::move(url), kind, *ProcessWebSettings::Get());
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind, WebSettings settings) {
  auto state = std::make_shared<State>();
  g_inFlight.fetch_add(1);
  state->worker = std::thread([state, url = std::move(url), kind, settings = std::move(settings)] {
    auto response = GetUrl(url, settings);
    if (!response) {
      state->error = response.error();
    } else if (kind == Kind::Texture) {
      auto decoded = DecodeImage(response->body, url, settings.pictureLimits, &state->resized);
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
    g_inFlight.fetch_sub(1);
  });
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

WebRequest::WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

WebRequest::~WebRequest() {
  if (!state_->worker.joinable()) return;
  // A request given up before its answer (its routine went with the world at the quit) is not waited
  // for: its thread holds only its own state and ends with its time-out.
  if (IsDone()) {
    state_->worker.join();
  } else {
    state_->worker.detach();
  }
}

int WebRequest::InFlight() { return g_inFlight.load(); }

bool WebRequest::IsDone() const { return state_->done.load(std::memory_order_acquire); }
bool WebRequest::Succeeded() const { return IsDone() && state_->ok; }
const std::string& WebRequest::Error() const { return state_->error; }
const std::string& WebRequest::Text() const { return state_->text; }
const std::shared_ptr<Texture>& WebRequest::texture() const { return state_->texture; }
const std::string& WebRequest::Resized() const { return state_->resized; }

}  // namespace engine
