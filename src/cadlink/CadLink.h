#pragma once
// The link to the user's CAD program: which platform, how it is reached (OLE
// Automation or DDE) and the automation objects every later request goes
// through. Every CAD operation follows one pattern:
//   link.EnsureCadLink(); const bool opened = link.OpenCadConnection();
//   ... work ...; if (opened) link.CloseCadConnection();
// so nested operations share the outer one's connection.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cadlink/Automation.h"
#include "cadlink/DdeClient.h"
#include "cadlink/Desktop.h"
#include "cadlink/LinkDialogs.h"
#include "cadlink/LinkSettings.h"

namespace velmora {
class UserDialogs;
}

namespace velmora::cadlink {

class CadExchange;
class CadPicking;

// Results of AttachAutomationObjects.
enum AttachResult : int {
  kAttachOleOff = -1,
  kAttachNoApplication = 0,
  kAttachStillValid = 1,
  kAttachReplaced = 2,
  kAttachOtherDrawing = 3,
  kAttachDocumentFailed = -4,
};

// What the link reaches the CAD program and the user through.
struct CadLinkServices {
  Automation* automation = nullptr;
  std::function<std::unique_ptr<DdeClient>()> makeDdeClient;
  Desktop* desktop = nullptr;
  LinkDialogs* linkDialogs = nullptr;
  UserDialogs* userDialogs = nullptr;
  QString applicationTitle;
  // Lets the CAD program work for `ms` milliseconds (events are processed).
  std::function<void(int ms)> wait;
  // Opens a page of the maker's site (a path below its address) in the browser.
  std::function<void(const std::string& page)> openMakerPage;
};

class CadLink {
 public:
  explicit CadLink(CadLinkServices services);
  ~CadLink();

  // Link state.
  int platform = 0;
  int versionCode = 0;
  QString cadName = QStringLiteral("CAD");
  LinkSettings settings = DefaultLinkSettings(0);
  bool connectionOpen = false;
  bool linkAlive = false;
  bool connectedThroughServer = false;
  bool interactive = true;
  bool detecting = false;
  Variant app, doc, utility, space, view;
  Variant serverApplication;  // the application object the link server handed over
  int ddeServiceIndex = 0;    // 1-based AutoCAD DDE service that answered last
  QString lastDrawingName;
  QString cancelPrefix;       // typed before commands to end a running one
  QString notRespondingText;
  // IntelliCAD family: commands and LISP through the document's SendCommand.
  bool modernIcadEngine = false;
  // IntelliCAD family: points are made with App.Library.CreatePoint.
  bool libraryPoints = false;
  int collectionBase = 1;  // index of a drawing's first entity
  // DesignCAD: calls that pass points take x, y pairs only.
  bool dcadPlanarCalls = false;
  double cadVersionNumber = -100;  // the version read last by GetCadVersion
  // An AutoLISP program of Linux without sockets (cadlink/LispOnlyProgram.h):
  // platform 12 reached by text typed into the window titled lispOnlyProduct...
  bool lispOnly = false;
  QString lispOnlyProduct;
  // MicroStation without the V8 object model: runs the version query macro and
  // gives its first line (the exchange with the CAD program sets it).
  std::function<QString()> microStationVersionQuery;

  void EnsureCadLink();
  bool InitCadLink();
  bool OpenCadConnection();
  void CloseCadConnection();
  bool ReopenCadConnection();
  int AttachAutomationObjects();
  Variant GetCadApplication(const QString& progId = {});
  // The version as a number (kVersionNotAvailable when it cannot be read).
  double GetCadVersion();
  bool DetectCadPlatform();
  bool ActivateCadWindow();
  void ShowRunErrorDialog();
  // The CAD switches of the command line (without the program's name).
  void ApplyCadCommandLine(const QStringList& parameters);
  // Confirmed choice of the platform selection dialog.
  bool ShowPlatformSelectDialog();
  void ShutdownCadLink();

  // Commands, macros and the request exchange (one per link).
  CadExchange& Exchange() { return *exchange_; }
  // Picking and view control (one per link).
  CadPicking& Picking() { return *picking_; }

  DdeClient* Dde() const { return dde_.get(); }
  // What the link reaches the CAD program and the user through.
  const CadLinkServices& Services() const { return services_; }
  // Lets the CAD program work for `ms` milliseconds (events are processed).
  void Wait(int ms);
  // A line of the link's log.
  void Log(const QString& line);
  // Every log line of the link since the start, also written to the program's log.
  const QStringList& LogLines() const { return log_; }

 private:
  void LoadSettings();
  Variant TryActive(const QString& progId);
  Variant TryCreate(const QString& progId);
  bool Probe(const std::function<void()>& call);
  Variant GetOr(const Variant& object, const QString& name);
  bool OpenDde();
  void IdentifyIntelliCad();
  bool ProbeLibraryPoints();
  void ProbeDesignCadPoints();
  bool ProbeMicroStationV8First(bool otherAllowed);
  bool ProbeMicroStationV7First(bool otherAllowed);
  bool MicroStationDdeAnswers(int code, double& version);
  void UseMicroStation(int code, bool ole, bool created);
  bool CreateMicroStation(const QString& progId);
  void RegisterThroughServer();
  void RegisterAutoCadOnDde();
  int ServerCount();
  bool TakeServerItem(int index);
  std::optional<DesktopWindow> FindTitle(const QString& text, bool startsWith);

  CadLinkServices services_;
  bool autoSettingsOffForRun_ = false;  // a detection succeeded
  std::unique_ptr<DdeClient> dde_;
  std::unique_ptr<CadExchange> exchange_;
  std::unique_ptr<CadPicking> picking_;
  QStringList log_;
};

}  // namespace velmora::cadlink
