// Encoding and decoding one 100-event `trackEvents` batch with the hand-written call layer (ordered
// maps, the checked binary protocol) against the same batch through the plain generated code
// (standard maps, the generated client). Goal: ours within 1.1x of the plain code; the ratios are
// printed after the runs.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <thrift/transport/TBufferTransports.h>

#include "backend/kelto/kelto_client.h"
#include "bench/trackevents_batch.h"

namespace {

using apache::thrift::transport::TMemoryBuffer;
using namespace backend::kelto;
using trackevents_bench::PlainSide;

// Both sides build their batch from this count and the printed ratio names it, so the compared
// runs carry the same number of events.
constexpr int kEvents = 100;

// The hand-written layer's side. Construction does all the untimed work: it converts the plain
// events, encodes them once and keeps the bytes in `message`, so `Decode` can run without a timed
// `Encode` before it.
struct Ours {
  std::string sessionId = "8a4f0c1e-3b2d-4e5f-9a6b-7c8d9e0f1a2b";
  std::vector<AnalyticsEvent> events;
  std::shared_ptr<TMemoryBuffer> out = std::make_shared<TMemoryBuffer>();
  // Must stay declared after `out`: members are initialized in declaration order, and this one is
  // built on the buffer.
  std::shared_ptr<apache::thrift::protocol::TProtocol> outProtocol = backend::runtime::MakeBinaryProtocol(out);
  std::string message;

  Ours() {
    for (const auto& e : trackevents_bench::Batch(kEvents)) {
      AnalyticsEvent event;
      event.__set_name(e.name);
      event.__set_timestamp(e.timestamp);
      TextMap data;
      for (const auto& [key, value] : e.data) data[key] = value;
      event.__set_data(data);
      event.__set_replay_id(e.replayId);
      event.__set_gameSessionID(e.gameSessionId);
      event.__set_isOffline(e.isOffline);
      events.push_back(std::move(event));
    }
    Encode();
    // A copy of the bytes, so that the `resetBuffer` in later `Encode` calls does not touch what
    // `Decode` reads.
    message = out->getBufferAsString();
  }

  std::size_t Encode() {
    // The buffer is reused between iterations. Without the reset each call would append its
    // message to the last, and the returned size would grow instead of being that of one message.
    out->resetBuffer();
    Kelto_trackEvents_pargs args;
    // The arguments are passed as pointers to this object's own members, so no copy of the batch
    // is made inside the timed call.
    args.sessionID = &sessionId;
    args.events = &events;
    backend::runtime::WriteCall(*outProtocol, "trackEvents", 1, args);
    return out->available_read();
  }

  std::size_t Decode() {
    // Given a pointer and a size, the memory buffer reads the bytes in place by default and does
    // not own them, so `message` must stay alive and unchanged until reading ends. A fresh buffer
    // per call starts at the first byte again.
    auto in = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(message.data()),
                                              static_cast<uint32_t>(message.size()));
    auto protocol = backend::runtime::MakeBinaryProtocol(in);
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t seqid;
    // The header comes before the arguments in the message, so it has to be read first even though
    // its values are not used here.
    protocol->readMessageBegin(name, type, seqid);
    Kelto::trackEventsArgs args;
    args.read(protocol.get());
    protocol->readMessageEnd();
    // The count depends on the decoded list, which gives the caller a result to hand to
    // `DoNotOptimize`.
    return args.events.size();
  }
};

void BM_EncodeOurs(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) benchmark::DoNotOptimize(ours.Encode());
  // Every iteration encodes the same events, so the size of the one kept message times the
  // iterations is the total written.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ours.message.size()));
}
// The repetitions produce the median that `RatioReporter` looks up. Without repetitions there
// would be no aggregate runs and no ratio.
BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EncodePlain(benchmark::State& state) {
  // Built before the loop, so the conversion is not timed. The pointer is opaque here and has to
  // go back through `PlainSide::Free`.
  void* plain = PlainSide::Make(trackevents_bench::Batch(kEvents));
  for (auto _ : state) benchmark::DoNotOptimize(PlainSide::Encode(plain));
  PlainSide::Free(plain);
}
BENCHMARK(BM_EncodePlain)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DecodeOurs(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) benchmark::DoNotOptimize(ours.Decode());
}
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DecodePlain(benchmark::State& state) {
  void* plain = PlainSide::Make(trackevents_bench::Batch(kEvents));
  // Reads the message that `Make` stored, so no `Encode` call is needed first.
  for (auto _ : state) benchmark::DoNotOptimize(PlainSide::Decode(plain));
  PlainSide::Free(plain);
}
BENCHMARK(BM_DecodePlain)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The console output, then each "Ours" median over its "Plain" partner's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints as usual, then remembers the median CPU time of each benchmark. `Finalize` uses them
  // once all runs are in.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // Keyed by the bare function name, such as "BM_EncodeOurs", because the full run name also
        // carries suffixes like the repetition count.
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* step : {"Encode", "Decode"}) {
      auto ours = times_.find(std::string("BM_") + step + "Ours");
      auto plain = times_.find(std::string("BM_") + step + "Plain");
      // A command-line filter can leave out one side of a pair; that step is then skipped, as is
      // one whose divisor is not positive. With medians of 55 and 50 the line printed below shows
      // 1.1x.
      if (ours == times_.end() || plain == times_.end() || plain->second <= 0) continue;
      std::cout << step << " of a " << kEvents
                << "-event batch, ours / plain generated code: " << ours->second / plain->second
                << "x (goal: at most 1.1x)\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of the four interleave, so a machine that speeds up or slows down during the run
  // weighs on both sides of each ratio alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Placed right after the program name and ahead of the user's own flags, so the same flag given
  // on the command line is parsed later and wins. The vector holds a pointer into `interleave`,
  // which must outlive its use.
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
