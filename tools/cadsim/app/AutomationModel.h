#pragma once
// The automation objects the simulator serves on its "ole.<ProgID>" sockets and
// the command texts it runs on its "dde.<Service>" socket: the subset of the
// AutoCAD object model that the CAD link calls (application, documents, active
// document, model space and its entities, utility), over the simulator's session.
#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "Behaviour.h"
#include "CadSession.h"
#include "Platforms.h"
#include "cadlink/ServedObject.h"

namespace cadsim {

class DesignWrites;

struct SimContext {
  CadSession& session;
  const SimPlatform& platform;
  Behaviour behaviour;
  QElapsedTimer started;
  std::function<bool()> waitingForUser;  // an interactive pick is on screen
  std::function<void()> quit;
  // MicroStation: element rewrites on their way to the design file (made on first use).
  std::shared_ptr<DesignWrites> designWrites = {};
  // "busy" while the configured busy time runs or the user is asked for input.
  bool Busy() const;
};

class SimProgram : public velmora::cadlink::ServedProgram {
 public:
  explicit SimProgram(SimContext& context) : context_(context) {}
  std::shared_ptr<velmora::cadlink::ServedObject> Application() override;
  void Execute(const QString& topic, const QString& text, bool wait, ExecuteReply reply) override;

 private:
  SimContext& context_;
};

}  // namespace cadsim
