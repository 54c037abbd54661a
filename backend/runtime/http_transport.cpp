/*
 * Carries Thrift messages as HTTPS posts through libcurl. Writes gather in output_ until flush
 * sends them through the reused Curl object; a 2xx answer then lands in input_, where read, or
 * borrow followed by consume, takes it from inputPos_ onwards. Problems inside an exchange travel
 * as a Failure, which flush hands to Fail to be logged and rethrown as a TTransportException. The
 * message buffers have no lock and rely on one call running at a time, while the stop token has
 * its own mutex so that another thread can replace it.
 */
#include "backend/runtime/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>

#include <thrift/transport/TTransportException.h>

#include "engine/invariant.h"
#include "engine/log.h"

namespace backend::runtime {
namespace {

using apache::thrift::transport::TTransportException;

struct StatusText {
  long code;
  const char* name;
  const char* phrase;
};

// Name and phrase are separate because they can differ: 302 is "Redirect" in the debug dump, which
// uses the name, but "Found" in the failure message, which uses the phrase.
constexpr StatusText kStatusTexts[] = {
    {100, "Continue", "Continue"},
    {101, "SwitchingProtocols", "Switching Protocols"},
    {200, "OK", "OK"},
    {201, "Created", "Created"},
    {202, "Accepted", "Accepted"},
    {203, "NonAuthoritativeInformation", "Non-Authoritative Information"},
    {204, "NoContent", "No Content"},
    {205, "ResetContent", "Reset Content"},
    {206, "PartialContent", "Partial Content"},
    {300, "Ambiguous", "Multiple Choices"},
    {301, "Moved", "Moved Permanently"},
    {302, "Redirect", "Found"},
    {303, "RedirectMethod", "See Other"},
    {304, "NotModified", "Not Modified"},
    {305, "UseProxy", "Use Proxy"},
    {307, "TemporaryRedirect", "Temporary Redirect"},
    {308, "PermanentRedirect", "Permanent Redirect"},
    {400, "BadRequest", "Bad Request"},
    {401, "Unauthorized", "Unauthorized"},
    {402, "PaymentRequired", "Payment Required"},
    {403, "Forbidden", "Forbidden"},
    {404, "NotFound", "Not Found"},
    {405, "MethodNotAllowed", "Method Not Allowed"},
    {406, "NotAcceptable", "Not Acceptable"},
    {407, "ProxyAuthenticationRequired", "Proxy Authentication Required"},
    {408, "RequestTimeout", "Request Timeout"},
    {409, "Conflict", "Conflict"},
    {410, "Gone", "Gone"},
    {411, "LengthRequired", "Length Required"},
    {412, "PreconditionFailed", "Precondition Failed"},
    {413, "RequestEntityTooLarge", "Payload Too Large"},
    {414, "RequestUriTooLong", "URI Too Long"},
    {415, "UnsupportedMediaType", "Unsupported Media Type"},
    {416, "RequestedRangeNotSatisfiable", "Range Not Satisfiable"},
    {417, "ExpectationFailed", "Expectation Failed"},
    {421, "MisdirectedRequest", "Misdirected Request"},
    {422, "UnprocessableEntity", "Unprocessable Entity"},
    {426, "UpgradeRequired", "Upgrade Required"},
    {429, "TooManyRequests", "Too Many Requests"},
    {500, "InternalServerError", "Internal Server Error"},
    {501, "NotImplemented", "Not Implemented"},
    {502, "BadGateway", "Bad Gateway"},
    {503, "ServiceUnavailable", "Service Unavailable"},
    {504, "GatewayTimeout", "Gateway Timeout"},
    {505, "HttpVersionNotSupported", "HTTP Version Not Supported"},
};

// Gives null for a code without an entry, such as 418, so callers need a fallback.
const StatusText* FindStatus(long code) {
  for (const auto& entry : kStatusTexts) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also matches the terminating zero of its list, so a zero character has to be ruled out
  // separately.
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

// A line break in a value would start a new header line, and a zero character would cut the text
// short when it is passed to libcurl as a C string.
bool IsSafeHeader(const std::string& name, const std::string& value) {
  return IsToken(name) && value.find_first_of("\r\n") == std::string::npos && value.find('\0') == std::string::npos;
}

std::string Trim(std::string_view text) { return std::string(engine::invariant::Trim(text)); }

}  // namespace

// Each round of the loop takes one parenthesised comment or one product, then requires a space, a
// tab or the end. "Name/1.0 Other (comment)" counts two products and passes; "(comment)" alone
// counts none and fails, as does "Name(comment)" for want of a space.
bool IsProductTokenList(std::string_view text) {
  std::size_t i = 0;
  int products = 0;
  auto skipSpaces = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipSpaces();
  while (i < text.size()) {
    if (text[i] == '(') {
      // Comments may nest: "(a (b))" takes the depth to 1, 2, 1 and 0, and only the last
      // parenthesis ends it. Text that runs out first is rejected.
      int depth = 0;
      for (; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) break;
        if (text[i] == '\r' || text[i] == '\n') return false;
      }
      if (i >= text.size()) return false;
      ++i;
    } else {
      auto start = i;
      while (i < text.size() && IsTokenChar(text[i])) ++i;
      // No progress means the character can start neither a product nor a comment; without this
      // exit the loop would never end.
      if (i == start) return false;
      if (i < text.size() && text[i] == '/') {
        auto version = ++i;
        while (i < text.size() && IsTokenChar(text[i])) ++i;
        // A slash must be followed by a version, so "Name/" is refused.
        if (i == version) return false;
      }
      ++products;
    }
    if (i < text.size() && text[i] != ' ' && text[i] != '\t') return false;
    skipSpaces();
  }
  return products > 0;
}

std::string HttpStatusName(long code) {
  if (auto* status = FindStatus(code)) return status->name;
  return engine::invariant::ToString(static_cast<std::int64_t>(code));
}

// How a flush failed, by the three kinds the status lines tell apart.
struct HttpTransport::Failure {
  // The kind selects the console prefix and the wording in Fail; the type string is only text for
  // the message.
  enum class Kind { Io, Http, Other };
  Kind kind;
  std::string type;
  std::string message;
  std::string Text() const { return type + ": " + message; }
};

// What flush needs from one answer. The b3 list holds the values of the B3 headers, which only the
// debug dump prints.
struct HttpTransport::Exchange {
  long status = 0;
  std::string body;
  std::vector<std::string> b3;
};

// One libcurl easy handle inside its own multi handle, made once and reused, so the connection stays
// open from call to call. The multi handle lets a cancellation wake the exchange at once.
class HttpTransport::Curl {
 public:
  // The header list is built once for the life of the object. curl_slist_append copies each
  // string, so the temporaries may go. Either handle may come back null, which Post checks before
  // use.
  Curl(const HttpTransportSettings& settings, const std::vector<std::string>& headers)
      : https_(settings.routes, settings.extraCaFile) {
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    for (const auto& header : headers) headers_ = curl_slist_append(headers_, header.c_str());
    headers_ = curl_slist_append(headers_, (std::string("Content-Type: ") + kContentType).c_str());
    // The platform's HTTP client sends no "Expect: 100-continue"; neither do we.
    headers_ = curl_slist_append(headers_, "Expect:");
  }

  ~Curl() {
    // The easy handle leaves the multi handle before either is cleaned up, and the header list
    // goes last because the easy handle refers to it.
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    curl_slist_free_all(headers_);
  }

  // The object owns raw libcurl handles, which a copy would free a second time.
  Curl(const Curl&) = delete;
  Curl& operator=(const Curl&) = delete;

  // Runs one exchange to its end, a failure or a cancellation. The status is returned unjudged;
  // flush decides what counts as success.
  Exchange Post(const std::string& uri, const std::string& body, const HttpTransportSettings& settings,
                const std::stop_token& token) {
    if (!easy_ || !multi_) throw Failure{Failure::Kind::Http, "HttpRequestException", "libcurl could not start"};
    if (!https_.CaError().empty()) throw Failure{Failure::Kind::Http, "HttpRequestException", https_.CaError()};
    Exchange exchange;
    Receiver receiver{&exchange, {}, false};
    receiver.body.limit = settings.maxResponseBytes;
    char errors[CURL_ERROR_SIZE] = {0};

    // Reset drops the options of the previous call, including pointers to its local variables, but
    // keeps open connections. Every option must therefore be set again below.
    curl_easy_reset(easy_);
    https_.Apply(easy_, uri, settings.connectTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    // libcurl does not copy this buffer, so the body must outlive the transfer. The explicit size
    // on the next option lets it contain zero bytes.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    // Sets the header and decodes the answer.
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "deflate, gzip");
    receiver.body.Apply(easy_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Curl::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &receiver);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errors);

    curl_multi_add_handle(multi_, easy_);
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    bool finished = false;
    {
      // Waking the multi handle is allowed from another thread. The enclosing block ends the
      // callback's registration, waiting for a call in progress, before the handle is used further
      // or destroyed.
      std::stop_callback wake(token, [multi = multi_] { curl_multi_wakeup(multi); });
      int running = 1;
      while (true) {
        // Leaving here keeps finished false, which becomes the "stopped unfinished" failure below.
        if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
        int queued = 0;
        bool done = false;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
          if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
            // The message is valid only until the handle is removed, so the result is copied out
            // now.
            result = message->data.result;
            done = true;
          }
        }
        if (done) finished = true;
        // Completion is tested before cancellation, so an exchange that has already finished keeps
        // its result even if a stop was requested meanwhile.
        if (done || running == 0) break;
        if (token.stop_requested()) {
          cancelled = true;
          break;
        }
        // Waits for network activity, a libcurl timer or a wake-up, for at most 1000 ms. A stop
        // requested just after the check above still ends this wait at once, because the wake-up
        // stays pending.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
      }
    }
    // Must happen on every path out of the loop, before the throws below, so that the next call
    // can add the handle again.
    curl_multi_remove_handle(multi_, easy_);

    // Cancellation is tested first because it also leaves finished false.
    if (cancelled) throw Failure{Failure::Kind::Other, "OperationCanceledException", kCancelledMessage};
    if (!finished) throw Failure{Failure::Kind::Http, "HttpRequestException", "the HTTP exchange stopped unfinished"};
    if (result != CURLE_OK) throw Classify(result, errors, receiver, settings);
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &exchange.status);
    exchange.body = std::move(receiver.body.text);
    return exchange;
  }

 private:
  // State shared between the libcurl callbacks and Post for one exchange. It lives on the stack of
  // Post, so the callbacks may use it only during the transfer.
  struct Receiver {
    Exchange* exchange;
    engine::CurlBody body;
    bool sawStatus;
  };

  // libcurl calls this once per header line, with text that is not zero-terminated. Returning
  // anything but the full length would abort the transfer.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      receiver->sawStatus = true;
      // One exchange can bring several header blocks, for instance an interim 100 before the final
      // 200. Clearing at each status line keeps only the values of the last block.
      receiver->exchange->b3.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      auto name = Trim(line.substr(0, colon));
      // Header names ignore case, and HTTP/2 sends them in lower case, so both "B3" and "b3"
      // match.
      if (name.size() == 2 && (name[0] == 'b' || name[0] == 'B') && name[1] == '3') {
        receiver->exchange->b3.push_back(Trim(line.substr(colon + 1)));
      }
    }
    return size * count;
  }

  // Sorts a libcurl error into a kind: broken or oversized answers are Io, a time-out is Other,
  // and the rest is Http.
  static Failure Classify(CURLcode code, const char* errors, const Receiver& receiver,
                          const HttpTransportSettings& settings) {
    // The error buffer stays empty when libcurl has no details; the general text for the code then
    // stands in.
    std::string detail = errors[0] ? errors : curl_easy_strerror(code);
    switch (code) {
      case CURLE_OPERATION_TIMEDOUT:
        return {Failure::Kind::Other, "TimeoutException",
                "The HTTP exchange did not complete within " + engine::invariant::ToString(settings.connectTimeoutMs) +
                    " ms (" + detail + ")"};
      case CURLE_WRITE_ERROR:
        // The size limit and other write failures share one libcurl code, and this flag tells them
        // apart.
        if (receiver.body.tooLarge) {
          return {Failure::Kind::Io, "IOException",
                  "The answer is longer than " +
                      engine::invariant::ToString(static_cast<std::uint64_t>(settings.maxResponseBytes)) + " bytes"};
        }
        return {Failure::Kind::Io, "IOException", detail};
      case CURLE_PARTIAL_FILE:
      case CURLE_BAD_CONTENT_ENCODING: return {Failure::Kind::Io, "IOException", detail};
      case CURLE_RECV_ERROR:
        // A connection lost after a status line broke off an answer and is Io; one lost before it
        // gave no answer and is Http.
        if (receiver.sawStatus) return {Failure::Kind::Io, "IOException", detail};
        return {Failure::Kind::Http, "HttpRequestException", detail};
      default: return {Failure::Kind::Http, "HttpRequestException", detail};
    }
  }

  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  // Owned here and only lent to the easy handle, so it must stay alive as long as that handle may
  // use it.
  curl_slist* headers_ = nullptr;
  engine::CurlHttps https_;
};

// An empty user agent selects the default. Headers that fail their check are left out without an
// error, so DefaultRequestHeaders shows what was accepted.
HttpTransport::HttpTransport(std::string uri, Headers customRequestHeaders, std::string userAgent, bool debug,
                             HttpTransportSettings settings)
    : uri_(std::move(uri)),
      userAgent_(userAgent.empty() ? kDefaultUserAgent : std::move(userAgent)),
      debug_(debug),
      settings_(std::move(settings)) {
  requestHeaders_.push_back(std::string("Accept: ") + kContentType);
  if (IsProductTokenList(userAgent_)) requestHeaders_.push_back("User-Agent: " + userAgent_);
  for (auto& [name, value] : customRequestHeaders) {
    if (IsSafeHeader(name, value)) requestHeaders_.push_back(name + ": " + value);
  }
  // Comes last because Curl copies the headers into its own list; later changes to requestHeaders_
  // would not reach it.
  curl_ = std::make_unique<Curl>(settings_, requestHeaders_);
}

// Defined here because the unique_ptr needs the complete Curl type to delete it.
HttpTransport::~HttpTransport() = default;

// Affects checks and exchanges that start afterwards; a running exchange keeps the token it copied
// in Post.
void HttpTransport::SetCancellation(std::stop_token token) {
  std::lock_guard lock(tokenMutex_);
  token_ = std::move(token);
}

void HttpTransport::ThrowIfCancelled() const {
  std::lock_guard lock(tokenMutex_);
  if (token_.stop_requested()) throw TTransportException(TTransportException::INTERRUPTED, kCancelledMessage);
}

void HttpTransport::open() { ThrowIfCancelled(); }

// A second call does nothing. Clearing hasInput_ makes later reads throw, and disposed_ stops Post
// before it would touch the released curl_.
void HttpTransport::close() {
  if (disposed_) return;
  curl_.reset();
  input_.clear();
  output_.clear();
  hasInput_ = false;
  disposed_ = true;
}

void HttpTransport::write(const uint8_t* buf, uint32_t len) {
  ThrowIfCancelled();
  output_.append(reinterpret_cast<const char*>(buf), len);
}

// Returns what is left when less than len remains: with 10 bytes and position 8, a read of 4 gives
// 2, and the next gives 0.
uint32_t HttpTransport::read(uint8_t* buf, uint32_t len) {
  ThrowIfCancelled();
  if (!hasInput_) throw TTransportException(TTransportException::NOT_OPEN, "No request has been sent");
  auto n = static_cast<uint32_t>(std::min<std::size_t>(len, input_.size() - inputPos_));
  if (n > 0) {
    std::memcpy(buf, input_.data() + inputPos_, n);
    inputPos_ += n;
    countConsumedMessageBytes(n);
  }
  return n;
}

const uint8_t* HttpTransport::borrow(uint8_t*, uint32_t* len) {
  // Null tells the caller to use read instead. Otherwise the length grows to everything left: with
  // 10 bytes at position 4, a request for 2 reports 6. The pointer goes into input_ and holds only
  // until the next successful flush or close.
  if (!hasInput_ || input_.size() - inputPos_ < *len) return nullptr;
  *len = static_cast<uint32_t>(input_.size() - inputPos_);
  return reinterpret_cast<const uint8_t*>(input_.data() + inputPos_);
}

void HttpTransport::consume(uint32_t len) {
  // The subtraction cannot wrap, since the position never passes the end of the answer.
  if (!hasInput_ || input_.size() - inputPos_ < len) {
    throw TTransportException(TTransportException::BAD_ARGS, "consume did not follow a borrow");
  }
  inputPos_ += len;
  countConsumedMessageBytes(len);
}

HttpTransport::Exchange HttpTransport::Post(const std::string& body) {
  std::stop_token token;
  {
    // Copying the token keeps the lock short, so SetCancellation need not wait for the network.
    std::lock_guard lock(tokenMutex_);
    token = token_;
  }
  if (disposed_) {
    throw Failure{Failure::Kind::Other, "ObjectDisposedException",
                  "Cannot access a disposed object. Object name: 'HttpTransport'."};
  }
  if (token.stop_requested()) throw Failure{Failure::Kind::Other, "OperationCanceledException", kCancelledMessage};
  return curl_->Post(uri_, body, settings_, token);
}

void HttpTransport::flush() {
  auto body = std::move(output_);
  // A moved-from string has no specified content. Emptying it, even before a failing post, keeps
  // old bytes out of the next message.
  output_.clear();
  try {
    auto exchange = Post(body);
    bool success = exchange.status >= 200 && exchange.status <= 299;
    if (debug_ && !success) {
      std::string dump = "A response didn't return with 200.\n";
      dump += "Request: POST\n";
      dump += "Status Code: " + HttpStatusName(exchange.status) + "\n";
      if (exchange.b3.empty()) {
        dump += "Response does not have a B3 header.";
      } else {
        for (std::size_t i = 0; i < exchange.b3.size(); ++i) {
          if (i > 0) dump += "\n";
          dump += "B3: " + exchange.b3[i];
        }
      }
      engine::Console::WriteLine(dump);
    }
    if (!success) {
      auto* status = FindStatus(exchange.status);
      // A 503 reads "503 (Service Unavailable)."; a code without an entry leaves the parentheses
      // empty.
      throw Failure{Failure::Kind::Http, "HttpRequestException",
                    "Response status code does not indicate success: " +
                        engine::invariant::ToString(static_cast<std::int64_t>(exchange.status)) + " (" +
                        (status ? status->phrase : "") + ")."};
    }
    input_ = std::move(exchange.body);
    inputPos_ = 0;
    hasInput_ = true;
    // The call without an argument restores the full limit first. Thrift refuses a new size above
    // the current one, so a 300-byte answer after a 100-byte one would otherwise throw.
    resetConsumedMessageSize();
    resetConsumedMessageSize(
        static_cast<long>(std::min<std::size_t>(input_.size(), static_cast<std::size_t>(getMaxMessageSize()))));
  } catch (const Failure& failure) {
    Fail(failure);
  }
}

// Logs the failure, then throws with the code UNKNOWN for every kind. The Http wording also covers
// bad status codes, and Other passes on the bare message without its type. A cancellation noticed
// during flush takes that last path, unlike the INTERRUPTED code from ThrowIfCancelled.
void HttpTransport::Fail(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::Io:
      engine::Console::WriteLine("[IOX] " + failure.Text());
      throw TTransportException(TTransportException::UNKNOWN, failure.Text());
    case Failure::Kind::Http:
      engine::Console::WriteLine("[WX] " + failure.Text());
      throw TTransportException(TTransportException::UNKNOWN, "Couldn't connect to server: " + failure.Text());
    case Failure::Kind::Other:
      engine::Console::WriteLine("[EX] " + failure.Text());
      throw TTransportException(TTransportException::UNKNOWN, failure.message);
  }
  // Keeps the promise not to return even for a kind outside the enumerators.
  throw TTransportException(TTransportException::UNKNOWN, failure.message);
}

}  // namespace backend::runtime
