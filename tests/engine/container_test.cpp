/*
 * Checks that the container hands out shared instances for bound types and null for unbound ones.
 */
#include "engine/container.h"

#include <gtest/gtest.h>

namespace {

struct IA {
  virtual ~IA() = default;
  virtual int Value() const = 0;
};
struct IB {
  virtual ~IB() = default;
};
struct Both : IA, IB {
  int Value() const override { return 3; }
};
struct Settings {
  int level = 4;
};

struct SampleInstaller : engine::Installer {
  void InstallBindings(engine::Container& c) override {
    // Both interfaces are bound to the same class in separate calls, and the container still has
    // to build a single Both for the two.
    c.BindSingle<IA, Both>();
    c.BindSingle<IB, Both>();
  }
};

TEST(Container, SingleBindingsShareOneInstancePerImplementation) {
  engine::Container c;
  SampleInstaller installer;
  c.Install(installer);
  auto a1 = c.Resolve<IA>();
  auto a2 = c.Resolve<IA>();
  auto b = c.Resolve<IB>();
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1, a2);
  // The IA and IB pointers differ in type, so both are cast to Both to compare the object behind
  // them.
  EXPECT_EQ(dynamic_cast<Both*>(a1.get()), dynamic_cast<Both*>(b.get()));
  EXPECT_EQ(a1->Value(), 3);
}

TEST(Container, InstancesAndUnboundTypes) {
  engine::Container c;
  auto settings = std::make_shared<Settings>();
  c.BindInstance(settings);
  EXPECT_EQ(c.Resolve<Settings>(), settings);
  EXPECT_TRUE(c.HasBinding<Settings>());
  EXPECT_EQ(c.Resolve<IA>(), nullptr);
  EXPECT_FALSE(c.HasBinding<IA>());
  // Removes the binding but not the object, which the local settings pointer still owns.
  c.Unbind<Settings>();
  EXPECT_EQ(c.Resolve<Settings>(), nullptr);
}

}  // namespace
