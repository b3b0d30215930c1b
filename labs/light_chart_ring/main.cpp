#include "korva/labs/start.h"
#include "light_chart_ring/form1.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::light_chart_ring::Form1>(argc, argv);
}
