// The checks of a session's settings, made before any bus access: RuntimeError
// 5 (Invalid procedure call or argument) or 380 (Invalid property value, a port
// the board does not take).
#pragma once

#include <string>

#include "korva/capture/session.h"

namespace korva::capture::detail {

[[noreturn]] void invalid(const std::string& what);

void check(const Settings& s);
void check(const SweepSettings& s);
void check(const ScanSettings& s);
void check(const WriteSettings& s);

}  // namespace korva::capture::detail
