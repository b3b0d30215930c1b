#include "korva/labs/start.h"
#include "temp_logger_files/form1.h"

int main(int argc, char** argv) {
  return korva::labs::run_program<korva::labs::temp_logger_files::Form1>(argc, argv);
}
