#include "board_test/form1.h"
#include "korva/labs/start.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::board_test::Form1>(argc, argv);
}
