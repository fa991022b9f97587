#pragma once
// The CAD program's version as a number.
#include <QString>

namespace velmora::cadlink {

// What the version is when it cannot be read.
inline constexpr double kVersionNotAvailable = -100;
// The first MicroStation version of the V8 object model.
inline constexpr double kFirstMicroStationV8 = 8.01;

// MicroStation's version text as a number: the first "." is the decimal mark
// and later ones are dropped, "x86"/"x64" are dropped, everything up to the
// word "Version" (or "Wersja") and the character after it is cut off.
// "Version 08.11.09.578" gives 8.1109578; a text shorter than two characters 0.
double ParseCadVersionText(const QString& text);

}  // namespace velmora::cadlink
