// Where the programs' port addresses reach on this machine, for the tools: a line
// for each of 0x378, 0x278 and 0x3BC naming the device it reaches and why (the
// port at that base, a port card's port in order, or the lab's ports file
// /etc/korvalab/ports), or why it reaches none.
#pragma once

#include <string>

namespace korva::portio {

std::string describe_machine_ports();

// What is wrong with the lab's ports file, /etc/korvalab/ports (the file, the line,
// the value and the valid choices), or "" when it reads well or is not there.
std::string machine_ports_file_problem();

}  // namespace korva::portio
