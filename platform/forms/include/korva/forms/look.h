// The look the forms share: the font their controls were laid out for and the
// widget style that draws them.
#pragma once

#include <QFont>

namespace korva::forms {

// The forms' geometry was drawn for a small sans-serif face of 8 points with Arial's
// character widths: a label such as "Interval  (sec)" in 555 × 450 twips, or a text
// box a single line high, fits exactly that. Linux desktops default to wider faces
// (DejaVu Sans 9 points), which clip such captions. The form font is the first
// installed face with Arial's metrics (Liberation Sans, Arimo, Arial, Nimbus Sans,
// Helvetica) at 8 points, or the system's sans-serif face at 8 points when none is.
// Every form sets it once; its controls inherit it.
QFont form_font();

// Whether the form font is one with Arial's metrics (false: the fallback face, with
// which some captions may not fit their places).
bool form_font_has_design_metrics();

// Draws every window of the program in Qt's Fusion style, whatever the desktop's
// style: its margins suit controls a single text line high. Called once, after the
// application is made and before the first form.
void use_form_style();

// Draws the program's text, where a window does not name its own font, in the
// sans-serif face the forms use (Liberation Sans, which the package depends on,
// or a face of the same widths), at the desktop's size: fontconfig's own
// "sans-serif" may be any face installed, a monospaced one included.
void use_sans_font();

// Gives every window of the program the board's icon, and tells the desktop which
// entry the program belongs to (`desktop_entry`, e.g. "korvalab-light_meter", the
// entry's file name without .desktop). Called once, after the application is made.
void use_board_icon(const char* desktop_entry);

}  // namespace korva::forms
