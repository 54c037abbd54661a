/*
 * Runs the court-services program as a child process and checks it from outside, through its
 * output lines, its exit code and real client calls. The port and the certificate file are learned
 * from the first lines it prints, so these must be read in order before a client can be built. The
 * clients keep the public host names and reach the child through routes to 127.0.0.1.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "backend/kelto/kelto_client.h"
#include "backend/sl/sl_client.h"
#include "tests/support/child_program.h"
#include "tests/support/test_world.h"

namespace {

// court-services run as a child process with its standard output on a pipe.
class ServicesProcess : public testing_support::ChildProgram {
 public:
  explicit ServicesProcess(const std::vector<std::string>& args) : ChildProgram(WithProgram(args)) {}
  // Stops it with SIGTERM and returns its exit code.
  int Terminate() { return Stop(SIGTERM); }

 private:
  // Puts the executable in front of the arguments, as the base class expects. It is static because
  // it runs before the base is constructed.
  static std::vector<std::string> WithProgram(std::vector<std::string> args) {
    args.insert(args.begin(), COURT_SERVICES_EXECUTABLE);
    return args;
  }
};

std::string After(const std::string& line, const std::string& marker) {
  auto at = line.find(marker);
  return at == std::string::npos ? std::string() : line.substr(at + marker.size());
}

TEST(CourtServices, ServesBothServicesUntilTerminated) {
  testing_support::TempDir dir;
  ServicesProcess process({"--data-dir", dir.path()});
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) lines.push_back(process.Line());
  ASSERT_EQ(lines[0], "court-services: Kelto for kelto.plix.test and sandbox-kelto.plix.test, SL for sl.wavro.test");
  auto address = After(lines[1], "listening on https://127.0.0.1:");
  // std::stoi throws on an empty string, so a missing port ends the test here with the line that
  // was read.
  ASSERT_FALSE(address.empty()) << lines[1];
  int port = std::stoi(address);
  auto ca = After(lines[2], "certificate to trust: ");
  EXPECT_EQ(ca, dir.File("local-services-ca.pem"));
  EXPECT_EQ(lines[3],
            "court-services: play with: court --backend https://127.0.0.1:" + address + " --backend-ca " + ca);

  backend::runtime::HttpTransportSettings settings;
  settings.extraCaFile = ca;
  // The routes send port 443 of each host name to the child's port, while the endpoint names
  // themselves stay as they are. The certificate printed by the child is added as trusted for the
  // same connection.
  settings.routes = {{"sandbox-kelto.plix.test", 443, "127.0.0.1", port}, {"sl.wavro.test", 443, "127.0.0.1", port}};
  auto keltoTransport = std::make_shared<backend::runtime::HttpTransport>(
      backend::kelto::SandboxEndpoint("kelto.plix.test"), backend::runtime::HttpTransport::Headers{}, "", false,
      settings);
  backend::kelto::Kelto::Client kelto(backend::runtime::MakeBinaryProtocol(keltoTransport));
  EXPECT_TRUE(kelto.isConsentNeeded().ok());
  auto slTransport = std::make_shared<backend::runtime::HttpTransport>(
      backend::sl::Endpoint("sl.wavro.test"), backend::runtime::HttpTransport::Headers{}, "", false, settings);
  backend::sl::Service::Client sl(backend::runtime::MakeBinaryProtocol(slTransport));
  backend::sl::LoginRequest request;
  // The generated setter also marks the field as present, which a plain assignment would not do,
  // and an unmarked optional field is not sent.
  request.__set_apiKey("court-local-sl");
  EXPECT_TRUE(sl.login(request).ok());

  // SIGTERM is an orderly end: the exit code is 0 and the closing line can still be read from the
  // pipe afterwards.
  EXPECT_EQ(process.Terminate(), 0);
  EXPECT_EQ(process.Line(), "court-services: stopped");
}

TEST(CourtServices, TheDebugPanelFlagMarksEveryKeltoLogin) {
  // Both values are run, so a service that always or never marked the login would fail one round.
  // Each round has its own data folder and process.
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "--debug-panel" : "no flag");
    testing_support::TempDir dir;
    std::vector<std::string> args{"--data-dir", dir.path()};
    if (flag) args.push_back("--debug-panel");
    ServicesProcess process(args);
    // Skips the banner. The next two reads must then be the port line and the certificate line.
    process.Line();
    int port = std::stoi(After(process.Line(), "listening on https://127.0.0.1:"));
    auto ca = After(process.Line(), "certificate to trust: ");
    backend::runtime::HttpTransportSettings settings;
    settings.extraCaFile = ca;
    settings.routes = {{"sandbox-kelto.plix.test", 443, "127.0.0.1", port}};
    auto transport = std::make_shared<backend::runtime::HttpTransport>(
        backend::kelto::SandboxEndpoint("kelto.plix.test"), backend::runtime::HttpTransport::Headers{}, "", false,
        settings);
    backend::kelto::Kelto::Client kelto(backend::runtime::MakeBinaryProtocol(transport));
    backend::kelto::LoginRequest request;
    request.__set_apiKey("court-local-kelto-android");
    backend::kelto::SessionProperties properties;
    properties.__set_os(backend::kelto::OS::Android);
    request.__set_properties(properties);
    auto answer = kelto.login(request);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().debugPanel, flag);
    EXPECT_EQ(process.Terminate(), 0);
  }
}

// Covers a port that is not a number, an unknown option, an option without its value, and three
// malformed --slow values: no delay, no call name and a negative delay.
TEST(CourtServices, BadArgumentsExitWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--port", "http"},
                                                                {"--what"},
                                                                {"--data-dir"},
                                                                {"--slow", "trackEvents"},
                                                                {"--slow", ":500"},
                                                                {"--slow", "trackEvents:-1"}}) {
    ServicesProcess process(args);
    // An empty line means that nothing was printed on standard output, so no port was announced.
    EXPECT_EQ(process.Line(), "");
    EXPECT_EQ(process.Terminate(), 2);
  }
}

}  // namespace
