/*
 * Runs HttpTransport against a local HTTPS server and checks the requests it sends, the answers it
 * hands back and the errors a flush ends in. The fixture starts the server with one certificate
 * for two host names and gives its transports routes that lead those names to 127.0.0.1. A flush
 * carries the written bytes to the server, where handler_ makes the answer; a test that needs
 * another answer replaces handler_ before it sends. Failures show up in two places, the exception
 * that leaves the flush and the lines captured from the console, and several tests compare both.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include <thrift/transport/TTransportException.h>

#include "backend/runtime/http_transport.h"
#include "services/https_server.h"
#include "tests/backend/wire_support.h"
#include "tests/support/test_world.h"

namespace {

using apache::thrift::transport::TTransportException;
using backend::runtime::HttpTransport;
using backend::runtime::HttpTransportSettings;
using engine::WebRoute;
using services::HttpReply;
using services::HttpRequest;

// Both names are in the server's certificate and in the routes of Settings(), so a test that uses
// another host has to add a route for it.
constexpr const char* kLive = "kelto.court.test";
constexpr const char* kSandbox = "sandbox-kelto.court.test";

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use server_
    // without checking it for null.
    auto certificate = services::Certificate::Make({kLive, kSandbox});
    ASSERT_TRUE(certificate.ok()) << certificate.error();
    auto server = services::HttpsServer::Start({*certificate, dir_.File("ca.pem")});
    ASSERT_TRUE(server.ok()) << server.error();
    server_ = std::move(*server);
    // The lambda looks handler_ up at each request, so a handler assigned after SetUp takes effect
    // without a new route.
    server_->Route({}, [this](const HttpRequest& request) { return handler_(request); });
  }

  // Needs a started server, since the CA file and the port come from it. The URLs name no port and
  // so mean 443; the routes turn that into the port the server really listens on.
  HttpTransportSettings Settings(int timeoutMs = 30000) {
    HttpTransportSettings settings;
    settings.connectTimeoutMs = timeoutMs;
    settings.extraCaFile = server_->CaFile().string();
    for (const char* host : {kLive, kSandbox}) settings.routes.push_back({host, 443, "127.0.0.1", server_->Port()});
    return settings;
  }

  std::unique_ptr<HttpTransport> Transport(bool debug = false, HttpTransportSettings settings = {},
                                           std::string host = kLive) {
    // Empty routes stand for "use the defaults", and then the whole settings object is replaced,
    // other fields included. Settings(300) keeps its time limit because it comes with routes.
    if (settings.routes.empty()) settings = Settings();
    return std::make_unique<HttpTransport>("https://" + host + "/rpc", HttpTransport::Headers{}, "", debug,
                                           std::move(settings));
  }

  static void Send(HttpTransport& transport, const std::string& bytes) {
    // Writing alone makes no exchange; the flush sends what was written and throws if the exchange
    // fails.
    transport.write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    transport.flush();
  }

  static std::string ReadAll(HttpTransport& transport) {
    std::string out;
    // The buffer is small on purpose of the loop: the ten bytes of "echo:hello" cannot fit in one
    // read, so the transport has to keep its place between reads. A read of 0 bytes marks the end
    // of the answer.
    uint8_t buffer[7];
    while (auto n = transport.read(buffer, sizeof(buffer))) out.append(reinterpret_cast<char*>(buffer), n);
    return out;
  }

  // The message of the transport error a flush of `bytes` ends in, or "" when it succeeds.
  static std::string FlushError(HttpTransport& transport, const std::string& bytes = "x") {
    try {
      Send(transport, bytes);
    } catch (const TTransportException& e) {
      // Failed flushes share the type UNKNOWN, so the message is what tells one failure from
      // another. An exception of another class is not caught here and fails the test.
      EXPECT_EQ(e.getType(), TTransportException::UNKNOWN);
      return e.what();
    }
    return {};
  }

  // Declared before server_ and therefore destroyed after it, so the directory given for ca.pem
  // outlives the server.
  testing_support::TempDir dir_;
  wire_support::ConsoleCapture console_;
  std::unique_ptr<services::HttpsServer> server_;
  std::function<HttpReply(const HttpRequest&)> handler_ = [](const HttpRequest& request) {
    HttpReply reply;
    reply.body = "echo:" + request.body;
    return reply;
  };
};

TEST_F(HttpTransportTest, PostsToRpcOnTheEndpointHostWithTheHeaders) {
  for (const char* host : {kLive, kSandbox}) {
    // The server lives through both turns of the loop, so without this the second host would find
    // two requests.
    server_->ClearRequests();
    auto transport = Transport(false, {}, host);
    Send(*transport, "hello");
    EXPECT_EQ(ReadAll(*transport), "echo:hello");

    auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/rpc");
    EXPECT_EQ(request.Header("Host"), host);
    EXPECT_EQ(request.Header("Accept"), "application/x-thrift");
    EXPECT_EQ(request.Header("User-Agent"), "Thrift netstd THttpClient");
    EXPECT_EQ(request.Header("Accept-Encoding"), "deflate, gzip");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-thrift");
    // An empty value means that the request does not ask for a 100-continue round before its body.
    EXPECT_EQ(request.Header("Expect"), "");
    EXPECT_EQ(request.body, "hello");
  }
}

TEST_F(HttpTransportTest, CompressedAnswersAreReadDecompressed) {
  std::string message(3000, 'm');
  for (auto encoding : {HttpReply::Encoding::Gzip, HttpReply::Encoding::Deflate, HttpReply::Encoding::Identity}) {
    // The captures by reference hold because the flush, and with it the handler's work, finishes
    // within the same turn of the loop.
    handler_ = [&](const HttpRequest&) {
      HttpReply reply;
      reply.body = message;
      reply.encoding = encoding;
      return reply;
    };
    auto transport = Transport();
    Send(*transport, "x");
    EXPECT_EQ(ReadAll(*transport), message) << static_cast<int>(encoding);
  }
}

TEST_F(HttpTransportTest, AnErrorStatusFailsTheFlushWithItsMessage) {
  const std::string wx =
      "[WX] HttpRequestException: Response status code does not indicate success: 500 (Internal Server Error).";
  struct Case {
    bool debug;
    // The B3 header values the server answers with, in order; none at all leads to the "does not
    // have a B3 header" text.
    std::vector<std::string> b3;
    std::vector<std::string> lines;
  };
  // The [WX] line appears with debug on or off. Debug adds one entry in front of it, a single
  // captured entry despite its line breaks, with a B3 line for each value received.
  std::vector<Case> cases = {
      {false, {}, {wx}},
      {true,
       {},
       {"A response didn't return with 200.\nRequest: POST\nStatus Code: InternalServerError\n"
        "Response does not have a B3 header.",
        wx}},
      {true,
       {"80f198ee56343ba864fe8b2a57d3eff7-e457b5a2e4d86bd1-1", "second"},
       {"A response didn't return with 200.\nRequest: POST\nStatus Code: InternalServerError\n"
        "B3: 80f198ee56343ba864fe8b2a57d3eff7-e457b5a2e4d86bd1-1\nB3: second",
        wx}},
  };
  for (const auto& c : cases) {
    handler_ = [&](const HttpRequest&) {
      HttpReply reply;
      reply.status = 500;
      for (const auto& value : c.b3) reply.headers.emplace_back("B3", value);
      return reply;
    };
    console_.Clear();
    auto transport = Transport(c.debug);
    // The text speaks of a failed connection although the server did answer: an error status gets
    // the same prefix as a connection that breaks.
    EXPECT_EQ(FlushError(*transport),
              "Couldn't connect to server: HttpRequestException: Response status code does not indicate success: 500 "
              "(Internal Server Error).");
    EXPECT_EQ(console_.Lines(), c.lines);
  }
}

TEST_F(HttpTransportTest, AFailedExchangeLeavesNothingForTheNextAndEachBodyHoldsOneMessage) {
  int calls = 0;
  handler_ = [&](const HttpRequest& request) {
    HttpReply reply;
    // Calls 1 and 3 are answered with 200 and call 2 with 503, so the failure sits between two
    // good exchanges on one transport.
    reply.status = ++calls == 2 ? 503 : 200;
    reply.body = "echo:" + request.body;
    return reply;
  };
  auto transport = Transport();
  Send(*transport, "first");
  EXPECT_EQ(ReadAll(*transport), "echo:first");
  // The 503 answer has a body too, and nobody reads it. If it were kept, the next ReadAll would
  // see "echo:failed"; if the request bytes were kept, the third body would be "failedthird".
  EXPECT_NE(FlushError(*transport, "failed"), "");
  Send(*transport, "third");
  EXPECT_EQ(ReadAll(*transport), "echo:third");

  auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, "first");
  EXPECT_EQ(requests[1].body, "failed");
  EXPECT_EQ(requests[2].body, "third");
}

TEST_F(HttpTransportTest, ASlowAnswerTimesOut) {
  handler_ = [this](const HttpRequest&) {
    // Holds the answer for up to 60 seconds, far beyond the 300 ms limit, so the flush cannot end
    // through a reply.
    server_->WaitForRelease(std::chrono::seconds(60));
    return HttpReply{};
  };
  // The connection itself succeeds here, so the test shows that connectTimeoutMs also limits the
  // wait for the answer.
  auto transport = Transport(false, Settings(300));
  auto message = FlushError(*transport);
  // Lets the held handler return now instead of sitting out its 60 seconds.
  server_->ReleaseWaiters();
  EXPECT_TRUE(message.starts_with("The HTTP exchange did not complete within 300 ms")) << message;
  auto lines = console_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("[EX] TimeoutException: The HTTP exchange did not complete within 300 ms"))
      << lines[0];
}

TEST_F(HttpTransportTest, BrokenConnectionsFailTheFlush) {
  struct Case {
    HttpReply::Delivery delivery;
    const char* line;
    const char* message;
  };
  // A dropped connection counts as a failed HTTP request and gets the connect prefix. An answer
  // that ends early is an IOException, without that prefix, on the console and in the message.
  for (const auto& c : std::vector<Case>{
           {HttpReply::Delivery::Drop,
            "[WX] HttpRequestException: ", "Couldn't connect to server: HttpRequestException: "},
           {HttpReply::Delivery::CutShort, "[IOX] IOException: ", "IOException: "},
       }) {
    handler_ = [&](const HttpRequest&) {
      HttpReply reply;
      reply.body = std::string(2000, 'b');
      reply.delivery = c.delivery;
      return reply;
    };
    console_.Clear();
    auto transport = Transport();
    auto message = FlushError(*transport);
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    auto lines = console_.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
  }
}

TEST_F(HttpTransportTest, CertificatesAreAlwaysChecked) {
  struct Case {
    const char* name;
    HttpTransportSettings settings;
    std::string host;
  };
  // Each variant departs from the working settings in one point, so the failure can be put down to
  // that point.
  auto untrusted = Settings();
  untrusted.extraCaFile.clear();
  auto otherName = Settings();
  // The route leads this name to the running server, so the connection is made and the name check
  // is what fails.
  otherName.routes.push_back({"elsewhere.court.test", 443, "127.0.0.1", server_->Port()});
  auto missingFile = Settings();
  // A CA file that cannot be read must fail the flush, not be passed over.
  missingFile.extraCaFile = dir_.File("missing.pem");
  for (const auto& c : std::vector<Case>{{"a certificate nobody trusts", untrusted, kLive},
                                         {"a host the certificate does not name", otherName, "elsewhere.court.test"},
                                         {"a trusted file that cannot be read", missingFile, kLive}}) {
    auto transport = Transport(false, c.settings, c.host);
    EXPECT_TRUE(FlushError(*transport).starts_with("Couldn't connect to server: ")) << c.name;
  }
  // No request arrived in any of the cases: the check ends the exchange before request data is
  // handed to the server.
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(HttpTransportTest, ReadsNeedAnAnswerAndADisposedTransportCannotFlush) {
  auto transport = Transport();
  uint8_t byte;
  try {
    transport->read(&byte, 1);
    ADD_FAILURE() << "a read before any flush succeeded";
  } catch (const TTransportException& e) {
    EXPECT_EQ(e.getType(), TTransportException::NOT_OPEN);
    EXPECT_STREQ(e.what(), "No request has been sent");
  }
  // isOpen is true before any exchange, so it does not tell a caller whether there is an answer to
  // read.
  EXPECT_TRUE(transport->isOpen());
  transport->close();
  EXPECT_EQ(FlushError(*transport), "Cannot access a disposed object. Object name: 'HttpTransport'.");
  EXPECT_TRUE(
      console_.Has("[EX] ObjectDisposedException: Cannot access a disposed object. Object name: 'HttpTransport'."));
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(HttpTransportTest, CancellationEndsEveryOperation) {
  auto transport = Transport();
  std::stop_source source;
  transport->SetCancellation(source.get_token());
  uint8_t byte = 0;
  // Written before the stop request, so the later flush has a byte to send and the empty request
  // list shows that cancellation held it back.
  transport->write(&byte, 1);
  source.request_stop();
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { transport->open(); }, [&] { transport->write(&byte, 1); }, [&] { transport->read(&byte, 1); }}) {
    try {
      operation();
      ADD_FAILURE() << "a cancelled operation went ahead";
    } catch (const TTransportException& e) {
      EXPECT_EQ(e.getType(), TTransportException::INTERRUPTED);
    }
  }
  // Flush stands apart from the loop because it reports cancellation as UNKNOWN with a message and
  // a console line, where the other operations throw INTERRUPTED.
  try {
    transport->flush();
    ADD_FAILURE() << "a cancelled flush went ahead";
  } catch (const TTransportException& e) {
    EXPECT_EQ(e.getType(), TTransportException::UNKNOWN);
    EXPECT_STREQ(e.what(), "The operation was canceled.");
  }
  EXPECT_TRUE(console_.Has("[EX] OperationCanceledException: The operation was canceled."));
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(HttpTransportTest, CancellingAnExchangeInFlightEndsItAtOnce) {
  handler_ = [this](const HttpRequest&) {
    server_->WaitForRelease(std::chrono::seconds(60));
    return HttpReply{};
  };
  auto transport = Transport();
  std::stop_source source;
  transport->SetCancellation(source.get_token());
  // Waits until the server holds the request, so the stop falls in the middle of the exchange and
  // not before it. Declared after source, the thread is joined before source is destroyed.
  std::jthread canceller([&] {
    if (wire_support::WaitUntil([&] { return server_->Waiting() == 1; })) source.request_stop();
  });
  EXPECT_EQ(FlushError(*transport), "The operation was canceled.");
  // The server still holds the request: the cancellation ended the exchange, not an answer or a time-out.
  EXPECT_EQ(server_->Waiting(), 1);
  server_->ReleaseWaiters();
}

TEST(HttpTransportHeaders, UserAgentsAreSentOnlyWhenTheyAreProductTokens) {
  struct Case {
    const char* agent;
    bool sent;
  };
  // A product may carry a version after a slash, and comments in parentheses may follow it. A
  // slash with no version, a character such as @, a comment with no product and blank text are
  // refused.
  for (const auto& c : std::vector<Case>{{"Thrift netstd THttpClient", true},
                                         {"Court/1.0 (Linux; x86_64) curl/7.88", true},
                                         {"name/", false},
                                         {"bad@agent", false},
                                         {"(only a comment)", false},
                                         {"  ", false}}) {
    EXPECT_EQ(backend::runtime::IsProductTokenList(c.agent), c.sent) << c.agent;
  }
  // Headers with a line break in the name or value and the refused agent are dropped without an
  // exception, which leaves Accept and X-Trace. Nothing is flushed, so no server is needed.
  HttpTransport transport("https://kelto.court.test/rpc", {{"X-Trace", "1"}, {"Bad\nName", "v"}, {"X-Bad", "a\r\nb"}},
                          "bad@agent");
  EXPECT_EQ(transport.DefaultRequestHeaders(),
            (std::vector<std::string>{"Accept: application/x-thrift", "X-Trace: 1"}));
  EXPECT_EQ(transport.ConnectTimeoutMs(), 30000);
}

TEST(HttpTransportHeaders, StatusNames) {
  EXPECT_EQ(backend::runtime::HttpStatusName(500), "InternalServerError");
  EXPECT_EQ(backend::runtime::HttpStatusName(404), "NotFound");
  // A code without a name comes back as its digits.
  EXPECT_EQ(backend::runtime::HttpStatusName(599), "599");
}

}  // namespace
