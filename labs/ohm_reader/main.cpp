#include "ohm_reader/form1.h"
#include "korva/labs/start.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::ohm_reader::Form1>(argc, argv);
}
