#include "korva/labs/start.h"
#include "light_chart/form1.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::light_chart::Form1>(argc, argv);
}
