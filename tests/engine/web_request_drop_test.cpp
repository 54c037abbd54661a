// Web requests let go before their answer, against a loopback HTTPS server of the services.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/web_request.h"
#include "services/certificate.h"
#include "services/https_server.h"
#include "tests/support/test_world.h"

namespace {

class DroppedWebRequestTest : public testing::Test {
 protected:
  DroppedWebRequestTest() {
    auto certificate = services::Certificate::Make({"slow.host.test"});
    auto server = services::HttpsServer::Start({*certificate, dir_.File("ca.pem"), 0, "127.0.0.1"});
    EXPECT_TRUE(server.ok()) << server.error();
    server_ = std::move(*server);
    settings_.extraCaFile = dir_.File("ca.pem");
    settings_.routes.push_back({"slow.host.test", 443, "127.0.0.1", server_->Port()});
  }
  ~DroppedWebRequestTest() override {
    server_->ReleaseWaiters();
    server_->Stop();
  }

  testing_support::TempDir dir_;
  std::unique_ptr<services::HttpsServer> server_;
  engine::WebSettings settings_;
};

// The quit lets go of a routine whose download is in flight; letting go of its request must not wait
// for the answer. Neither the host nor the time-out would end this one.
TEST_F(DroppedWebRequestTest, ARequestLetGoBeforeItsAnswerIsNotWaitedFor) {
  server_->RouteHosts({"slow.host.test"}, [this](const services::HttpRequest&) {
    server_->WaitForRelease(std::chrono::hours(1));
    return services::HttpReply{};
  });
  settings_.timeoutMs = 3600000;
  auto request =
      engine::WebRequest::Get("https://slow.host.test/picture.png", engine::WebRequest::Kind::Texture, settings_);
  while (server_->Waiting() == 0) std::this_thread::yield();
  EXPECT_FALSE(request->IsDone());
  request.reset();
  EXPECT_EQ(engine::WebRequest::InFlight(), 1);
  server_->ReleaseWaiters();
  while (engine::WebRequest::InFlight() > 0) std::this_thread::yield();
}

}  // namespace
