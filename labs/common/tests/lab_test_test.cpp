// The lab programs' test fixture: a box that the test neither catches with its own
// watcher nor takes fails the test when it ends.
#include <gtest/gtest-spi.h>

#include "korva/automation/runtime_error.h"
#include "korva/forms/handler.h"
#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"

namespace korva::testing {
namespace {

class LabTestBoxes : public LabTest {};

TEST_F(LabTestBoxes, ABoxNobodyTookFailsTheTest) {
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* failure;
  };
  const Case cases[] = {
      {"message box", [] { forms::message_box("Data Full"); }, "box shown: "},
      {"unhandled error",
       [] {
         forms::run_handler([] { throw automation::RuntimeError(automation::err::FileNotFound); });
       },
       "unhandled error box: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    EXPECT_NONFATAL_FAILURE(TearDown(), c.failure);
    // Taken, the box fails nothing any more.
    const Ending ending = take_boxes();
    EXPECT_EQ(ending.boxes.size(), 1u);
    TearDown();
  }
}

TEST_F(LabTestBoxes, ABoxTheTestsOwnWatcherCaughtIsNotAFailure) {
  {
    forms::BoxWatcher boxes;
    forms::message_box("Data Full");
    EXPECT_EQ(boxes.seen().size(), 1u);
  }
  EXPECT_TRUE(take_boxes().boxes.empty());
}

}  // namespace
}  // namespace korva::testing
