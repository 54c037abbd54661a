#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One analytics batch as plain values, turned into each side's generated structs before timing.
namespace trackevents_bench {

struct PlainEvent {
  std::string name;
  std::int64_t timestamp;
  std::vector<std::pair<std::string, std::string>> data;
  std::string replayId;
  std::int64_t gameSessionId;
  bool isOffline;
};

inline std::vector<PlainEvent> Batch(int count) {
  std::vector<PlainEvent> events;
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    events.push_back({i % 3 ? "Level_Complete" : "Level_Start",
                      1700000000000 + i * 1000,
                      {{"level", n},
                       {"case", "theft-" + n},
                       {"duration", "93.5"},
                       {"score", "1200"},
                       {"attempt", "2"},
                       {"mode", "story"}},
                      "6f1c2b3a-4d5e-4f60-8a7b-" + std::string(12 - n.size(), '0') + n,
                      424242,
                      i % 7 == 0});
  }
  return events;
}

// The plain generated code's side, in its own translation unit.
struct PlainSide {
  static void* Make(const std::vector<PlainEvent>& events);
  static void Free(void* batch);
  // The call message of the generated client, into a reused buffer; returns its size.
  static std::size_t Encode(void* batch);
  // Reads the arguments back as the generated service side does; returns the number of events.
  static std::size_t Decode(void* batch);
};

}  // namespace trackevents_bench
