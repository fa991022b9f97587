/*
 * Default members of served objects and programs: each refuses with an error result rather than
 * throwing, so a subclass overrides only the names it serves.
 */
#include "cadlink/ServedObject.h"

namespace velmora::cadlink {

// Compares ignoring letter case, so "Count" and "count" are the same name.
bool SameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

LinkResult ServedObject::Get(const QString& name, const VariantList&) {
  return LinkResult::Error(LinkError::NoMember, "no property " + name);
}

LinkResult ServedObject::Set(const QString& name, const Variant&, const VariantList&) {
  return LinkResult::Error(LinkError::NoMember, "no property " + name);
}

LinkResult ServedObject::Call(const QString& name, const VariantList&) {
  return LinkResult::Error(LinkError::NoMember, "no method " + name);
}

void ServedProgram::Execute(const QString&, const QString&, bool, ExecuteReply reply) {
  reply(LinkResult::Error(LinkError::Protocol, QStringLiteral("execute is not served here")));
}

}  // namespace velmora::cadlink
