// main() of the widget tests: a QApplication exists for the whole run, and the
// offscreen platform is used unless the caller chose one. Without a runtime
// folder of the caller's (a desktop session's), the build's own for the tests
// is taken: Qt would otherwise make $TMPDIR/runtime-USER and leave it there.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("XDG_RUNTIME_DIR", KORVA_TEST_RUNTIME_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
