// The CAD exchange against velmora-cadsim (started offscreen beside this
// program) and the cost of waiting for an answer file:
//   build-rel/bin/CadExchangeBench
// TypedLisp: a LISP line typed over DDE (below 100 characters) until the file
// it writes is there; LoadedLisp: the same through a .lsp file loaded over
// automation and awaited through CMDACTIVE; WaitForMissingFile: 10 s of
// WaitForFile for a file that never comes, with the CPU time it used.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LinkDialogs.h"
#include "cadlink/ScriptStrings.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "common/WaitForFile.h"

namespace {

using namespace velmora::cadlink;

// How long the Simulator constructor polls, in 20 ms steps, for the simulator's DDE socket to
// appear. If the socket never appears within the 15 s, the constructor returns anyway, and the
// sends fail in the benchmarks themselves.
constexpr int kStartMs = 15000;
constexpr int kMissingFileSeconds = 10;

// Answers every link dialog without a user: it picks the first offered platform, chooses Quit on a
// run error and reports detection as not run.
class NoDialogs : public LinkDialogs {
 public:
  int SelectPlatform(const std::vector<int>&) override { return 0; }
  RunErrorChoice ShowRunError(const QString&) override { return RunErrorChoice::Quit; }
  void ShowSettings(bool) override {}
  bool RunDetection(const std::function<DetectionTick()>&) override { return false; }
};

// Starts the simulator process once for the whole program. The QCoreApplication is a
// function-local static, so it exists before any Qt call here and is built only once.
struct Simulator {
  Simulator() {
    static int argc = 1;
    static char name[] = "CadExchangeBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // XDG_RUNTIME_DIR is set before EnsureSocketFolder and before the environment is copied for
    // the child. This way both processes resolve SocketPath to the same folder inside the
    // temporary directory.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EnsureSocketFolder();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/velmora-cadsim", {"--platform", "12"});
    // Polls every 20 ms, so at most 750 times, until the simulator has made its DDE socket.
    for (int waited = 0; waited < kStartMs; waited += 20) {
      if (QFile::exists(SocketPath(SocketKind::Dde, "AutoCAD.R24.DDE"))) break;
      QThread::msleep(20);
    }
  }
  // Runs at static destruction, because Shared holds the only instance.
  ~Simulator() {
    process.kill();
    process.waitForFinished();
  }
  QTemporaryDir runtime{"/tmp/vb-XXXXXX"};
  QProcess process;
};

// The function-local static starts the simulator on the first call only. Both LISP benchmarks
// share it; WaitForMissingFile never calls it.
Simulator& Shared() {
  static Simulator simulator;
  return simulator;
}

std::unique_ptr<CadLink> MakeLink(SocketAutomation& automation, NoDialogs& dialogs, bool ole) {
  CadLinkServices services;
  services.automation = &automation;
  services.makeDdeClient = [] { return std::make_unique<SocketDdeClient>(); };
  services.linkDialogs = &dialogs;
  auto link = std::make_unique<CadLink>(services);
  link->platform = 12;
  link->settings.useAxAuto = ole;
  link->interactive = false;
  link->cancelPrefix = "(command)\r";
  return link;
}

// One iteration is one round trip: send the LISP line, then wait up to 5 s for the file it writes.
// SkipWithError does not leave the loop, so a failed send still waits for its file.
void LispRoundTrip(benchmark::State& state, bool ole) {
  Shared();
  SocketAutomation automation;
  NoDialogs dialogs;
  auto link = MakeLink(automation, dialogs, ole);
  // The answer file lies in the simulator's runtime folder, which this process also uses.
  const QString answer = Shared().runtime.path() + "/a";
  // Opens the answer file for writing, prints 1 into it and closes it. The trailing carriage
  // return ends the command line.
  const QString lisp = "(setq f(open " + LispString(answer) + " \"w\"))(princ 1 f)(close f)\r";
  for (auto _ : state) {
    // Removed first, so the wait cannot be satisfied by the file from the previous iteration.
    QFile::remove(answer);
    if (link->Exchange().RunLisp(lisp) != kDone) state.SkipWithError("not sent");
    if (velmora::WaitForFile(answer.toStdString(), velmora::WaitFileMode::Exists, {},
                             velmora::WaitMode::Silent, 5, {}) == velmora::kWaitGivenUp)
      state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}

void TypedLisp(benchmark::State& state) { LispRoundTrip(state, false); }
BENCHMARK(TypedLisp)->UseRealTime()->Unit(benchmark::kMillisecond);

void LoadedLisp(benchmark::State& state) { LispRoundTrip(state, true); }
BENCHMARK(LoadedLisp)->UseRealTime()->Unit(benchmark::kMillisecond);

// User plus system time of the whole process, all threads included.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void WaitForMissingFile(benchmark::State& state) {
  QTemporaryDir folder;
  const std::string missing = (folder.path() + "/never").toStdString();
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    velmora::WaitForFile(missing, velmora::WaitFileMode::Exists, {}, velmora::WaitMode::Silent,
                         kMissingFileSeconds, {});
    cpu += CpuSeconds() - before;
  }
  // The summed CPU seconds as milliseconds per wait; with one iteration this is the single wait's
  // cost.
  state.counters["cpu_ms_per_wait"] = cpu * 1000 / static_cast<double>(state.iterations());
}
// One iteration, since each wait runs the full 10 s before giving up.
BENCHMARK(WaitForMissingFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
