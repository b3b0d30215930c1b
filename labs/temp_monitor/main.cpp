#include "korva/labs/start.h"
#include "temp_monitor/form1.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::temp_monitor::Form1>(argc, argv);
}
