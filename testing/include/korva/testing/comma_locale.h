// Test support: a locale whose decimal separator is a comma, for the tests that
// check that a number's text does not depend on the process locale.
#pragma once

#include <string>

namespace korva::testing {

// Builds the German (Germany) UTF-8 locale with localedef into this process's
// private folder (isolate() first; no root needed), points LOCPATH there and
// returns the locale's name, "de_DE.UTF-8", for setlocale() or LC_ALL. Throws
// std::runtime_error saying what is missing when it cannot be built (localedef
// and the locale sources come with Debian's locales package) or when the locale
// built has no decimal comma.
std::string make_comma_locale();

}  // namespace korva::testing
