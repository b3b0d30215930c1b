#include "volt_logger/form1.h"
#include "korva/labs/start.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::volt_logger::Form1>(argc, argv);
}
