/*
 * Checks how delegates compare when taken off an event: one with a target and method name matches
 * by those two, a bare callable only by its copies.
 */
#include "sdk/core/delegate.h"

#include <gtest/gtest.h>

namespace {

using Callback = plix::core::Delegate<void(int)>;

TEST(Delegate, IsRemovedByItsTargetAndMethodOrByACopy) {
  Callback::Event event;
  std::vector<std::string> calls;
  int owner = 0;
  Callback named(&owner, "OnValue", [&calls](int v) { calls.push_back("named " + std::to_string(v)); });
  Callback bare([&calls](int v) { calls.push_back("bare " + std::to_string(v)); });
  Callback lookalike([&calls](int v) { calls.push_back("bare " + std::to_string(v)); });

  Add(event, named);
  Add(event, named);
  Add(event, bare);
  EXPECT_FALSE(Remove(event, lookalike)) << "a bare callable equals only its own copies";
  // Built without a callable: target and name are enough, and only one of the two equal entries
  // goes.
  EXPECT_TRUE(Remove(event, Callback(&owner, "OnValue")));
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"named 1", "bare 1"})) << "one of the two equal entries is left";

  Callback copy = bare;
  EXPECT_TRUE(Remove(event, copy));
  EXPECT_FALSE(Remove(event, Callback(&owner, "OnOther")));
  EXPECT_EQ(event.Count(), 1u);
}

TEST(Delegate, AnEmptyDelegateAddsNothingAndCallsNothing) {
  Callback::Event event;
  Add(event, Callback{});
  Add(event, Callback(nullptr));
  EXPECT_EQ(event.Count(), 0u);
  // An empty delegate can be called: the void one just returns, the int one gives 0.
  Callback{}(3);
  EXPECT_EQ(plix::core::Delegate<int()>{}(), 0);
}

}  // namespace
