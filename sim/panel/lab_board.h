// Which board the lab programs open on, as the panel tells it: the panel always
// shows the virtual board, and a lab whose setting chooses the hardware or an I2C
// adapter should see at once that the programs of its menu do not use it.
#pragma once

#include <string>

namespace korva::panel {

// Empty when the lab programs open on the virtual board (the board setting, or
// the launcher that started the panel, says so); otherwise one sentence that
// names their board and where it is set, or what is wrong with the setting.
std::string lab_board_note();

}  // namespace korva::panel
