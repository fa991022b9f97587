/*
 * Parses the CAD switches from the parameters, acting on the first "/cad:" or "/dcsvr:" found and
 * returning at once. The flags that go with "/cad:" are read from the whole list.
 */
#include "cadlink/CadCommandLine.h"

namespace velmora::cadlink {

namespace {

constexpr int kShortestSwitch = 6;

// Gives the trimmed text as an int, or fallback when it isn't a number. For example, "/cad: 12"
// gives 12 and "/cad:x" gives 0, so no action.
int IntegerOr(const QString& text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

bool Has(const QStringList& parameters, const char* name) {
  for (const QString& p : parameters)
    if (p.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

CadCommandLine ParseCadCommandLine(const QStringList& parameters) {
  CadCommandLine line;
  for (const QString& p : parameters) {
    // Six characters is the shortest switch with a value, so a bare "/cad:" is skipped here.
    if (p.size() < kShortestSwitch) continue;
    if (p.startsWith(u"/cad:", Qt::CaseInsensitive)) {
      line.platform = IntegerOr(p.mid(5), 0);
      if (line.platform >= 1) {
        line.action = CadCommandLine::Action::Platform;
        // Flags count anywhere in the list, before or after the switch, but only once a platform
        // of 1 or more was read.
        line.useDde = Has(parameters, "/cadddde");
        line.noPreferVba = Has(parameters, "/cadnoprefervba");
        line.noUseVba = Has(parameters, "/cadnousevba");
      }
      return line;
    }
    if (p.startsWith(u"/dcsvr:", Qt::CaseInsensitive)) {
      line.serverIndex = IntegerOr(p.mid(7), -1);
      if (line.serverIndex >= 0) line.action = CadCommandLine::Action::Server;
      return line;
    }
  }
  return line;
}

}  // namespace velmora::cadlink
