#include "korva/labs/start.h"
#include "analog_switch/form1.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::analog_switch::Form1>(argc, argv);
}
