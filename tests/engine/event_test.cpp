/*
 * Checks the order in which an event calls its handlers, how handlers are removed, and what
 * happens when the list changes during a dispatch or from several threads. The tests agree on one
 * rule: a dispatch works on the handlers present when it began, and changes count from the next
 * one.
 */
#include "engine/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::Event;

TEST(Event, HandlersRunInSubscriptionOrderAndDuplicatesAreKept) {
  Event<int> event;
  std::vector<std::string> calls;
  auto a = [&](int v) { calls.push_back("a" + std::to_string(v)); };
  event.Subscribe(a);
  event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  event.Subscribe(a);
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a1"}));
  EXPECT_EQ(event.Count(), 3u);
}

TEST(Event, HandlerRemovedDuringDispatchStillGetsThatDispatch) {
  Event<> event;
  int second = 0;
  // Declared before the handler that captures it by reference, because its value comes from the
  // second Subscribe below.
  engine::EventToken secondToken;
  event.Subscribe([&] { event.Unsubscribe(secondToken); });
  secondToken = event.Subscribe([&] { ++second; });
  event.Invoke();
  // The first handler removed the second one before its turn, yet it still ran in this dispatch.
  EXPECT_EQ(second, 1);
  event.Invoke();
  EXPECT_EQ(second, 1);
}

TEST(Event, HandlerAddedDuringDispatchWaitsForTheNextOne) {
  Event<> event;
  int added = 0;
  bool once = false;
  event.Subscribe([&] {
    // The flag lets only the first dispatch add a handler.
    if (!once) event.Subscribe([&] { ++added; });
    once = true;
  });
  event.Invoke();
  EXPECT_EQ(added, 0);
  event.Invoke();
  EXPECT_EQ(added, 1);
}

TEST(Event, RemovalByOwnerAndKeyTakesTheLastMatchingHandler) {
  Event<> event;
  std::vector<int> calls;
  int owner = 0;
  event.Subscribe(&owner, "OnThing", [&] { calls.push_back(1); });
  event.Subscribe([&] { calls.push_back(2); });
  event.Subscribe(&owner, "OnThing", [&] { calls.push_back(3); });
  // Two handlers match; the later one, which pushes 3, goes first. The second removal takes the
  // other, and the third finds none.
  EXPECT_TRUE(event.Unsubscribe(&owner, "OnThing"));
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_TRUE(event.Unsubscribe(&owner, "OnThing"));
  EXPECT_FALSE(event.Unsubscribe(&owner, "OnThing"));
  EXPECT_FALSE(event.Unsubscribe(&owner, "Other"));
}

TEST(Event, RemovalByTokenRemovesOnlyThatSubscription) {
  Event<> event;
  int calls = 0;
  auto first = event.Subscribe([&] { calls += 1; });
  // The amounts differ so that the sum tells which handler ran: 10 means that only this one did.
  event.Subscribe([&] { calls += 10; });
  EXPECT_TRUE(event.Unsubscribe(first));
  EXPECT_FALSE(event.Unsubscribe(first));
  event.Invoke();
  EXPECT_EQ(calls, 10);
}

TEST(Event, EightThreadsSubscribingAndRaisingAtOnceLoseNothing) {
  Event<int> event;
  std::atomic<long> total{0};
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ready++;
      // Holds each thread until all eight are running, so that their calls really overlap.
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kPerThread; ++i) {
        event.Subscribe([&total](int v) { total += v; });
        // Raising 0 runs the handlers without changing the total. The final Invoke(1) then adds 1
        // for each of the 8 * 500 = 4000 subscriptions, so a lost one would show.
        event.Invoke(0);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(event.Count(), static_cast<std::size_t>(kThreads * kPerThread));
  event.Invoke(1);
  EXPECT_EQ(total.load(), kThreads * kPerThread);
}

}  // namespace
