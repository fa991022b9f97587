// TransformOpenDrawing on every route over a drawing of N entities in the
// simulator (lines, 4-vertex polylines, arcs, texts and blocks), 2000/7 -> 1992
// through PROJ:
//   ActiveXWalk*   AutoCAD, the walk over model space: in process, over the
//                  socket with batches, and one call at a time (a server
//                  without batches);
//   BasicMacros*   MicroStation V8, the analysis and transformation macros in
//                  the simulator's BASIC, started by a key-in;
//   ComWalk*       MicroStation 10, the element walk over its object model;
//   VbaMacro*      IntelliCAD, "ThisDrawing.Transform" asking the program's
//                  point service (on its own thread) for every point;
//   LispWalkTyped  an AutoLISP-only program: ZM_DUMP, then ZM_PUT and the
//                  move/rotate/scale tail, typed into its command line.
// Reports entities per second, the whole run, the time the route waits for
// automation calls ("calls_s": the link and the simulator), the time inside
// the simulator's objects or its command line ("cad_s", measured on the
// serving side), the link's share ("link_s" = calls_s - cad_s; the rest of
// the run is the route's own arithmetic, PROJ and files).
// On a loaded machine waiting dominates those clocks, so the same split is
// given in processor time of both threads: "cpu_s" the whole process,
// "cad_cpu_s" inside the simulator, "walk_cpu_s" the route's thread outside
// automation calls (its arithmetic and PROJ), "link_cpu_s" the rest
// (encoding, decoding and serving the calls on both sides; on the VBA route
// also the point service's thread, of which "service_cpu_s" is its PROJ).
// Over the socket "server_cpu_s" is the whole serving thread: the simulator's
// objects, decoding and encoding there, and the BASIC macros, which run queued
// on that thread after their key-in call has returned (so they are not in
// "cad_s"; the link waits for them in its next call or for their marker file).
// "points" (BASIC and VBA) counts the points the program transformed for the
// macros.
//   build-rel/bin/DrawingTransformBench --benchmark_filter=/100000
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>

#include "AutomationModel.h"
#include "CadSession.h"
#include "Platforms.h"
#include "app/PointServiceThread.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/Desktop.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/LongCalls.h"
#include "cadlink/ServerThread.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketFolder.h"
#include "cadtransform/DrawingTransform.h"
#include "common/UserDialogs.h"
#include "session/ServedTransformation.h"
#include "systems/ProjTransformer.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double ThreadCpu() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpu() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

class Proj2000To1992 : public PointTransform {
 public:
  Proj2000To1992() {
    std::string error;
    proj_.SetDefinition(ProjTransformer::kSourceSlot,
                        "+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0 +ellps=GRS80 +units=m +no_defs",
                        error);
    proj_.SetDefinition(ProjTransformer::kTargetSlot,
                        "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80 +units=m +no_defs",
                        error);
  }
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  TransformedPoint Transform(double x, double y) override {
    if (!proj_.Transform(x, y)) return {};
    return {x, y, true};
  }

 private:
  ProjTransformer proj_;
};

// Every automation call timed: in process that is the simulator's own work.
class TimedAutomation : public cadlink::Automation, public cadlink::LongCallLink {
 public:
  explicit TimedAutomation(cadlink::Automation& inner) : inner_(inner) {}
  void SetWorkSign(cadlink::WorkSign sign) override {
    if (auto* link = dynamic_cast<cadlink::LongCallLink*>(&inner_)) link->SetWorkSign(std::move(sign));
  }
  cadlink::Variant GetActiveObject(const QString& p) override { return Timed([&] { return inner_.GetActiveObject(p); }); }
  cadlink::Variant CreateObject(const QString& p) override { return Timed([&] { return inner_.CreateObject(p); }); }
  cadlink::Variant Get(const cadlink::Variant& o, const QString& n, const cadlink::VariantList& a) override {
    return Timed([&] { return inner_.Get(o, n, a); });
  }
  void Set(const cadlink::Variant& o, const QString& n, const cadlink::Variant& v, const cadlink::VariantList& a) override {
    Timed([&] { return inner_.Set(o, n, v, a), cadlink::Variant(); });
  }
  cadlink::Variant Call(const cadlink::Variant& o, const QString& n, const cadlink::VariantList& a) override {
    return Timed([&] { return inner_.Call(o, n, a); });
  }
  void Release(const cadlink::Variant& o) override { inner_.Release(o); }
  cadlink::BatchResults Batch(const std::vector<cadlink::BatchCall>& calls) override {
    cadlink::BatchResults results;
    Timed([&] { return results = inner_.Batch(calls), cadlink::Variant(); });
    return results;
  }
  double seconds = 0;
  double cpuSeconds = 0;  // of the calling thread
  long calls = 0;

 private:
  template <class F>
  cadlink::Variant Timed(F f) {
    const auto start = Clock::now();
    struct Add {
      TimedAutomation& t;
      Clock::time_point start;
      double cpu = ThreadCpu();
      ~Add() {
        t.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        t.cpuSeconds += ThreadCpu() - cpu;
        ++t.calls;
      }
    } add{*this, start};
    return f();
  }
  cadlink::Automation& inner_;
};

// The simulator's objects timed where they run (the server's thread over the
// socket): every object they hand out is wrapped too.
std::atomic<long long> cadNanoseconds{0};
std::atomic<long long> cadCpuNanoseconds{0};

class TimedObject : public cadlink::ServedObject {
 public:
  explicit TimedObject(std::shared_ptr<cadlink::ServedObject> inner) : inner_(std::move(inner)) {}
  cadlink::LinkResult Get(const QString& n, const cadlink::VariantList& a) override {
    return Timed([&] { return inner_->Get(n, a); });
  }
  cadlink::LinkResult Set(const QString& n, const cadlink::Variant& v, const cadlink::VariantList& a) override {
    return Timed([&] { return inner_->Set(n, v, Unwrapped(a)); });
  }
  cadlink::LinkResult Call(const QString& n, const cadlink::VariantList& a) override {
    return Timed([&] { return inner_->Call(n, Unwrapped(a)); });
  }

 private:
  template <class F>
  cadlink::LinkResult Timed(F f) {
    const auto start = Clock::now();
    const double cpu = ThreadCpu();
    cadlink::LinkResult result = f();
    cadNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    cadCpuNanoseconds += static_cast<long long>((ThreadCpu() - cpu) * 1e9);
    if (result.ok()) result.value = Wrapped(result.value);
    return result;
  }
  static cadlink::Variant Wrapped(const cadlink::Variant& v) {
    if (v.kind() == cadlink::Variant::Kind::Array) {
      cadlink::VariantList items;
      for (const cadlink::Variant& item : v.ToList()) items << Wrapped(item);
      return items;
    }
    if (!v.IsObject() || !v.ToObject().object) return v;
    return cadlink::Reference(std::make_shared<TimedObject>(v.ToObject().object));
  }
  static cadlink::VariantList Unwrapped(const cadlink::VariantList& args) {
    cadlink::VariantList items;
    for (const cadlink::Variant& item : args) {
      const auto* timed = item.IsObject() ? dynamic_cast<TimedObject*>(item.ToObject().object.get()) : nullptr;
      items << (timed ? cadlink::Reference(timed->inner_) : item);
    }
    return items;
  }
  std::shared_ptr<cadlink::ServedObject> inner_;
};

class TimedProgram : public cadlink::ServedProgram {
 public:
  explicit TimedProgram(std::shared_ptr<cadlink::ServedProgram> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<cadlink::ServedObject> Application() override {
    return std::make_shared<TimedObject>(inner_->Application());
  }

 private:
  std::shared_ptr<cadlink::ServedProgram> inner_;
};

class NoDesktop : public cadlink::Desktop {
 public:
  QString Unavailable() const override { return {}; }
  std::vector<cadlink::DesktopWindow> TopLevelWindows() override { return {}; }
  bool Activate(cadlink::WindowId) override { return false; }
  bool TypeText(cadlink::WindowId, const QString&) override { return false; }
};

class NoLinkDialogs : public cadlink::LinkDialogs {
 public:
  int SelectPlatform(const std::vector<int>&) override { return 0; }
  cadlink::RunErrorChoice ShowRunError(const QString&) override { return cadlink::RunErrorChoice::Quit; }
  void ShowSettings(bool) override {}
  bool RunDetection(const std::function<cadlink::DetectionTick()>& tick) override {
    while (!tick().finished) {
    }
    return true;
  }
};

class NoDialogs : public UserDialogs {
 public:
  void ShowInformation(const std::string&, const std::string&) override {}
  void ShowWarning(const std::string&, const std::string&) override {}
  void ShowError(const std::string&, const std::string&) override {}
  DialogAnswer AskYesNo(const std::string&, const std::string&, MessageIcon) override { return DialogAnswer::No; }
  DialogAnswer AskYesCancel(const std::string&, const std::string&, MessageIcon) override { return DialogAnswer::Cancel; }
  DialogAnswer AskYesNoCancel(const std::string&, const std::string&, MessageIcon) override { return DialogAnswer::Cancel; }
};

class NoDde : public cadlink::DdeClient {
 public:
  bool Connect(const QString&, const QString&) override { return false; }
  void Disconnect() override {}
  bool IsConnected() const override { return false; }
  bool Execute(const QString&, bool) override { return false; }
};

cadsim::Drawing Survey(int count) {
  cadsim::Drawing d;
  d.entities.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double x = 7424000 + (i % 1000) * 3.0, y = 5548000 + (i / 1000) * 3.0;
    cadsim::Entity e;
    switch (i % 10) {
      case 0: case 1: case 2: case 3:
        e.type = "LINE";
        e.points = {{x, y, 0, 0}, {x + 2, y + 1, 0, 0}};
        break;
      case 4: case 5: case 6:
        e.type = "LWPOLYLINE";
        e.points = {{x, y, 0, 0.2}, {x + 1, y, 0, 0}, {x + 1, y + 1, 0, 0}, {x, y + 1, 0, 0}};
        break;
      case 7:
        e.type = "ARC";
        e.points = {{x, y, 0, 0}};
        e.radius = 1, e.startAngle = 0.1, e.endAngle = 1.2;
        break;
      case 8:
        e.type = "TEXT";
        e.points = {{x, y, 0, 0}, {0, 0, 0, 0}};
        e.text = "12", e.height = 1, e.rotation = (i % 20 == 8) ? 0 : 0.4;
        break;
      default:
        e.type = "INSERT";
        e.points = {{x, y, 0, 0}};
        e.name = "S";
    }
    d.Add(e);
  }
  return d;
}

// A program of AutoLISP only: its window, and the text typed into it run by the
// simulator's command line at once (the time inside counts as the simulator's).
class TypingDesktop : public cadlink::Desktop {
 public:
  TypingDesktop(cadsim::CadSession& session, TimedAutomation& waits) : session_(session), waits_(waits) {}
  QString Unavailable() const override { return {}; }
  std::vector<cadlink::DesktopWindow> TopLevelWindows() override {
    return {{kWindow, QStringLiteral("BricsCAD - plan.dwg"), QStringLiteral("bricscad"), true}};
  }
  bool Activate(cadlink::WindowId) override { return true; }
  bool TypeText(cadlink::WindowId, const QString& text) override {
    const auto start = Clock::now();
    const double cpu = ThreadCpu();
    session_.Type(text.toStdString());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count(), cpuSeconds = ThreadCpu() - cpu;
    cadNanoseconds += static_cast<long long>(seconds * 1e9);
    cadCpuNanoseconds += static_cast<long long>(cpuSeconds * 1e9);
    // Typed text stands in for the link's calls: the route waits while it runs.
    waits_.seconds += seconds;
    waits_.cpuSeconds += cpuSeconds;
    ++waits_.calls;
    return true;
  }

 private:
  static constexpr cadlink::WindowId kWindow = 7;
  cadsim::CadSession& session_;
  TimedAutomation& waits_;
};

// The frozen preparation the point service answers with, its processor time
// counted on the service's thread.
class TimedServiceTransform : public PointTransform {
 public:
  explicit TimedServiceTransform(std::atomic<long long>& cpuNanoseconds) : cpu_(cpuNanoseconds) {}
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  TransformedPoint Transform(double x, double y) override {
    const double cpu = ThreadCpu();
    const TransformedPoint t = proj_.Transform(x, y);
    cpu_ += static_cast<long long>((ThreadCpu() - cpu) * 1e9);
    return t;
  }

 private:
  Proj2000To1992 proj_;
  std::atomic<long long>& cpu_;
};

struct Rig {
  Rig() {
    static int argc = 1;
    static char name[] = "DrawingTransformBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    cadlink::EnsureSocketFolder();
  }
  cadlink::CadLink& Link(cadlink::Automation& automation, cadlink::Desktop* typing = nullptr) {
    cadlink::CadLinkServices services;
    services.automation = &automation;
    services.makeDdeClient = [] { return std::make_unique<NoDde>(); };
    services.desktop = typing ? typing : &desktop;
    services.linkDialogs = &linkDialogs;
    services.userDialogs = &dialogs;
    services.applicationTitle = QStringLiteral("Velmora");
    services.wait = [](int) {};
    link = std::make_unique<cadlink::CadLink>(services);
    link->interactive = false;
    return *link;
  }
  QTemporaryDir folder;
  NoDesktop desktop;
  NoLinkDialogs linkDialogs;
  NoDialogs dialogs;
  std::unique_ptr<cadlink::CadLink> link;
};

// The route's CAD program as the simulator plays it.
enum class Route {
  ActiveX,   // AutoCAD: the walk over model space
  Basic,     // MicroStation V8: the analysis and transformation macros
  Com,       // MicroStation 10: the element walk over its object model
  Vba,       // IntelliCAD: "ThisDrawing.Transform" asks the point service per point
  LispWalk,  // an AutoLISP-only program: ZM_DUMP, then ZM_PUT and the tail, typed
};
enum class Channel { InProcess, SocketBatches, SocketOneByOne };

struct RouteSetUp {
  int simulatedPlatform;
  const char* progId;
  const char* version;  // MicroStation's: which of its routes
};

RouteSetUp SetUpOf(Route route) {
  switch (route) {
    case Route::ActiveX: return {12, "AutoCAD.Application", ""};
    case Route::Basic: return {2, "MicroStationDGN.Application", "08.11.09.578"};
    case Route::Com: return {2, "MicroStationDGN.Application", "10.17.02.61"};
    case Route::Vba: return {21, "ICAD.Application", ""};
    case Route::LispWalk: return {12, "", ""};
  }
  return {};
}

std::atomic<long long> serviceCpuNanoseconds{0};

void Run(benchmark::State& state, Route route, Channel channel) {
  const bool overSocket = channel != Channel::InProcess;
  const RouteSetUp setUp = SetUpOf(route);
  Rig rig;
  cadsim::CadSession session;
  cadsim::SimContext context{session, *cadsim::FindPlatform(setUp.simulatedPlatform), {}, {}, {}, {}};
  const bool microStation = route == Route::Basic || route == Route::Com;
  if (microStation) {
    context.behaviour.version = QString::fromLatin1(setUp.version);
    session.productVersion = setUp.version;
    session.keyinList = true;
  }
  // A drawing of a file: MicroStation serves no design file without one.
  const std::string drawingPath = (rig.folder.path() + QStringLiteral("/plan.dxf")).toStdString();
  session.Document().path = drawingPath;
  const QString progId = QString::fromLatin1(setUp.progId);
  auto program = std::make_shared<TimedProgram>(std::make_shared<cadsim::SimProgram>(context));
  cadlink::InProcessAutomation inProcess;
  if (route != Route::LispWalk) inProcess.SetActive(progId, program);
  std::unique_ptr<cadlink::ServerThread> server;
  std::unique_ptr<cadlink::SocketAutomation> socket;
  clockid_t serverClock = CLOCK_THREAD_CPUTIME_ID;  // of the serving thread, once it runs
  cadlink::Automation* inner = &inProcess;
  if (overSocket) {
    server = std::make_unique<cadlink::ServerThread>(program, cadlink::SocketPath(cadlink::SocketKind::Ole, progId), progId);
    const bool batches = channel == Channel::SocketBatches;
    server->Run([batches, &serverClock](cadlink::LinkServer& s) {
      s.OfferBatches(batches);
      pthread_getcpuclockid(pthread_self(), &serverClock);
    });
    socket = std::make_unique<cadlink::SocketAutomation>();
    inner = socket.get();
  }
  TimedAutomation timed(*inner);
  std::unique_ptr<TypingDesktop> typing;
  if (route == Route::LispWalk) typing = std::make_unique<TypingDesktop>(session, timed);
  cadlink::CadLink& link = rig.Link(timed, typing.get());
  if (microStation) {
    link.platform = 2;
    link.settings = cadlink::DefaultLinkSettings(2);
    link.settings.useAxAuto = true;
    // as connecting to a detected MicroStation does
    link.OpenCadConnection();
    link.GetCadVersion();
    link.CloseCadConnection();
  } else if (route == Route::Vba) {
    link.platform = setUp.simulatedPlatform;
    link.settings.useAxAuto = true;
    link.settings.useVbaMacro = link.settings.preferVbaMacro = true;
    link.Exchange().vbaProjectPath = QStringLiteral("/opt/Kadrix/Kadrix_1_proge.vbi");
  }

  // The VBA macro asks the program's point service, on its own thread, with
  // the run's frozen preparation.
  ServedTransformation served;
  std::unique_ptr<PointServiceThread> service;
  std::unique_ptr<ServedTransformation::RunHold> hold;
  if (route == Route::Vba) {
    const QString name = QStringLiteral("velmora-points-bench-%1").arg(QCoreApplication::applicationPid());
    qputenv("VELMORA_POINT_SERVICE", name.toUtf8());
    service = std::make_unique<PointServiceThread>(served);
    if (!service->Start(name).isEmpty()) {
      state.SkipWithError("the point service does not listen");
      return;
    }
  }

  Proj2000To1992 proj;
  const int count = static_cast<int>(state.range(0));
  double callSeconds = 0, cadSeconds = 0, total = 0;
  double cpu = 0, cadCpu = 0, walkCpu = 0, serviceCpu = 0, serverCpu = 0;
  long entities = 0, points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session.Document() = Survey(count);
    session.Document().path = drawingPath;
    timed.seconds = 0;
    timed.calls = 0;
    cadNanoseconds = 0;
    cadCpuNanoseconds = 0;
    serviceCpuNanoseconds = 0;
    timed.cpuSeconds = 0;
    if (route == Route::Vba) {
      hold.reset();
      hold = served.HoldForRun(std::make_unique<TimedServiceTransform>(serviceCpuNanoseconds));
    }
    state.ResumeTiming();
    const double processCpu = ProcessCpu(), threadCpu = ThreadCpu();
    const double serverCpuBefore = server ? CpuSeconds(serverClock) : 0;
    const auto start = Clock::now();
    cadtransform::DrawingTransformContext c{link, timed, proj, {}, {}};
    if (hold) {
      c.servedPoints = [&hold] {
        const ServedTransformation::RunCounts counts = hold->Counts();
        return cadtransform::ServedPointCounts{counts.transformed, counts.refused};
      };
    }
    const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(c);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    cpu += ProcessCpu() - processCpu;
    if (server) serverCpu += CpuSeconds(serverClock) - serverCpuBefore;
    walkCpu += ThreadCpu() - threadCpu - timed.cpuSeconds;
    cadCpu += static_cast<double>(cadCpuNanoseconds.load()) * 1e-9;
    serviceCpu += static_cast<double>(serviceCpuNanoseconds.load()) * 1e-9;
    callSeconds += timed.seconds;
    cadSeconds += static_cast<double>(cadNanoseconds.load()) * 1e-9;
    // The macros walk the drawing themselves: the program counts the points
    // it transformed for them.
    const bool byPoints = route == Route::Vba || route == Route::Basic;
    const bool whole = byPoints ? report.started && report.changed > 0 && report.pointsLeft == 0
                                : report.changed == count;
    if (!whole || report.lost) {
      state.SkipWithError(("route " + std::to_string(static_cast<int>(report.route)) + " changed " +
                           std::to_string(report.changed) + " of " + std::to_string(count))
                              .c_str());
      break;
    }
    entities += count;
    points += byPoints ? report.changed : 0;
  }
  state.SetItemsProcessed(entities);
  state.counters["entities_per_s"] = benchmark::Counter(static_cast<double>(entities) / total);
  const double runs = static_cast<double>(state.iterations());
  state.counters["whole_run_s"] = total / runs;
  state.counters["calls_s"] = callSeconds / runs;
  state.counters["cad_s"] = cadSeconds / runs;
  state.counters["link_s"] = (callSeconds - cadSeconds) / runs;
  state.counters["cpu_s"] = cpu / runs;
  state.counters["cad_cpu_s"] = cadCpu / runs;
  state.counters["walk_cpu_s"] = walkCpu / runs;
  state.counters["link_cpu_s"] = (cpu - cadCpu - walkCpu) / runs;
  if (server) state.counters["server_cpu_s"] = serverCpu / runs;
  if (route == Route::Vba || route == Route::Basic) state.counters["points"] = static_cast<double>(points) / runs;
  if (route == Route::Vba) state.counters["service_cpu_s"] = serviceCpu / runs;
}

#define VELMORA_ROUTE_BENCH(NAME, ROUTE, CHANNEL)                        \
  void NAME(benchmark::State& state) { Run(state, ROUTE, CHANNEL); }    \
  BENCHMARK(NAME)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()

VELMORA_ROUTE_BENCH(ActiveXWalkInProcess, Route::ActiveX, Channel::InProcess);
VELMORA_ROUTE_BENCH(ActiveXWalkOverSocket, Route::ActiveX, Channel::SocketBatches);
VELMORA_ROUTE_BENCH(ActiveXWalkOverSocketOneByOne, Route::ActiveX, Channel::SocketOneByOne);
VELMORA_ROUTE_BENCH(BasicMacrosOverSocket, Route::Basic, Channel::SocketBatches);
VELMORA_ROUTE_BENCH(ComWalkInProcess, Route::Com, Channel::InProcess);
VELMORA_ROUTE_BENCH(ComWalkOverSocket, Route::Com, Channel::SocketBatches);
VELMORA_ROUTE_BENCH(ComWalkOverSocketOneByOne, Route::Com, Channel::SocketOneByOne);
VELMORA_ROUTE_BENCH(VbaMacroInProcess, Route::Vba, Channel::InProcess);
VELMORA_ROUTE_BENCH(VbaMacroOverSocket, Route::Vba, Channel::SocketBatches);
VELMORA_ROUTE_BENCH(LispWalkTyped, Route::LispWalk, Channel::InProcess);

}  // namespace

BENCHMARK_MAIN();
