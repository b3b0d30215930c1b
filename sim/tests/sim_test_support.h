// What the virtual board's tests share: a board of their own, and the bus master
// of korva/testing/line_master.h.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "korva/sim/board.h"
#include "korva/testing/line_master.h"

namespace korva::sim::testing {

using korva::testing::kBase;
using korva::testing::LineMaster;

// Gives the test process a board nobody else uses (KORVASIM_INSTANCE), fresh at
// power-on, and removes its shared memory afterwards.
class OwnBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    instance_ = std::string("simtest-") + std::to_string(getpid()) + "-" + info->name();
    setenv("KORVASIM_INSTANCE", instance_.c_str(), 1);
    remove_board(kBase);
  }
  void TearDown() override { remove_board(kBase); }
  std::string instance_;
};

}  // namespace korva::sim::testing
