// temp_monitor on the virtual board for a number of timer ticks, for memcheck:
// the program's start, its Start click and each tick's reading, time stamp, bar
// and log append, then its window closed.
//   lab_ticks [TICKS]   (default 200)
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "korva/forms/message_box.h"
#include "korva/testing/environment.h"
#include "temp_monitor/form1.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 200;
  korva::testing::isolate();
  korva::testing::register_control();
  {
    // A box would wait for a click no one makes: each is answered at once, and
    // any box at all fails the run.
    korva::forms::BoxWatcher boxes;
    korva::labs::temp_monitor::Form1 form;
    form.show();
    QTest::mouseClick(form.cmdStart.widget(), Qt::LeftButton);
    for (int i = 0; i < ticks; ++i) form.tmrRead.tick();
    const int lines = static_cast<int>(form.txtTemp.text().count(QStringLiteral("\r\n")));
    std::printf("%d ticks, %d log lines\n", ticks, lines);
    if (lines != ticks || !boxes.seen().empty()) return 1;
  }
  return 0;
}
