#include "korva/labs/start.h"
#include "analog_slider/form1.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::analog_slider::Form1>(argc, argv);
}
