/*
 * Checks how court chooses and reaches its backend, from the text of the flag down to a running
 * program. Address parsing and option parsing are tested as plain calls, then an in-process local
 * backend is called through a client, and last the built executable is started to see that a
 * default run brings up the local services. The temporary folders keep the databases and
 * certificates of the tests apart.
 */
#include "app/backend_connection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "backend/kelto/kelto_client.h"
#include "tests/support/test_world.h"

namespace {

using app::ParseBackendAddress;

TEST(BackendConnection, AddressesOfTheBackendFlag) {
  struct Case {
    const char* url;
    const char* host;  // null when the address is refused
    int port;
  };
  // A missing port gives 443 and a lone trailing slash is accepted. Plain http, a path, a user
  // part, an empty host and the ports 0 and 99999 are refused.
  for (const auto& c : std::vector<Case>{{"https://127.0.0.1:8443", "127.0.0.1", 8443},
                                         {"https://backend.example.test/", "backend.example.test", 443},
                                         {"http://127.0.0.1:8443", nullptr, 0},
                                         {"https://127.0.0.1:0", nullptr, 0},
                                         {"https://127.0.0.1:99999", nullptr, 0},
                                         {"https://host/path", nullptr, 0},
                                         {"https://user@host", nullptr, 0},
                                         {"https://", nullptr, 0}}) {
    auto address = ParseBackendAddress(c.url);
    if (!c.host) {
      EXPECT_FALSE(address.ok()) << c.url;
      continue;
    }
    ASSERT_TRUE(address.ok()) << c.url << ": " << address.error();
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  testing_support::TempDir dir;
  // The option needs an existing file. Its text is no real certificate, so the contents are not
  // examined while options are parsed.
  std::ofstream(dir.File("ca.pem")) << "certificate\n";
  auto options = app::ParseOptions({"--backend", "https://127.0.0.1:9443", "--backend-ca", dir.File("ca.pem")});
  ASSERT_TRUE(options.ok()) << options.error();
  EXPECT_EQ(options->backend, "https://127.0.0.1:9443");
  EXPECT_EQ(options->backendCa, dir.File("ca.pem"));
  EXPECT_EQ(app::ParseOptions({})->backend, "local");
  auto bad = app::ParseOptions({"--backend", "remote"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "--backend needs 'local' or an address like https://127.0.0.1:8443, not 'remote'");
}

TEST(BackendConnection, TheLocalBackendIsReachableUnderTheServicesHostNames) {
  testing_support::TempDir dir;
  app::CourtOptions options;
  auto connection = app::ConnectBackend(options, dir.path());
  ASSERT_TRUE(connection.ok()) << connection.error();
  ASSERT_NE(connection->local, nullptr);
  EXPECT_EQ(connection->transport.routes.size(), 3u);

  // The endpoint is built from the service's domain, while the connection's transport settings
  // carry the routes that lead it to the local server.
  auto transport = std::make_shared<backend::runtime::HttpTransport>(
      backend::kelto::SandboxEndpoint(connection->keltoDomain), backend::runtime::HttpTransport::Headers{}, "", false,
      connection->transport);
  backend::kelto::Kelto::Client client(backend::runtime::MakeBinaryProtocol(transport));
  EXPECT_TRUE(client.isConsentNeeded().ok());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "kelto.sqlite3"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "sl.sqlite3"));
}

TEST(BackendConnection, TheDefaultRunStartsTheLocalServices) {
  // Output is read to its end before pclose, so the child cannot block on a full pipe.
  testing_support::TempDir dir;
  std::string command = std::string(COURT_EXECUTABLE) + " --frames 3 --fixed-dt 0.1 --data-dir " + dir.File("d") +
                        " --log " + dir.File("log.txt") + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buffer{};
  std::string output;
  while (auto n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  EXPECT_EQ(pclose(pipe), 0) << output;
  std::ifstream in(dir.File("log.txt"));
  std::stringstream log;
  log << in.rdbuf();
  // The port is left out of the expected text, which ends at the colon, because it is not fixed
  // here.
  EXPECT_NE(log.str().find("Info: Local services on https://127.0.0.1:"), std::string::npos) << log.str();
  EXPECT_TRUE(std::filesystem::exists(dir.File("d/local-services-ca.pem")));
}

}  // namespace
