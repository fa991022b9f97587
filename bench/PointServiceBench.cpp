// The desktop program's point service: one client sends a point and waits for
// its reply, again and again, over the local socket; the service answers from
// its own thread with a prepared 2000/7 -> 1992 transformation. Time per
// request, to be set beside EngineBench's time per point.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "app/PointService.h"
#include "app/WorkspaceLink.h"
#include "common/PointServiceProtocol.h"
#include "common/UserDialogs.h"

namespace {

using namespace velmora;

// Messages of a failed preparation go to standard error.
class ConsoleMessages : public UserDialogs {
 public:
  // Only the first text is printed; the second is ignored.
  void ShowInformation(const std::string& t, const std::string& = {}) override { Print(t); }
  void ShowWarning(const std::string& t, const std::string& = {}) override { Print(t); }
  void ShowError(const std::string& t, const std::string& = {}) override { Print(t); }
  DialogAnswer AskYesNo(const std::string& t, const std::string&, MessageIcon) override {
    // The comma operator prints first and then answers No, so any question asked during
    // preparation is declined.
    return Print(t), DialogAnswer::No;
  }
  DialogAnswer AskYesCancel(const std::string& t, const std::string&, MessageIcon) override {
    return Print(t), DialogAnswer::Cancel;
  }
  DialogAnswer AskYesNoCancel(const std::string& t, const std::string&, MessageIcon) override {
    return Print(t), DialogAnswer::Cancel;
  }

 private:
  static void Print(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// Members are built in declaration order, and each of workspace and link takes a reference to the
// one before it, so that order must stay. The pid in the name keeps concurrent runs from sharing
// one socket name.
struct ServiceThread {
  ConsoleMessages dialogs;
  Workspace workspace{dialogs};
  WorkspaceLink link{workspace};
  QThread thread;
  PointService* service = nullptr;
  QString name = QString("velmora-points-bench-%1").arg(QCoreApplication::applicationPid());

  ServiceThread() {
    link.UseCatalogueFile(std::string(VELMORA_SOURCE_DATA) + "/proj.txt");
    TransformationSettings settings;
    settings.sourceName = "2000/7";
    settings.targetName = "1992";
    // The constructor throws on failure. Because the object is static, this happens on the first
    // call of the benchmark.
    if (!link.Prepare(settings)) throw std::runtime_error("preparation failed");
    // Both callbacks use link through this, so link must outlive the service. They run on the
    // service's thread.
    service = new PointService([this](double x, double y) { return link.TransformPoint(x, y); },
                               [this] { return link.ResultInDegrees(); });
    // The service is started on the main thread before being moved. An empty string means success.
    const QString error = service->Start(name);
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    service->moveToThread(&thread);
    // When the thread finishes, the service is deleted there. The destructor's quit and wait make
    // this happen before link is destroyed.
    QObject::connect(&thread, &QThread::finished, service, &QObject::deleteLater);
    thread.start();
  }
  ~ServiceThread() {
    thread.quit();
    thread.wait();
  }
};

void BM_PointServiceRoundTrip(benchmark::State& state) {
  // Static, so the preparation and the service are set up once and shared by every run.
  static ServiceThread server;
  QLocalSocket socket;
  socket.connectToServer(server.name);
  if (!socket.waitForConnected(2000)) {
    state.SkipWithError("no connection");
    return;
  }
  // The requester field, 1 here, is incremented each iteration, so each request differs.
  PointRequest request{kPointRequestIdentifier, 5762899.772, 7500000.0, 1};
  double sink = 0;
  for (auto _ : state) {
    const auto bytes = EncodePointRequest(request);
    socket.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    socket.flush();
    // Keeps reading until a whole reply is buffered, allowing up to 2 s for each wait.
    while (socket.bytesAvailable() < static_cast<qint64>(kPointReplySize)) {
      if (!socket.waitForReadyRead(2000)) {
        state.SkipWithError("no reply");
        return;
      }
    }
    const QByteArray reply = socket.read(kPointReplySize);
    // Summing x keeps the decoding from being optimised away.
    sink += DecodePointReply(reinterpret_cast<const unsigned char*>(reply.constData())).x;
    ++request.requester;
  }
  benchmark::DoNotOptimize(sink);
  // kIsRate divides the iteration count by the elapsed wall-clock time, because the benchmark uses
  // real time.
  state.counters["requests/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointServiceRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The application object exists before any benchmark runs, so the local socket, the thread and
  // applicationPid have one to use.
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
