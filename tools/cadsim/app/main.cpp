// velmora-cadsim --platform CODE [--drawing FILE.dxf] [--script FILE] [--behave LIST]
// velmora-cadsim --lisp-only [--title TEXT] [--drawing FILE.dxf] [--script FILE] [/B FILE]
// A CAD program for the link's tests and demonstrations: the window of the
// product with that platform code, its drawing, its command line, and its
// automation objects and DDE service on the CAD link's sockets. With
// --lisp-only it plays an AutoLISP program of Linux: the window and its
// command line only (no sockets, no VBA); /B types a start-up file's lines.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AutomationModel.h"
#include "Behaviour.h"
#include "CadSimWindow.h"
#include "cadlink/LinkServer.h"
#include "cadlink/SocketFolder.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNameTaken = 3;
constexpr int kCrashDelayMs = 300;
constexpr int kLispOnlyPlatform = 12;
constexpr char kLispOnlyTitle[] = "BricsCAD V23";
constexpr char kLispOnlyClass[] = "BricsCAD";

// The file after the switch "/B" (any case), as the AutoLISP programs take
// their start-up script; empty when there is none.
QString StartupFile(const QStringList& positional) {
  for (qsizetype i = 0; i + 1 < positional.size(); ++i)
    if (positional[i].compare(QStringLiteral("/B"), Qt::CaseInsensitive) == 0) return positional[i + 1];
  return {};
}

int Fail(const QString& message, int code = kUsageError) {
  std::fprintf(stderr, "velmora-cadsim: %s\n", qPrintable(message));
  return code;
}

// Qt takes "--platform" for its own platform plugin; the simulator's option of
// that name is taken out of the arguments before Qt sees them.
QString TakePlatformOption(int& argc, char** argv) {
  QString value;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if ((arg == "--platform" || arg == "-platform") && i + 1 < argc) {
      value = QString::fromLocal8Bit(argv[++i]);
    } else if (arg.startsWith("--platform=")) {
      value = QString::fromLocal8Bit(arg.mid(11));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const QString platformCode = TakePlatformOption(argc, argv);
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("CAD simulator for the Velmora CAD link"));
  parser.addHelpOption();
  const QCommandLineOption drawingOption(QStringLiteral("drawing"), QStringLiteral("DXF drawing to open."), QStringLiteral("FILE"));
  const QCommandLineOption scriptOption(QStringLiteral("script"), QStringLiteral("Answers to interactive input."), QStringLiteral("FILE"));
  const QCommandLineOption behaveOption(QStringLiteral("behave"), QStringLiteral("busy=SECONDS, noanswer, crash-on-create, fail=MEMBER, version=TEXT"), QStringLiteral("LIST"));
  const QCommandLineOption lispOnlyOption(QStringLiteral("lisp-only"), QStringLiteral("An AutoLISP program of Linux: no sockets, no VBA."));
  const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("Window title with --lisp-only."), QStringLiteral("TEXT"), QString::fromLatin1(kLispOnlyTitle));
  const QCommandLineOption originOption(QStringLiteral("global-origin"),
                                        QStringLiteral("MicroStation: coordinates of the design plane's lower-left corner."),
                                        QStringLiteral("X,Y"));
  parser.addOptions({drawingOption, scriptOption, behaveOption, originOption, lispOnlyOption, titleOption});
  parser.addPositionalArgument(QStringLiteral("/B FILE"), QStringLiteral("Start-up file whose lines are typed into the command line."));
  parser.process(app);
  const bool lispOnly = parser.isSet(lispOnlyOption);

  bool numeric = false;
  const int code = platformCode.isEmpty() && lispOnly ? kLispOnlyPlatform : platformCode.toInt(&numeric);
  if (platformCode.isEmpty() && lispOnly) numeric = true;
  const cadsim::SimPlatform* known = numeric ? cadsim::FindPlatform(code) : nullptr;
  if (!known) return Fail(QStringLiteral("--platform needs one of the codes 1, 2, 11, 12, 21, 31, 41, 60"));
  cadsim::SimPlatform played = *known;
  if (lispOnly) {
    played.titlePrefix = parser.value(titleOption).toStdString();
    played.windowClass = kLispOnlyClass;
    played.progIds.clear();
    played.ddeService.clear();
  }
  const cadsim::SimPlatform* platform = &played;
  const QString startupFile = StartupFile(parser.positionalArguments());
  QStringList startupLines;
  if (!startupFile.isEmpty()) {
    QFile file(startupFile);
    if (!file.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + startupFile);
    startupLines = QString::fromUtf8(file.readAll()).split(u'\n');
  }
  QString error;
  const auto behaviour = cadsim::ParseBehaviour(parser.values(behaveOption).join(u','), &error);
  if (!behaviour) return Fail(error);
  // The X11 class of the window is the application name.
  QCoreApplication::setApplicationName(QString::fromStdString(platform->windowClass));

  cadsim::CadSession session;
  if (parser.isSet(drawingOption)) {
    std::string message;
    if (!session.OpenDrawing(parser.value(drawingOption).toStdString(), &message)) {
      return Fail(QString::fromStdString(message));
    }
  }
  if (parser.isSet(scriptOption)) {
    QFile file(parser.value(scriptOption));
    if (!file.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + file.fileName());
    std::string message;
    const auto answers = cadsim::ParseInputScript(file.readAll().toStdString(), &message);
    if (!answers) return Fail(file.fileName() + QStringLiteral(": ") + QString::fromStdString(message));
    session.QueueAnswers(*answers);
  }
  session.productVersion = behaviour->version.isEmpty() ? platform->version : behaviour->version.toStdString();
  if (parser.isSet(originOption)) {
    const QStringList xy = parser.value(originOption).split(u',');
    bool xOk = false, yOk = false;
    if (xy.size() == 2) {
      session.globalOriginX = xy[0].toDouble(&xOk);
      session.globalOriginY = xy[1].toDouble(&yOk);
    }
    if (!xOk || !yOk) return Fail(QStringLiteral("--global-origin needs X,Y"));
  }
  session.keyinList = platform->code == 1 || platform->code == 2;
  session.linkMacros = !lispOnly;

  cadsim::CadSimWindow window(session, *platform);
  session.changed = [&window] { window.Refresh(); };
  session.interactive = [&window](cadsim::InputRequest request, const std::string& prompt) {
    window.statusBar()->showMessage(QString::fromStdString(prompt));
    window.activateWindow();
    auto answer = window.View().WaitForInput(request);
    window.statusBar()->clearMessage();
    return answer;
  };

  cadsim::SimContext context{session, *platform, *behaviour, {}, {}, {}};
  context.started.start();
  context.waitingForUser = [&window] { return window.View().Waiting(); };
  context.quit = [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); };
  cadsim::SimProgram program(context);

  std::vector<std::pair<velmora::cadlink::SocketKind, QString>> names;
  for (const std::string& progId : platform->progIds) {
    names.emplace_back(velmora::cadlink::SocketKind::Ole, QString::fromStdString(progId));
  }
  if (!platform->ddeService.empty()) {
    names.emplace_back(velmora::cadlink::SocketKind::Dde, QString::fromStdString(platform->ddeService));
  }

  std::vector<std::unique_ptr<velmora::cadlink::LinkServer>> servers;
  std::vector<std::unique_ptr<QLocalServer>> silentServers;
  if (lispOnly) {
    // Reached through its window only.
  } else if (behaviour->crashOnCreate) {
    // Dies while the link waits for its socket, as a creation that crashed.
    QTimer::singleShot(kCrashDelayMs, [] { std::abort(); });
  } else if (behaviour->noAnswer) {
    const QString folderError = velmora::cadlink::EnsureSocketFolder();
    if (!folderError.isEmpty()) return Fail(folderError);
    for (const auto& [kind, name] : names) {
      auto server = std::make_unique<QLocalServer>();
      const QString path = velmora::cadlink::SocketPath(kind, name);
      QLocalServer::removeServer(path);
      server->setSocketOptions(QLocalServer::UserAccessOption);
      if (!server->listen(path)) return Fail(QStringLiteral("cannot listen on ") + path);
      // Connections are accepted and kept, and nothing is ever answered.
      QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [s = server.get()] {
        while (QLocalSocket* socket = s->nextPendingConnection()) socket->setParent(s);
      });
      silentServers.push_back(std::move(server));
    }
  } else {
    for (const auto& [kind, name] : names) {
      auto server = std::make_unique<velmora::cadlink::LinkServer>(program, QStringLiteral("velmora-cadsim 1.0"));
      const auto state = server->Start(kind, name);
      if (state == velmora::cadlink::LinkServer::StartState::Taken) {
        return Fail(QStringLiteral("another program already serves ") + name + QStringLiteral(": ") + server->Error(), kNameTaken);
      }
      if (state == velmora::cadlink::LinkServer::StartState::Failed) {
        return Fail(QStringLiteral("cannot serve ") + name + QStringLiteral(": ") + server->Error());
      }
      servers.push_back(std::move(server));
    }
  }

  window.show();
  // The start-up file runs once the window is up, as typed lines (";" lines are comments).
  if (!startupLines.isEmpty()) {
    QTimer::singleShot(0, &window, [&session, &window, startupLines] {
      for (const QString& line : startupLines) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(u';')) session.Type(text.toStdString() + "\r");
      }
      window.Refresh();
    });
  }
  const int result = app.exec();
  for (auto& server : servers) server->Stop();
  for (auto& server : silentServers) server->close();
  return result;
}
