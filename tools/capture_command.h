// korvactl capture: samples of the board's inputs as CSV on standard output,
// through the capture library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korva/capture/capture.h"
#include "korva/tools/command_line.h"

namespace korva::tools {

// The options of korvactl capture, besides --port.
inline constexpr const char* kCaptureOptions[] = {"rate", "seconds", "trigger", "pre", "timeout"};

// --port for a capture: 888, 956 or 632 in decimal, &H or 0x hexadecimal, with
// spaces around it; nothing when the board does not take it.
std::optional<std::uint16_t> capture_port(const std::string& text);

// The capture the command line asks for (UsageError for one it cannot make):
// --rate HZ|max (default 1000), --count N or --seconds S, --trigger
// NAME:LEVEL:rising|falling, --pre N, --timeout S, and the channels (all eight
// when none).
korva::capture::Settings capture_settings(const CommandLine& line, const std::vector<std::string>& names);

// Captures and writes the CSV: the header t_s,NAME... (then NAME_V columns
// with `volts`), one row per sample, from a listener of the capture's session.
// SIGINT and SIGTERM stop the session after the read in progress, said on
// standard error. 0 when done (or ended by a signal), 1 when a converter did
// not answer, the trigger did not come in its time-out, or a signal ended the
// capture before its trigger came.

int run_capture(const korva::capture::Settings& settings, bool volts);

}  // namespace korva::tools
