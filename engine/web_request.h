#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/curl_https.h"
#include "engine/process_instance.h"
#include "engine/result.h"
#include "engine/texture.h"

// Web requests of the game and its SDKs: a GET of a text or of an image over HTTPS, on a worker
// thread, polled from the main thread (a routine waits frame by frame until `IsDone`). Certificate
// and host-name checks are always on; hosts may be routed to another address, as the backend
// transport routes the local services.
namespace engine {

struct WebSettings {
  int timeoutMs = 30000;
  // A PEM file of certificates trusted in addition to the system's.
  std::string extraCaFile;
  std::vector<WebRoute> routes;
  std::size_t maxResponseBytes = 16u * 1024u * 1024u;
  // Downloaded pictures are shown small: one that would decode to more than 64 MB is refused, and
  // what decodes is kept at 1024 pixels a side at most (4 MB).
  PictureLimits pictureLimits{std::int64_t{4096} * 4096, 1024};

  // The route for `host`:`port`, or none.
  const WebRoute* RouteFor(const std::string& host, int port) const;
};

// The settings every web request of the process uses; the application sets them at start.
std::shared_ptr<WebSettings> MakeDefaultWebSettings();
using ProcessWebSettings = StaticInstance<WebSettings, &MakeDefaultWebSettings>;

struct WebResponse {
  long status = 0;
  std::string body;
};

// A GET of `url`; an HTTP status of 400 or above, a network or certificate failure or a body over the
// limit is an error value with the reason.
Result<WebResponse> GetUrl(const std::string& url, const WebSettings& settings);

// One GET on a worker thread. The result is read on the main thread once `IsDone`.
class WebRequest {
 public:
  enum class Kind { Text, Texture };

  static std::shared_ptr<WebRequest> Get(std::string url, Kind kind = Kind::Text);
  static std::shared_ptr<WebRequest> Get(std::string url, Kind kind, WebSettings settings);
  ~WebRequest();

  // Requests of the process whose answer is not in yet; a fixed-step run waits for them.
  static int InFlight();

  bool IsDone() const;
  // After `IsDone`: the text, or the decoded texture for `Kind::Texture`; `Error()` says why neither.
  bool Succeeded() const;
  const std::string& Error() const;
  const std::string& Text() const;
  const std::shared_ptr<Texture>& texture() const;
  // After `IsDone`: how the picture was made smaller to fit the limits; empty when it was not.
  const std::string& Resized() const;

 private:
  struct State;
  explicit WebRequest(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace engine
