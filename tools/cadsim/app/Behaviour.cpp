/*
 * Parses a comma-separated list of behaviour items into one Behaviour, each item a key with an
 * optional "=value". The first item it cannot accept ends the parse with nothing, and `error` is
 * set if given.
 */
#include "Behaviour.h"

namespace cadsim {

std::optional<Behaviour> ParseBehaviour(const QString& text, QString* error) {
  Behaviour b;
  for (const QString& raw : text.split(u',', Qt::SkipEmptyParts)) {
    const QString item = raw.trimmed();
    // Only the key is lowercased, so keys match in any case. The value keeps its case and is
    // everything after the first '=', so flag keys written with a value, or valued keys left
    // empty, fall through to the error branch.
    const QString key = item.section(u'=', 0, 0).toLower();
    const QString value = item.section(u'=', 1);
    bool ok = true;
    if (key == u"busy") {
      b.busySeconds = value.toDouble(&ok);
      ok = ok && b.busySeconds >= 0;
    } else if (key == u"noanswer" && value.isEmpty()) {
      b.noAnswer = true;
    } else if (key == u"crash-on-create" && value.isEmpty()) {
      b.crashOnCreate = true;
    } else if (key == u"fail" && !value.isEmpty()) {
      b.failingMembers << value;
    } else if (key == u"version" && !value.isEmpty()) {
      b.version = value;
    } else {
      ok = false;
    }
    if (!ok) {
      if (error) *error = QStringLiteral("unknown behaviour: ") + item;
      return std::nullopt;
    }
  }
  return b;
}

}  // namespace cadsim
