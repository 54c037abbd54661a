/*
 * These tests check a holder that makes its object through a factory on the first Get and then
 * returns that same shared pointer until Set or Reset replaces it. One test uses a local holder
 * with a replacement callback, the other a static holder named by its type. The static one keeps
 * its state between calls, so the test ends with a Reset.
 */
#include "engine/process_instance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Body {
  explicit Body(std::string name) : name(std::move(name)) {}
  std::string name;
};

TEST(ProcessInstance, MakesOnFirstUseKeepsWhatIsSetAndTellsOfEachReplacedOne) {
  int made = 0;
  std::vector<std::string> replaced;
  engine::ProcessInstance<Body> instance([&] { return std::make_shared<Body>("made " + std::to_string(++made)); },
                                         [&](Body& old) { replaced.push_back(old.name); });
  EXPECT_EQ(made, 0) << "nothing is made before it is asked for";
  auto first = instance.Get();
  EXPECT_EQ(first->name, "made 1");
  EXPECT_EQ(instance.Get(), first) << "one instance until it is replaced";

  auto installed = std::make_shared<Body>("installed");
  instance.Set(installed);
  EXPECT_EQ(instance.Get(), installed);
  instance.Reset();
  EXPECT_EQ(instance.Get()->name, "made 2") << "a reset makes a fresh one on next use";
  // The callback gets the outgoing object: Set hands over "made 1" and Reset hands over
  // "installed". "made 2" is still current, so it is absent.
  EXPECT_EQ(replaced, (std::vector<std::string>{"made 1", "installed"}));
}

struct Counter {
  int value = 0;
};

std::shared_ptr<Counter> MakeCounter() { return std::make_shared<Counter>(); }
using TheCounter = engine::StaticInstance<Counter, &MakeCounter>;

TEST(StaticInstance, IsOneInstancePerProcessUntilATestPutsBackAFreshOne) {
  TheCounter::Get()->value = 5;
  EXPECT_EQ(TheCounter::Get()->value, 5);
  TheCounter::Reset();
  EXPECT_EQ(TheCounter::Get()->value, 0);
  auto own = std::make_shared<Counter>();
  own->value = 9;
  TheCounter::Set(own);
  EXPECT_EQ(TheCounter::Get(), own);
  TheCounter::Reset();
}

}  // namespace
