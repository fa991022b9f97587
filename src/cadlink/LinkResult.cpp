/*
 * Turns a LinkError into its wire name and back, using one table that serves both directions.
 */
#include "cadlink/LinkResult.h"

#include <array>
#include <utility>

namespace velmora::cadlink {

namespace {

// The table's order does not matter to either lookup. The "ok" of None is never matched when
// parsing, so a reply naming "ok" as its error becomes Protocol.
constexpr std::array<std::pair<LinkError, const char*>, 11> kErrorNames{{
    {LinkError::None, "ok"},
    {LinkError::Busy, "busy"},
    {LinkError::NoMember, "no-member"},
    {LinkError::BadArgs, "bad-args"},
    {LinkError::BadRef, "bad-ref"},
    {LinkError::Failed, "failed"},
    {LinkError::Protocol, "protocol"},
    {LinkError::Unreachable, "unreachable"},
    {LinkError::Closed, "closed"},
    {LinkError::TimedOut, "timed-out"},
    {LinkError::Skipped, "skipped"},
}};

}  // namespace

QString LinkErrorName(LinkError code) {
  for (const auto& [c, name] : kErrorNames)
    if (c == code) return QString::fromLatin1(name);
  // Only a code missing from the table reaches this line.
  return QStringLiteral("protocol");
}

LinkError LinkErrorFromName(const QString& name) {
  for (const auto& [c, n] : kErrorNames)
    if (c != LinkError::None && name == QLatin1String(n)) return c;
  return LinkError::Protocol;
}

}  // namespace velmora::cadlink
