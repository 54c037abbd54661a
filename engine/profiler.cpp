/*
 * Reports allocator figures from a replaceable source, falling back to glibc's mallinfo2() when
 * none is set. Each single-figure getter takes a full new reading through Figures(), so two of
 * them called in turn may describe different moments.
 */
#include "engine/profiler.h"

#include <malloc.h>

#include <memory>
#include <mutex>

namespace engine {
namespace {

struct ProfilerState {
  std::mutex mutex;
  std::shared_ptr<std::function<AllocatorFigures()>> source;
};

ProfilerState& State() {
  static ProfilerState state;
  return state;
}

AllocatorFigures AllocatorOwnFigures() {
  auto info = mallinfo2();
  AllocatorFigures figures;
  // Blocks served by mmap lie outside the arena, so hblkhd joins both totals and reserved minus
  // allocated still equals fordblks.
  figures.totalAllocated = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
  figures.totalReserved = static_cast<std::int64_t>(info.arena + info.hblkhd);
  figures.totalUnusedReserved = static_cast<std::int64_t>(info.fordblks);
  return figures;
}

}  // namespace

AllocatorFigures Profiler::Figures() {
  // This shared copy keeps the callable alive once the lock is dropped, so a source may itself
  // call SetSource() without deadlock.
  std::shared_ptr<std::function<AllocatorFigures()>> source;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    source = state.source;
  }
  return source ? (*source)() : AllocatorOwnFigures();
}

std::int64_t Profiler::GetTotalAllocatedMemoryLong() { return Figures().totalAllocated; }
std::int64_t Profiler::GetTotalReservedMemoryLong() { return Figures().totalReserved; }
std::int64_t Profiler::GetTotalUnusedReservedMemoryLong() { return Figures().totalUnusedReserved; }

void Profiler::SetSource(std::function<AllocatorFigures()> source) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.source = source ? std::make_shared<std::function<AllocatorFigures()>>(std::move(source)) : nullptr;
}

}  // namespace engine
