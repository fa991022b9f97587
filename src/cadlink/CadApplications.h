#pragma once
// Which programmatic identifiers stand for each platform, in the order they
// are tried, and what an answering one tells about the product.
#include <QString>
#include <QStringList>

namespace velmora::cadlink {

struct ProgIdCandidate {
  QString progId;
  QString cadName;       // the product's name when this one answers; empty: unchanged
  int switchPlatform = 0;  // a platform this one turns out to be; 0: unchanged
};

// AutoCAD and compatible programs (code 12): AutoCAD, Bricscad, ZwCAD+, then
// the versioned AutoCAD names 15 .. 25.2.
std::vector<ProgIdCandidate> AutoCadProgIds();
// The IntelliCAD family (code 21) after the configured class string and
// "ICAD.Application".
std::vector<ProgIdCandidate> IntelliCadFallbackProgIds();
// CorelDRAW's ProgID from the title of its window; empty when no title fits.
// `plainOnly` limits the choice to "Corel DESIGNER" and "CorelDRAW".
QString CorelProgIdForTitle(const QString& title, bool plainOnly);

// The DDE services of AutoCAD, in the order tried: the LT service, the plain
// one, then R13 .. R25.
QStringList AutoCadDdeServices();

}  // namespace velmora::cadlink
