#include "light_meter/form1.h"
#include "korva/labs/start.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::light_meter::Form1>(argc, argv);
}
