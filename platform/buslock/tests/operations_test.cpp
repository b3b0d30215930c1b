// The operation bounds as a bus service keeps them for each thread.
#include "korva/buslock/operations.h"

#include <gtest/gtest.h>

namespace korva::buslock {
namespace {

// A bus that counts how often it was taken and given up.
struct CountingBus {
  int takes = 0;
  int gives = 0;
  void take() { ++takes; }
  void give() noexcept { ++gives; }
};

TEST(ThreadOperations, AnOperationHoldsItsBusesFromFirstAccessToOutermostEnd) {
  ThreadOperations<CountingBus> operations;
  CountingBus a, b;
  { const ThreadOperations<CountingBus>::Access alone(operations, a); }
  EXPECT_EQ(a.takes, 1);
  EXPECT_EQ(a.gives, 1);
  operations.begin();
  operations.begin();
  for (int i = 0; i < 3; ++i) {
    const ThreadOperations<CountingBus>::Access access(operations, a);
    const ThreadOperations<CountingBus>::Access other(operations, b);
  }
  operations.end();
  EXPECT_EQ(a.takes, 2);
  EXPECT_EQ(a.gives, 1) << "given up before the outermost end";
  operations.end();
  EXPECT_EQ(a.gives, 2);
  EXPECT_EQ(b.takes, 1);
  EXPECT_EQ(b.gives, 1);
  operations.end();  // an end with no begin does nothing
  { const ThreadOperations<CountingBus>::Access alone(operations, a); }
  EXPECT_EQ(a.gives, 3);
}

}  // namespace
}  // namespace korva::buslock
