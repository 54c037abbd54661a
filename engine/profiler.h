#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// What the memory allocator holds, in bytes: handed out, taken from the system, and taken but not
// handed out.
struct AllocatorFigures {
  std::int64_t totalAllocated = 0;
  std::int64_t totalReserved = 0;
  std::int64_t totalUnusedReserved = 0;
};

// The engine's memory profiler: the allocator's figures now. Safe from any thread.
class Profiler {
 public:
  static std::int64_t GetTotalAllocatedMemoryLong();
  static std::int64_t GetTotalReservedMemoryLong();
  static std::int64_t GetTotalUnusedReservedMemoryLong();
  static AllocatorFigures Figures();

  // Replaces where the figures come from (tests); an empty source puts back the allocator's own.
  static void SetSource(std::function<AllocatorFigures()> source);
};

}  // namespace engine
