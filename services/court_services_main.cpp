// court-services: the local stand-ins of the two backend services on their own, until interrupted.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/invariant.h"
#include "engine/log.h"
#include "services/local_services.h"

namespace {

constexpr const char* kUsage =
    "usage: court-services [--data-dir DIR] [--port N] [--debug-panel]\n"
    "\n"
    "Serves the local Kelto and SL over HTTPS on 127.0.0.1 until interrupted.\n"
    "  --data-dir DIR   the services' stores and the certificate to trust (default: court-services-data)\n"
    "  --port N         the port to listen on (default: any free port)\n"
    "  --debug-panel    answer every Kelto login with the admin panel's flag\n"
    "  --slow CALL:MS   answer every call named CALL (such as trackEvents) MS milliseconds late; the\n"
    "                   call itself takes effect at once\n"
    "  --help           show this text\n";

// Returns the code so that callers can report and leave in one statement: 2 for wrong arguments, 1
// for services that do not start.
int Fail(const std::string& message, int code) {
  std::cerr << "court-services: " << message << "\n";
  return code;
}

}  // namespace

// Reads the arguments, blocks the stop signals, starts the services and then sleeps until a signal
// arrives. Any wrong argument ends the program before anything is started.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  services::LocalServices::Options options;
  // Collected here and applied later, because the fault scripts they go to exist only once the
  // services have started.
  std::vector<std::pair<std::string, std::chrono::milliseconds>> slowCalls;
  options.dataDir = "court-services-data";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Checking for the value here lets the branches below read args[++i] without a bounds check of
    // their own.
    if ((arg == "--data-dir" || arg == "--port" || arg == "--slow") && i + 1 >= args.size())
      return Fail(arg + " needs a value", 2);
    if (arg == "--data-dir") {
      options.dataDir = args[++i];
    } else if (arg == "--port") {
      auto port = engine::invariant::ParseInt(args[++i]);
      // By now i points at the value, so the message quotes what was typed. 0 is accepted and
      // leaves the choice of a free port to the system.
      if (!port || *port < 0 || *port > 65535) return Fail("--port needs a port number, not '" + args[i] + "'", 2);
      options.port = *port;
    } else if (arg == "--debug-panel") {
      options.debugPanel = true;
    } else if (arg == "--slow") {
      const auto& value = args[++i];
      auto colon = value.find(':');
      // The first colon splits the value: "trackEvents:1500" gives the call "trackEvents" and 1500
      // ms. A missing colon yields no delay and a colon at position 0 means an empty call name;
      // both are refused below.
      auto delay = colon == std::string::npos ? std::nullopt : engine::invariant::ParseInt(value.substr(colon + 1));
      if (colon == 0 || !delay || *delay < 0)
        return Fail("--slow needs CALL:MS, such as trackEvents:1500, not '" + value + "'", 2);
      slowCalls.emplace_back(value.substr(0, colon), std::chrono::milliseconds(*delay));
    } else {
      return Fail("unknown argument '" + arg + "'", 2);
    }
  }

  // Interrupts are taken by this thread alone: the server's threads, made below, inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // sigwait needs these signals blocked. Left unblocked, their default action would end the
  // process without reaching Stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Resolves a relative folder against the current directory once, before the services use it.
  options.dataDir = std::filesystem::absolute(options.dataDir);
  auto local = services::LocalServices::Start(options);
  if (!local) return Fail(local.error(), 1);
  auto& services = **local;
  // A call name is not tied to one service here, so each delay is given to both. A call that
  // arrives between the start and this loop is not delayed.
  for (const auto& [call, delay] : slowCalls) {
    services.Kelto().Faults().LateAnswers(call, delay);
    services.Sl().Faults().LateAnswers(call, delay);
  }
  auto address = "https://" + services.Address() + ":" + std::to_string(services.Port());
  // Flushed at the end because the program then blocks: with output going to a pipe or file, the
  // text could otherwise sit in the buffer until exit.
  std::cout << "court-services: Kelto for " << services.KeltoDomain() << " and sandbox-" << services.KeltoDomain()
            << ", SL for " << services.SlDomain() << "\n"
            << "court-services: listening on " << address << "\n"
            << "court-services: certificate to trust: " << services.CaFile().string() << "\n"
            << "court-services: play with: court --backend " << address << " --backend-ca "
            << services.CaFile().string() << "\n"
            << std::flush;

  int signal = 0;
  // Blocks until SIGINT or SIGTERM is pending and takes it without a handler, so the shutdown
  // below runs as ordinary code, free of the limits on signal handlers.
  sigwait(&stopSignals, &signal);
  services.Stop();
  std::cout << "court-services: stopped\n";
  return 0;
}
