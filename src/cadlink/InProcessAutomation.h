#pragma once
// Automation of programs that live in this process: ServedPrograms registered
// by ProgID, called directly without a socket. Stands in for the socket link in
// tests and wherever a program is embedded. Busy answers are retried as over
// the socket.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "cadlink/Automation.h"
#include "cadlink/ServedObject.h"

namespace velmora::cadlink {

class InProcessAutomation : public Automation {
 public:
  using Creator = std::function<std::shared_ptr<ServedProgram>()>;
  explicit InProcessAutomation(int busyLimitMs = 1000) : busyLimitMs_(busyLimitMs) {}

  // `program` answers as the active object of `progId` (nullptr: none).
  void SetActive(const QString& progId, std::shared_ptr<ServedProgram> program);
  // CreateObject of `progId` runs `creator`; its program becomes active. A
  // creator that throws or gives nothing fails the creation.
  void SetCreator(const QString& progId, Creator creator);

  Variant GetActiveObject(const QString& progId) override;
  Variant CreateObject(const QString& progId) override;
  Variant Get(const Variant& object, const QString& name, const VariantList& args = {}) override;
  void Set(const Variant& object, const QString& name, const Variant& value,
           const VariantList& args = {}) override;
  Variant Call(const Variant& object, const QString& name, const VariantList& args = {}) override;
  void Release(const Variant& object) override;

  // Every ProgID asked for, in order, as "active:<ProgID>" or "create:<ProgID>".
  const std::vector<QString>& Lookups() const { return lookups_; }

 private:
  std::shared_ptr<ServedObject> ObjectOf(const Variant& object) const;

  int busyLimitMs_;
  std::map<QString, std::shared_ptr<ServedProgram>> active_;
  std::map<QString, Creator> creators_;
  std::vector<QString> lookups_;
};

}  // namespace velmora::cadlink
