// Round trips over the CAD link's socket: a property read answered by a
// server on its own thread, and the connection with its hello (what detection
// pays per probe). Report calls per second:
//   build-rel/bin/CadLinkRoundTripBench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "cadlink/LinkConnection.h"
#include "cadlink/ServerThread.h"

namespace {

using namespace velmora::cadlink;

// The served root object: Caption returns a fixed string, and Echo returns its argument list
// unchanged. An Echo call therefore carries the points over the socket both ways.
class Application : public ServedObject {
 public:
  LinkResult Get(const QString& name, const VariantList& args) override {
    if (SameName(name, "Caption")) return LinkResult::Value(QStringLiteral("Bench CAD"));
    return ServedObject::Get(name, args);
  }
  LinkResult Call(const QString& name, const VariantList& args) override {
    if (SameName(name, "Echo")) return LinkResult::Value(args);
    return ServedObject::Call(name, args);
  }
};

// Hands out the same Application instance on every call.
class Program : public ServedProgram {
 public:
  std::shared_ptr<ServedObject> Application() override { return app; }
  std::shared_ptr<ServedObject> app = std::make_shared<::Application>();
};

// The runtime folder is set before EnsureSocketFolder and SocketPath, so the socket is made inside
// the temporary directory, where the server thread then listens.
struct Fixture {
  Fixture() {
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    EnsureSocketFolder();
    path = SocketPath(SocketKind::Ole, "Bench.Application");
    server = std::make_unique<ServerThread>(std::make_shared<Program>(), path, "Bench.Application");
  }
  QTemporaryDir folder;
  QString path;
  std::unique_ptr<ServerThread> server;
};

// The static locals are built in order, so the QCoreApplication exists before the Fixture and its
// server thread.
Fixture& Shared() {
  static int argc = 1;
  static char name[] = "CadLinkRoundTripBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static Fixture fixture;
  return fixture;
}

void PropertyRead(benchmark::State& state) {
  LinkConnection link;
  // SkipWithError does not return, so the loop still runs after a failed Open.
  if (!link.Open(Shared().path, "bench").ok()) state.SkipWithError("no server");
  for (auto _ : state) benchmark::DoNotOptimize(link.Get(ObjectRef::Application(), "Caption"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PropertyRead)->UseRealTime();

void PointArrayCall(benchmark::State& state) {
  LinkConnection link;
  if (!link.Open(Shared().path, "bench").ok()) state.SkipWithError("no server");
  VariantList points;
  // Builds the Echo argument of range(0) points: 1 or 1000, as registered below.
  for (int i = 0; i < state.range(0); ++i)
    points.append(PointVariant(7500100.123 + i, 5600200.456 + i, 0));
  for (auto _ : state) benchmark::DoNotOptimize(link.Call(ObjectRef::Application(), "Echo", points));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointArrayCall)->Arg(1)->Arg(1000)->UseRealTime();

// Each iteration builds and opens a new LinkConnection, so the time covers the connect and its
// hello, and the object goes out of scope at the iteration's end.
void ConnectAndHello(benchmark::State& state) {
  const QString path = Shared().path;
  for (auto _ : state) {
    LinkConnection link;
    if (!link.Open(path, "bench").ok()) state.SkipWithError("no server");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConnectAndHello)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
