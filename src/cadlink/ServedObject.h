#pragma once
// What a program serving the CAD link implements: its objects (properties and
// methods reached by name) and, on a DDE socket, the running of command texts.
// Names are matched without regard to case, as Automation does (SameName).
#include <QString>
#include <functional>
#include <memory>

#include "cadlink/LinkResult.h"

namespace velmora::cadlink {

bool SameName(const QString& a, const QString& b);

// One object of the serving side. A result holding an ObjectRef with `object`
// set gives the client a reference to that object. Every member defaults to
// "no-member".
class ServedObject {
 public:
  virtual ~ServedObject() = default;
  virtual LinkResult Get(const QString& name, const VariantList& args);
  virtual LinkResult Set(const QString& name, const Variant& value, const VariantList& args);
  virtual LinkResult Call(const QString& name, const VariantList& args);
};

// A reference to a served object, to return from a member.
inline Variant Reference(std::shared_ptr<ServedObject> object) {
  return ObjectRef{QString(), std::move(object), 0};
}

// What one socket serves.
class ServedProgram {
 public:
  using ExecuteReply = std::function<void(LinkResult)>;
  virtual ~ServedProgram() = default;
  // The application object ("app") of an automation socket; none on a DDE one.
  virtual std::shared_ptr<ServedObject> Application() { return nullptr; }
  // Runs a command text of a DDE topic and calls `reply` exactly once, at once
  // or later on the server's thread (the next request waits for it). The
  // default refuses: this socket has no DDE service.
  virtual void Execute(const QString& topic, const QString& text, bool wait, ExecuteReply reply);
};

}  // namespace velmora::cadlink
