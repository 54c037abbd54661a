/*
 * Downloads pictures through engine::WebRequest from a loopback HTTPS server and tells by the peer
 * of the received requests whether a connection was reused. The fixture starts the server with a
 * certificate for one host name and routes that name to the loopback port in the settings given to
 * the requests. A test starts requests, spins until they are done, then compares the peers in the
 * order of receipt. A held picture has to be released before it is waited for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/resources.h"
#include "engine/web_request.h"
#include "services/certificate.h"
#include "services/https_server.h"
#include "tests/support/test_world.h"

namespace {

using services::HttpReply;
using services::HttpRequest;

constexpr const char* kHost = "pictures.court.test";

// A registry logo: a real JPEG.
std::string Logo() {
  // Takes whichever file the directory gives first. That order is unspecified, so a test may rely
  // on getting a JPEG but not on which one.
  auto dir = engine::Resources::Root() / "Wallet" / "Registry" / "logo" / "md";
  std::ifstream in(std::filesystem::directory_iterator(dir)->path(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pictures on a loopback HTTPS server, which tells the connection each request came over. A picture
// under "/held/" is answered only once the test releases it.
class WebRequestTest : public testing::Test {
 protected:
  WebRequestTest() {
    auto certificate = services::Certificate::Make({kHost});
    // Port 0 lets the system pick a free port; the route below reads the chosen one back through
    // Port().
    auto server = services::HttpsServer::Start({*certificate, dir.File("ca.pem"), 0, "127.0.0.1"});
    EXPECT_TRUE(server.ok()) << server.error();
    server_ = std::move(*server);
    server_->RouteHosts({kHost}, [this](const HttpRequest& request) {
      if (request.path.starts_with("/held/")) server_->WaitForRelease(std::chrono::seconds(60));
      HttpReply reply;
      reply.body = logo_;
      reply.contentType = "image/jpeg";
      return reply;
    });
    settings.extraCaFile = dir.File("ca.pem");
    settings.routes.push_back({kHost, 443, "127.0.0.1", server_->Port()});
  }
  ~WebRequestTest() override {
    // Releases first, so that Stop does not meet a handler still blocked in WaitForRelease.
    server_->ReleaseWaiters();
    server_->Stop();
  }

  std::shared_ptr<engine::WebRequest> Start(const std::string& path, const engine::WebSettings& with) {
    return engine::WebRequest::Get(std::string("https://") + kHost + path, engine::WebRequest::Kind::Texture, with);
  }
  std::shared_ptr<engine::WebRequest> Start(const std::string& path) { return Start(path, settings); }

  // Waits for the request's worker and checks that it brought its picture.
  static void ExpectPicture(const std::shared_ptr<engine::WebRequest>& request) {
    while (!request->IsDone()) std::this_thread::yield();
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_TRUE(request->texture());
  }

  // The connection of each request the server received, in the order received.
  std::vector<std::string> Peers() const {
    std::vector<std::string> peers;
    for (const auto& request : server_->Requests()) peers.push_back(request.peer);
    return peers;
  }

  testing_support::TempDir dir;
  engine::WebSettings settings;
  // Declared before server_ and so destroyed after it, because the server's handler reads it.
  std::string logo_ = Logo();
  std::unique_ptr<services::HttpsServer> server_;
};

TEST_F(WebRequestTest, PicturesOneAfterTheOtherComeOverOneConnection) {
  ExpectPicture(Start("/nft/1.jpeg"));
  ExpectPicture(Start("/nft/2.jpeg"));
  auto peers = Peers();
  ASSERT_EQ(peers.size(), 2u);
  EXPECT_EQ(peers[0], peers[1]);
}

TEST_F(WebRequestTest, PicturesAtTheSameTimeTakeAConnectionEachAndLeaveBothForLaterOnes) {
  auto held = Start("/held/1.jpeg");
  while (server_->Waiting() == 0) std::this_thread::yield();
  // The held one keeps its handle busy; this one cannot share it.
  ExpectPicture(Start("/nft/2.jpeg"));
  server_->ReleaseWaiters();
  ExpectPicture(held);
  ExpectPicture(Start("/nft/3.jpeg"));
  // The wait on Waiting() above puts the held request first, so peers[0] is its connection and
  // peers[1] the second picture's. By the third picture both are idle, and either may serve it.
  auto peers = Peers();
  ASSERT_EQ(peers.size(), 3u);
  EXPECT_NE(peers[0], peers[1]);
  EXPECT_TRUE(std::set<std::string>({peers[0], peers[1]}).contains(peers[2])) << peers[2];
}

TEST_F(WebRequestTest, PicturesUnderOtherTrustedCertificatesDoNotShareAConnection) {
  // The copy has the same bytes, so it is the differing path in the settings that must keep the
  // connections apart.
  std::filesystem::copy_file(dir.File("ca.pem"), dir.File("other-ca.pem"));
  auto other = settings;
  other.extraCaFile = dir.File("other-ca.pem");
  ExpectPicture(Start("/nft/1.jpeg"));
  ExpectPicture(Start("/nft/2.jpeg", other));
  auto peers = Peers();
  ASSERT_EQ(peers.size(), 2u);
  EXPECT_NE(peers[0], peers[1]);
}

}  // namespace
