#pragma once
// Late-bound automation of a CAD program: the application object of a
// programmatic identifier (ProgID), then properties and methods by name on the
// objects it hands out. A failing call throws AutomationError; the caller's
// guard turns it into its fallback, as a failing OLE call would.
#include <QString>
#include <stdexcept>

#include "cadlink/AutomationBatch.h"
#include "cadlink/LinkResult.h"
#include "cadlink/Variant.h"

namespace velmora::cadlink {

class AutomationError : public std::runtime_error {
 public:
  AutomationError(LinkError code, const QString& message)
      : std::runtime_error(message.toStdString()), code_(code) {}
  LinkError code() const { return code_; }

 private:
  LinkError code_;
};

// Throws the error of a failed result; returns its value otherwise.
Variant ValueOrThrow(const LinkResult& result);

class Automation {
 public:
  virtual ~Automation() = default;
  // The application object of a running program (Windows GetActiveObject).
  virtual Variant GetActiveObject(const QString& progId) = 0;
  // Starts the program registered for `progId` and returns its application
  // object once it answers (Windows CreateObject).
  virtual Variant CreateObject(const QString& progId) = 0;

  virtual Variant Get(const Variant& object, const QString& name, const VariantList& args = {}) = 0;
  virtual void Set(const Variant& object, const QString& name, const Variant& value,
                   const VariantList& args = {}) = 0;
  virtual Variant Call(const Variant& object, const QString& name,
                       const VariantList& args = {}) = 0;
  // The caller no longer needs the object (never throws).
  virtual void Release(const Variant& object) = 0;
  // Several calls at once, each with its own result (never throws). This one
  // makes them one after the other; a link that can carry them together in one
  // exchange does so.
  virtual BatchResults Batch(const std::vector<BatchCall>& calls);
};

}  // namespace velmora::cadlink
