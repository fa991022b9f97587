#pragma once
// Automation over the CAD link's sockets: the active object of a ProgID is the
// application object served on "ole.<ProgID>"; creating one starts the program
// registered for the ProgID (registry key kProgramsKey, value name = ProgID,
// value = the program and its arguments) and waits until its socket answers.
// Calls that meet a busy program are retried (BusyRetry.h).
#include <QString>
#include <map>
#include <memory>

#include "cadlink/Automation.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/LongCalls.h"

namespace velmora::cadlink {

inline constexpr char kProgramsKey[] = "SOFTWARE\\Zelmat\\Kadrix\\Programs";

struct SocketAutomationOptions {
  LinkTimeouts timeouts;
  int busyLimitMs = 30000;
  int createWaitMs = 30000;  // how long a started program may take to answer
  QString clientName = QStringLiteral("velmora");
  bool useBatches = true;  // off: a batch goes one call at a time even where the peer takes batches
};

// The program registered for a ProgID as a file and its arguments (no shell);
// empty when none. The user's registration wins over the machine's.
QStringList RegisteredProgram(const QString& progId);

class SocketAutomation : public Automation, public LongCallLink {
 public:
  explicit SocketAutomation(SocketAutomationOptions options = {});
  ~SocketAutomation() override;

  Variant GetActiveObject(const QString& progId) override;
  Variant CreateObject(const QString& progId) override;
  Variant Get(const Variant& object, const QString& name, const VariantList& args = {}) override;
  void Set(const Variant& object, const QString& name, const Variant& value,
           const VariantList& args = {}) override;
  Variant Call(const Variant& object, const QString& name, const VariantList& args = {}) override;
  void Release(const Variant& object) override;
  // One exchange for all calls where the program takes batches; calls that
  // meet a busy program are sent again, with those depending on them.
  BatchResults Batch(const std::vector<BatchCall>& calls) override;

  // The open connections' calls wait while `sign` holds (LongCalls.h).
  void SetWorkSign(WorkSign sign) override;

  // Closes every connection; all references handed out become invalid.
  void DisconnectAll();
  int OpenConnections() const;

 private:
  LinkResult Connect(const QString& progId, Variant& application);
  LinkConnection& ConnectionOf(const Variant& object);
  Variant Finish(int link, LinkResult result);
  void Forget(int link);
  void CheckArguments(int link, const VariantList& args, const Variant& value = {}) const;
  // The connection that can take all `calls` in one batch; 0 when none.
  int BatchLink(const std::vector<BatchCall>& calls) const;

  SocketAutomationOptions options_;
  std::map<int, std::unique_ptr<LinkConnection>> links_;
  std::map<QString, int> linkOfProgId_;
  int nextLink_ = 1;
};

}  // namespace velmora::cadlink
