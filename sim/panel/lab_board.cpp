#include "lab_board.h"

#include <exception>

#include "own_board.h"

namespace korva::panel {

std::string lab_board_note() {
  namespace kt = korva::tools;
  try {
    const kt::BoardChoice choice = kt::choose_own_board(std::nullopt);
    if (choice.board.kind == kt::BoardKind::Virtual) return {};
    return "The lab programs open on " + kt::board_text(choice.board) + " (" + choice.source +
           "), not on this virtual board; \"Open with the board's panel\" in a program's menu entry opens it here.";
  } catch (const std::exception& e) {
    return std::string("The lab programs cannot start: ") + e.what();
  }
}

}  // namespace korva::panel
