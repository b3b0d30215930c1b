// analog_slider as the second program of the loop-back test: its own window,
// board control and driver on the virtual board, its slider moved by key
// presses as a student moves it. Each line on standard input names a key
// (Right, Left, PageUp, PageDown, Home, End) and how often to press it (once
// when not given), or says "Swing N": PageUp and PageDown in turn, N times, as
// a student rocking the slider. After each line it prints the board's first
// output as the program left it, "out1 N".
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "analog_slider/form1.h"
#include "korva/sim/board.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  korva::labs::analog_slider::Form1 form;
  form.show();
  const std::map<std::string, Qt::Key> keys = {{"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},
                                               {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
                                               {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
  korva::sim::Board board = korva::sim::Board::attach(888);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string name;
    int times = 1;
    words >> name >> times;
    if (name == "Swing") {
      for (int i = 0; i < times; ++i) QTest::keyClick(form.sldOut.widget(), i % 2 ? Qt::Key_PageDown : Qt::Key_PageUp);
    } else {
      const auto key = keys.find(name);
      if (key == keys.end()) return 64;
      for (int i = 0; i < times; ++i) QTest::keyClick(form.sldOut.widget(), key->second);
    }
    std::printf("out1 %d\n", board.output(0));
    std::fflush(stdout);
  }
  return 0;
}
