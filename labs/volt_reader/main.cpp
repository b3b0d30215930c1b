#include "volt_reader/form1.h"
#include "korva/labs/start.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::volt_reader::Form1>(argc, argv);
}
