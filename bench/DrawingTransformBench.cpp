// TransformOpenDrawing on every route over a drawing of N entities in the
// simulator (lines, 4-vertex polylines, arcs, texts and blocks), 2000/7 -> 1992
// through PROJ:
//   ActiveXWalk*   AutoCAD, the walk over model space: in process, over the
//                  socket with batches, and one call at a time (a server
//                  without batches);
//   BasicMacros*   MicroStation V8, the analysis and transformation macros in
//                  the simulator's BASIC, started by a key-in;
//   ComWalk*       MicroStation 10, the element walk over its object model,
//                  in process, with batches and one call at a time;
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
// "cad_cpu_s" inside the simulator's objects, "walk_cpu_s" the walk's thread
// outside automation calls (its arithmetic and PROJ), "link_cpu_s" the rest
// (encoding, decoding and serving the calls on both sides), of which
// "client_cpu_s" on the walk's side. The times inside calls are sampled (one
// call in 64, see TimedCall), so cad_s and link_s scatter on a loaded machine;
// the processor times hold. What the samples' clock reads cost is
// "timing_cpu_s", left out of link_cpu_s. In process, link_cpu_s is what the in-process
// dispatch and this benchmark's own wrapping of the simulator's objects cost
// (about 2 µs per entity, in the socket routes' figure too). A socket route
// that leaves the drawing other than the walk in process does, to the bit,
// fails.
// On the VBA route link_cpu_s holds the point service's thread too, of which
// "service_cpu_s" is its PROJ. Over the socket "server_cpu_s" is the whole
// serving thread: the simulator's objects, decoding and encoding there, and
// the BASIC macros, which run queued on that thread after their key-in call
// has returned (so they are not in "cad_s"; the link waits for them in its next
// call or for their marker file), and on MicroStation the simulator writing
// its design file after the changes, as MicroStation keeps it written (outside
// any call); cad_cpu_s holds that writing whole, wherever it ran, as the
// simulated program's work. "points" (BASIC and VBA) counts the points
// the program transformed for the macros. The macro routes and the typed LISP
// walk make few, long calls: every one of them is timed.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
//   ninja -C build-rel DrawingTransformBench
//   build-rel/bin/DrawingTransformBench --benchmark_filter=/100000
//
// ActiveX walk, 100,000 entities, per entity in processor time, the range of
// seven runs on the 2-core build machine at rest (load average 0.5 to 1.0).
// "First": the link reading and writing JSON through QJsonDocument and
// QByteArray appends; "then": its own writer and one-pass reader, integer
// reference ids (52-60k entities/s, link 6.4-8.3 µs); "now": the serving side
// reads each line into a request kept per connection (calls, argument lists
// and the socket's buffer keep their room from batch to batch, object ids
// read as numbers, earlier results kept as what later calls need), numbers
// read eight digits at a time and long decimals divided exactly in integers,
// arrays of numbers made in place, batch replies read straight into their
// results, shared names and argument lists written once per batch; and this
// benchmark's wrapping of the simulator's objects no longer copies every
// argument list and result (a cost it counted as the link's).
//
//   route        entities/s                  link µs                  of it client   simulator µs
//                first   then     now        first  then     now       first  now
//   in process   99.6k   88-138k  140-142k    2.4   <0.2     <0.2        -      -     3.8-3.9
//   batches      22.7k   52-60k   65-95k     34.8   6.4-8.3  3.0-5.1    9.6  1.2-2.2  3.8-6.9
//   one by one    1.9k   2.6k     2.0-2.1k  493     445      520-550  219    231-245  6.2 (one run)
//
// Over the socket with batches the link now takes less processor time than
// the simulator in every run but one whose sampled simulator time fell low
// (link/simulator 0.64 to 0.95), and less wall time (link_s 0.27-0.46 s
// against cad_s 0.47-0.86 s): the link is not what limits the walk. In
// instructions (callgrind, 10,000 entities) the link went from about 120,000
// per entity to 60,000 and now 41,000 (client 12.8k, serving side 28k)
// against about 24,000 in the simulator's objects, whose instructions are
// slower (hash lookups over a drawing that no longer fits the caches). What
// is left is mostly the reading of each call's member names and numbers.
// One call at a time the link is a socket round trip per call (two thread
// wake-ups), whatever the encoding. The MicroStation 10+ walk over the socket
// (ComWalkOverSocket/100000): 20k entities/s, link 7.4 µs against 38 µs of
// simulator, most of it writing the design file after the changes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <pthread.h>

#include "AutomationModel.h"
#include "CadSession.h"
#include "DesignWrites.h"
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
#include "cadlink/ValueRefs.h"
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

// Timing one call reads the thread's processor clock twice: a system call of
// 1 to 6 µs on a virtual machine, as much as a served call itself, and half of
// it would land in the call's time. So one call in kSampleEvery is timed
// (chosen at random, so no kind of call is favoured), less what an empty
// section timed just before it reads, and counts kSampleEvery times; the
// other calls cost nothing. What the clock reads of the samples cost is
// counted too (samplesTaken times the cost of one measured by TimingCost) and
// taken out of the link's share: it is this benchmark's, not the link's.
constexpr int kSampleEvery = 64;
// Empty sections timed to measure what one sample costs.
constexpr int kTimingCostRounds = 20000;
std::atomic<long long> samplesTaken{0};
// The benchmark of a route of few, long calls times all (1).
std::atomic<int> sampleEvery{kSampleEvery};

bool TakeSample() {
  thread_local std::uint64_t x = 0x9E3779B97F4A7C15ull;  // xorshift64
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x % static_cast<std::uint64_t>(sampleEvery.load()) == 0;
}

// The time of `f`, scaled by `weight`, added to the sums. Its wall time is
// read inside its processor time, so it holds no system call; from the
// processor time goes what an empty section timed just before reads.
template <class F>
auto TimedCall(F f, double weight, double& wall, double& cpu) {
  const double emptyStart = ThreadCpu();
  (void)Clock::now();
  (void)Clock::now();
  const double start = ThreadCpu();
  struct Add {
    double emptyCpu;
    double startCpu;
    Clock::time_point startWall;
    double weight;
    double& wall;
    double& cpu;
    ~Add() {
      const auto endWall = Clock::now();
      const double endCpu = ThreadCpu();
      wall += std::chrono::duration<double>(endWall - startWall).count() * weight;
      cpu += (endCpu - startCpu - emptyCpu) * weight;
    }
  } add{start - emptyStart, start, Clock::now(), weight, wall, cpu};
  return f();
}

// The processor time one sample's clock reads cost the thread that takes it.
double TimingCost() {
  double wall = 0, cpu = 0;
  const double start = ThreadCpu();
  for (int i = 0; i < kTimingCostRounds; ++i) TimedCall([] { return 0; }, 1, wall, cpu);
  return (ThreadCpu() - start) / kTimingCostRounds;
}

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

// The automation calls of the walk timed (batches all, single calls sampled):
// in process that is the simulator's own work.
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
    // Few and long: every one timed.
    return TimedCall([&] { return inner_.Batch(calls); }, 1, seconds, cpuSeconds);
  }
  double seconds = 0;
  double cpuSeconds = 0;  // of the calling thread

 private:
  template <class F>
  cadlink::Variant Timed(F f) {
    if (!TakeSample()) return f();
    return TimedCall(f, sampleEvery.load(), seconds, cpuSeconds);
  }
  cadlink::Automation& inner_;
};

// The simulator's objects timed where they run (the server's thread over the
// socket), sampled: every object they hand out is wrapped too.
std::atomic<long long> cadNanoseconds{0};
std::atomic<long long> cadCpuNanoseconds{0};

void AddCadTime(double wall, double cpu) {
  cadNanoseconds += static_cast<long long>(wall * 1e9);
  cadCpuNanoseconds += static_cast<long long>(cpu * 1e9);
}

class TimedObject : public cadlink::ServedObject {
 public:
  explicit TimedObject(std::shared_ptr<cadlink::ServedObject> inner) : inner_(std::move(inner)) {}
  cadlink::LinkResult Get(const QString& n, const cadlink::VariantList& a) override {
    return Timed([&] { return inner_->Get(n, a); });
  }
  // Arguments that hold none of this benchmark's wrapped objects (nearly all)
  // reach the simulator as they came, without a copy.
  cadlink::LinkResult Set(const QString& n, const cadlink::Variant& v, const cadlink::VariantList& a) override {
    if (!cadlink::HoldsObject(a)) return Timed([&] { return inner_->Set(n, v, a); });
    const cadlink::VariantList args = Unwrapped(a);
    return Timed([&] { return inner_->Set(n, v, args); });
  }
  cadlink::LinkResult Call(const QString& n, const cadlink::VariantList& a) override {
    if (!cadlink::HoldsObject(a)) return Timed([&] { return inner_->Call(n, a); });
    const cadlink::VariantList args = Unwrapped(a);
    return Timed([&] { return inner_->Call(n, args); });
  }

 private:
  template <class F>
  cadlink::LinkResult Timed(F f) {
    cadlink::LinkResult result;
    if (TakeSample()) {
      double wall = 0, cpu = 0;
      ++samplesTaken;
      // A design file written inside the call is counted whole, not as a sample.
      const std::int64_t writing = cadsim::DesignWrites::WritingNanoseconds();
      result = TimedCall(f, sampleEvery.load(), wall, cpu);
      const double written = static_cast<double>(cadsim::DesignWrites::WritingNanoseconds() - writing) * 1e-9;
      AddCadTime(wall - written * sampleEvery.load(), cpu - written * sampleEvery.load());
    } else {
      result = f();
    }
    // Values without objects (nearly all) are handed on as they are.
    if (result.ok() && cadlink::HoldsObject(result.value)) result.value = Wrapped(result.value);
    return result;
  }
  static cadlink::Variant Wrapped(const cadlink::Variant& v) {
    if (!cadlink::HoldsObject(v)) return v;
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

// Every number of the drawing's entities, bit for bit: the socket routes must
// leave the drawing exactly as the walk in process does.
std::uint64_t DrawingDigest(const cadsim::Drawing& drawing) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  const auto add = [&](double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
  };
  for (const cadsim::Entity& e : drawing.entities) {
    for (const cadsim::Vertex& v : e.points) {
      add(v.x), add(v.y), add(v.z), add(v.bulge);
    }
    add(e.radius), add(e.startAngle), add(e.endAngle), add(e.height), add(e.rotation);
    add(e.scaleX), add(e.scaleY), add(e.scaleZ);
  }
  return hash;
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
    AddCadTime(seconds, cpuSeconds);
    // Typed text stands in for the link's calls: the route waits while it runs.
    waits_.seconds += seconds;
    waits_.cpuSeconds += cpuSeconds;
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

std::map<std::pair<Route, int>, std::uint64_t> inProcessDigests;

void Run(benchmark::State& state, Route route, Channel channel) {
  const bool overSocket = channel != Channel::InProcess;
  const RouteSetUp setUp = SetUpOf(route);
  // The walks make many short calls: one in kSampleEvery is timed.
  sampleEvery = route == Route::ActiveX || route == Route::Com ? kSampleEvery : 1;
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
  double cpu = 0, cadCpu = 0, walkCpu = 0, callsCpu = 0, serviceCpu = 0, serverCpu = 0, timingCpu = 0;
  const double sampleCost = TimingCost();
  long entities = 0, points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session.Document() = Survey(count);
    session.Document().path = drawingPath;
    timed.seconds = 0;
    cadNanoseconds = 0;
    cadCpuNanoseconds = 0;
    serviceCpuNanoseconds = 0;
    timed.cpuSeconds = 0;
    samplesTaken = 0;
    if (route == Route::Vba) {
      hold.reset();
      hold = served.HoldForRun(std::make_unique<TimedServiceTransform>(serviceCpuNanoseconds));
    }
    state.ResumeTiming();
    const std::int64_t writingBefore = cadsim::DesignWrites::WritingNanoseconds();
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
    callsCpu += timed.cpuSeconds;
    cadCpu += static_cast<double>(cadCpuNanoseconds.load() + cadsim::DesignWrites::WritingNanoseconds() - writingBefore) * 1e-9;
    timingCpu += static_cast<double>(samplesTaken.load()) * sampleCost;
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
  const std::uint64_t digest = DrawingDigest(session.Document());
  if (!overSocket) {
    inProcessDigests[{route, count}] = digest;
  } else if (inProcessDigests.count({route, count}) > 0 && inProcessDigests[{route, count}] != digest) {
    state.SkipWithError("the drawing differs from the one the route leaves in process");
    return;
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
  state.counters["timing_cpu_s"] = timingCpu / runs;
  state.counters["link_cpu_s"] = (cpu - cadCpu - walkCpu - timingCpu) / runs;
  // Over the socket: the route's side of the link (encoding requests, reading
  // replies); the rest of link_cpu_s is the serving side.
  if (overSocket) state.counters["client_cpu_s"] = callsCpu / runs;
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
