/*
 * Connects the program to a running CAD application and keeps the objects the rest of the link
 * works through. InitCadLink is the entry point: it loads the settings, gets a platform from the
 * settings, a detection run, a link server or a selection dialog, and then opens a connection for
 * that platform. OpenCadConnection opens it either by automation, where AttachAutomationObjects
 * fills app, doc, utility, space and view, or by a DDE conversation from OpenDde. Every automation
 * call goes through Probe, so a thrown exception becomes false or an empty Variant. Detection and
 * the MicroStation probes call InitCadLink and OpenCadConnection again for each candidate, saving
 * and restoring platform and interactive around those calls.
 */
#include "cadlink/CadLink.h"

#include <QDateTime>
#include <algorithm>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cmath>

#include "cadlink/CadApplications.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadPicking.h"
#include "cadlink/CadCommandLine.h"
#include "cadlink/CadVersion.h"
#include "cadlink/CrashGuard.h"
#include "cadlink/FreeCadRoutes.h"
#include "cadlink/IntelliCadProducts.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/LispOnlyLink.h"
#include "cadlink/LispOnlyProgram.h"
#include "cadlink/Platforms.h"
#include "cadlink/ServerRegistration.h"
#include "cadlink/SupportFiles.h"
#include "common/ExchangeFolder.h"
#include "common/Log.h"
#include "common/Messages.h"

namespace velmora::cadlink {

namespace {

// Detection ticks run from step -9 to step 8. Steps up to 0 only move the progress bar. Steps 1 to
// 8 each try preferred[step - 1].
constexpr int kFirstProbeStep = -9;
constexpr int kLastProbeStep = 8;
// Progress is lround((step + 9) * 99 / 17). Step -9 gives 0, step 0 gives 52 and step 8 gives 99.
constexpr int kProgressSteps = 17;
constexpr int kProgressMax = 99;
// These are 1-based positions in AutoCadDdeServices(), counted the same way as ddeServiceIndex.
constexpr int kLtServicePosition = 1;        // "AutoCAD LT.DDE"
constexpr int kNoCancelPrefixPosition = 10;  // "AutoCAD.R20.DDE" and later
constexpr int kAutoCadLtVersion = 122;
constexpr int kBricscad17Version = 126;
// A Bricscad major version at or above this number stores kBricscad17Version as the version code.
constexpr int kBricscad17 = 17;
constexpr int kDesignCadExpressVersion = 411;
// The registration's load command needs this long to run.
constexpr int kRegistrationWaitMs = 1500;
// AutoCAD runs a LISP line sent over DDE within this time.
constexpr int kDdeRegistrationWaitMs = 3000;
constexpr char kMicroStation7ProgId[] = "MicroStation.Application";
constexpr char kMicroStation8ProgId[] = "MicroStationDGN.Application";
constexpr char kMicroStationWindowClass[] = "MstnTop";
// AutoCAD and IntelliCAD version texts are cut to this many characters before parsing, so a text
// starting "23.1" gives 23.
constexpr int kAutoCadVersionDigits = 2;
// IntelliCAD programs built after this day run the newer engine.
const QDate kModernIcadEngineDate{2016, 3, 1};
// DrawingBoundingBox: x, y, z of each corner.
constexpr int kBoundingBoxArguments = 6;

// These platforms are reached only through automation, whatever useAxAuto says. OpenCadConnection,
// AttachAutomationObjects and GetCadVersion all check this.
bool AlwaysOle(int code) {
  return code == kIntelliCad || code == kTurboCad || code == kDesignCad || code == kCorelDraw ||
         code == kFreeCad;
}

}  // namespace

// The exchange and picking helpers keep a reference to this link. They are owned here and are
// destroyed with it.
CadLink::CadLink(CadLinkServices services)
    : services_(std::move(services)),
      exchange_(std::make_unique<CadExchange>(*this)),
      picking_(std::make_unique<CadPicking>(*this)) {}

// Defined here, where CadExchange and CadPicking are complete types, as their unique_ptr members
// need for destruction.
CadLink::~CadLink() = default;

// Keeps the line in log_ for this object and also writes it to the common log.
void CadLink::Log(const QString& line) {
  log_ << line;
  WriteLog(line.toStdString());
}

void CadLink::LoadSettings() {
  const bool autoOff = autoSettingsOffForRun_;
  settings = LoadLinkSettings(platform, versionCode);
  if (autoOff) settings.useAutoSettings = false;
}

// Only std::exception and its subclasses are caught. Any other exception type passes on to the
// caller.
bool CadLink::Probe(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Returns an empty Variant when reading the property throws.
Variant CadLink::GetOr(const Variant& object, const QString& name) {
  Variant value;
  Probe([&] { value = services_.automation->Get(object, name); });
  return value;
}

// Attaches to an already running instance. The result is empty when none answers.
Variant CadLink::TryActive(const QString& progId) {
  Variant application;
  Probe([&] { application = services_.automation->GetActiveObject(progId); });
  return application;
}

// Starts an instance through CreateGuarded, passing the auto mode and the user dialogs. The result
// is empty on any exception.
Variant CadLink::TryCreate(const QString& progId) {
  Variant application;
  Probe([&] {
    application = CreateGuarded(*services_.automation, progId, settings.useAutoSettings,
                                *services_.userDialogs);
  });
  return application;
}

// Returns nullopt when there is no desktop service or the text is empty.
std::optional<DesktopWindow> CadLink::FindTitle(const QString& text, bool startsWith) {
  if (!services_.desktop || text.isEmpty()) return std::nullopt;
  // The program's own window must not match itself.
  return FindWindowByTitle(*services_.desktop, text, startsWith, services_.applicationTitle);
}

// Runs only while no platform is known. When the initialization succeeds, the connection is closed
// again so that each operation can open and close its own.
void CadLink::EnsureCadLink() {
  if (platform == kNoPlatform && InitCadLink()) CloseCadConnection();
}

bool CadLink::InitCadLink() {
  Log("Inicjalizacja Kadrix");
  LoadSettings();
  // The LISP routines and the VBA project belong to the previous connection. ChooseVbaProject sets
  // the project again for the platforms that use one.
  picking_->ForgetLispRoutines();
  exchange_->vbaProjectPath.clear();
  // lispOnly is cleared only before a new choice of platform. Detection (through
  // FindLispOnlyProgram) may set it again.
  if (platform == kNoPlatform) lispOnly = false;
  if (platform == kNoPlatform) {
    if (settings.autoDetectPlatform) {
      Log("Rozpoczynam wykrywanie CADa");
      detecting = true;
      if (!DetectCadPlatform()) {
        detecting = false;
        linkAlive = false;
        Log("Nie rozpoznano CADa");
        cadName = QStringLiteral("CAD");
        if (interactive) ShowRunErrorDialog();
        return false;
      }
      detecting = false;
      // After a successful detection the auto mode stays off for the rest of the run, so a later
      // InitCadLink does not probe again.
      autoSettingsOffForRun_ = true;
      settings.useAutoSettings = false;
      if (connectionOpen) return false;
    } else {
      Log("Okno wyboru CADa");
      // The dialog sets platform itself. A cancelled dialog leaves kNoPlatform, and the
      // initialization fails.
      ShowPlatformSelectDialog();
      if (platform == kNoPlatform) return false;
    }
  }
  // GetCadApplication and IdentifyIntelliCad may replace this name later with the product that
  // actually answered.
  cadName = lispOnly ? lispOnlyProduct : PlatformShortName(platform);
  notRespondingText = NotRespondingText(cadName);
  Log("Początkowe podłączanie do " + cadName + " " + QString::number(platform));
  if (settings.useAutoSettings) Log("Włączony tryb Auto");

  switch (platform) {
    case kAutoCad:
      // This is the default cancel prefix for AutoCAD. OpenDde clears it for DDE services at
      // position 10 or later.
      cancelPrefix = QStringLiteral("(command)\r");
      if (lispOnly) {
        ConnectLispOnlyProgram(*this);
        break;
      }
      if (connectionOpen) {  // opened through the link server
        AttachAutomationObjects();
        linkAlive = true;
      } else {
        OpenCadConnection();
      }
      // The VBA project is chosen only while a connection is open, whichever way it was opened.
      if (connectionOpen) exchange_->ChooseVbaProject();
      // If auto mode is on and the link is not alive, the connection is tried again once with
      // useAxAuto flipped. Bricscad and ZwCAD+ get no retry. connectionOpen is cleared first
      // because OpenCadConnection does nothing while it is set. The flipped setting stays until
      // the settings are next loaded.
      if (!linkAlive && settings.useAutoSettings && cadName != u"Bricscad" &&
          cadName != u"ZwCAD+") {
        // The other technology, once.
        settings.useAxAuto = !settings.useAxAuto;
        connectionOpen = false;
        OpenCadConnection();
      }
      if (linkAlive && cadName == u"Bricscad") {
        bool isNumber = false;
        // Only the first four characters of Version are parsed. For example, "17.2" gives 17.2,
        // which is at least 17, so versionCode becomes kBricscad17Version.
        const double major = GetOr(app, "Version").ToString().left(4).toDouble(&isNumber);
        if (isNumber && major >= kBricscad17) versionCode = kBricscad17Version;
      }
      if (linkAlive && settings.useVbaMacro && exchange_->vbaCheckPending)
        exchange_->RunVbaCheck();
      break;
    case kIntelliCad:
      cancelPrefix = QStringLiteral("^C^C");
      // OpenCadConnection returns true even when attaching failed, but it clears connectionOpen in
      // that case. Checking connectionOpen keeps identification away from a connection that is not
      // there.
      if (OpenCadConnection() && connectionOpen) {
        IdentifyIntelliCad();
        // This is true only when both the Library point creation and Utility.PolarPoint succeed on
        // the objects just attached.
        libraryPoints = ProbeLibraryPoints();
      }
      exchange_->ChooseVbaProject();
      break;
    case kAutoCadR14:
      cancelPrefix = QStringLiteral("(command)\r");
      OpenCadConnection();
      break;
    case kDesignCad: {
      // DesignCAD Express first, then the full product.
      versionCode = kDesignCadExpressVersion;
      const bool wasInteractive = interactive;
      interactive = false;
      OpenCadConnection();
      interactive = wasInteractive;
      if (!linkAlive) {
        connectionOpen = false;
        versionCode = 0;
        OpenCadConnection();
      }
      // The coordinate form is probed only once the program answers.
      if (linkAlive) ProbeDesignCadPoints();
      break;
    }
    case kMicroStation7:
    case kMicroStation8: {
      const bool v8 = platform == kMicroStation8;
      // When the application came from the link server, there is no probing. otherAllowed is true
      // only during detection, and only if the other MicroStation version is supported.
      if (settings.useAutoSettings && !connectedThroughServer) {
        const bool otherAllowed =
            detecting && IsPlatformSupported(v8 ? kMicroStation7 : kMicroStation8);
        const bool chosen =
            v8 ? ProbeMicroStationV8First(otherAllowed) : ProbeMicroStationV7First(otherAllowed);
        // The probes change platform, useAxAuto and the other settings on their way. When no
        // version was chosen, the settings are reloaded to undo those changes.
        if (!chosen) LoadSettings();
      }
      OpenCadConnection();
      // Only V8 reads its version and gets a VBA project here.
      if (platform == kMicroStation8 && linkAlive) GetCadVersion();
      if (platform == kMicroStation8) exchange_->ChooseVbaProject();
      break;
    }
    default:
      OpenCadConnection();
  }
  Log(linkAlive ? "Początkowe podłączanie CAD zakończono sukcesem"
                : "Początkowe podłączanie CAD zakończono niepowodzeniem");
  return linkAlive;
}

bool CadLink::OpenCadConnection() {
  if (platform == kNoPlatform) return InitCadLink();
  if (connectionOpen) return false;
  connectionOpen = true;
  // The link server's application object is used directly, and automation is forced on.
  if (connectedThroughServer) {
    app = serverApplication;
    AttachAutomationObjects();
    settings.useAxAuto = true;
    linkAlive = true;
    return true;
  }
  Log("Podłączanie do " + cadName + " " + QString::number(platform));
  // Results from AttachAutomationObjects above zero count as a live link. connectionOpen is
  // cleared on failure, so the next call tries again.
  if (settings.useAxAuto || AlwaysOle(platform)) {
    Log("OLE włączone");
    const int r = AttachAutomationObjects();
    linkAlive = r > 0;
    if (r < 1) {
      Log("Podłączenie do OLE nie powiodło się");
      connectionOpen = false;
    }
  } else {
    Log("DDE włączone");
    linkAlive = OpenDde();
    if (!linkAlive) {
      if (interactive) ShowRunErrorDialog();
      Log("Podłączenie do DDE nie powiodło się");
    }
  }
  return true;
}

// The engine counts as modern only when FullName names an existing file modified after
// kModernIcadEngineDate.
void CadLink::IdentifyIntelliCad() {
  const QString fullName = GetOr(app, "FullName").ToString();
  const QFileInfo file(fullName);
  IntelliCadProduct product{cadName, platform, versionCode, cancelPrefix, false, collectionBase};
  product.modernEngine = !fullName.isEmpty() && file.exists() &&
                         file.lastModified() > QDateTime(kModernIcadEngineDate, QTime(0, 0));
  // kUnreadableIcadVersion is passed on when reading Version throws. The product record filled by
  // IdentifyIntelliCadProduct is then copied back field by field.
  QString version = QString::fromUtf8(kUnreadableIcadVersion);
  Probe([&] { version = services_.automation->Get(app, "Version").ToString(); });
  IdentifyIntelliCadProduct(GetOr(app, "Name").ToString(), version, product);
  cadName = product.cadName;
  platform = product.platform;
  versionCode = product.versionCode;
  cancelPrefix = product.cancelPrefix;
  modernIcadEngine = product.modernEngine;
  collectionBase = product.collectionBase;
  // A product without VBA turns off both the use of VBA macros and the preference for them.
  if (product.vbaOff) settings.useVbaMacro = settings.preferVbaMacro = false;
  if (product.useDxfOn) settings.icadUseDxf = true;
}

// Uses app and doc as attached just before. The result is true only when neither call throws.
bool CadLink::ProbeLibraryPoints() {
  return Probe([&] {
    Automation& a = *services_.automation;
    const Variant point =
        a.Call(a.Get(app, "Library"), "CreatePoint", {0.0, 0.0, 0.0});
    a.Call(a.Get(doc, "Utility"), "PolarPoint", {point, 1, 1});
  });
}

void CadLink::ProbeDesignCadPoints() {
  // An object model that takes points as x, y pairs refuses the three-dimensional form.
  const VariantList corners(kBoundingBoxArguments, Variant(0.0));
  if (!Probe([&] { services_.automation->Call(doc, "DrawingBoundingBox", corners); }))
    dcadPlanarCalls = true;
}

void CadLink::UseMicroStation(int code, bool ole, bool created) {
  platform = code;
  LoadSettings();
  if (created) settings.getComObjMode = 1;
  settings.useAxAuto = ole;
}

// The created object is released at once. This only tests whether the program can be created.
bool CadLink::CreateMicroStation(const QString& progId) {
  const Variant application = TryCreate(progId);
  if (application.IsObject()) services_.automation->Release(application);
  return application.IsObject();
}

// Forces DDE and a non-interactive attempt, so no error dialog appears during probing. platform is
// left at code, and the caller restores it when needed.
bool CadLink::MicroStationDdeAnswers(int code, double& version) {
  platform = code;
  settings.useAxAuto = false;
  const bool wasInteractive = interactive;
  interactive = false;
  connectionOpen = false;
  OpenCadConnection();
  interactive = wasInteractive;
  const bool alive = linkAlive;
  if (alive) version = GetCadVersion();
  // Closed either way: a failed link keeps its conversation until closed.
  CloseCadConnection();
  linkAlive = false;
  return alive;
}

// Needs a window of class MstnTop. The order of tries is: an active V8 object, then DDE, where the
// version decides between V7 and V8, then a plain creation of V8 for XM. Each path that returns
// false restores the platform it found on entry.
bool CadLink::ProbeMicroStationV8First(bool otherAllowed) {
  if (!services_.desktop ||
      !FindWindowByClass(*services_.desktop, QLatin1String(kMicroStationWindowClass)))
    return false;
  auto answers = [&](const char* progId) {
    const Variant application = TryActive(QLatin1String(progId));
    if (application.IsObject()) services_.automation->Release(application);
    return application.IsObject();
  };
  Log("Próbuję ole dla Ustn v8");
  if (answers(kMicroStation8ProgId)) {
    platform = kMicroStation8;
    settings.useAxAuto = true;
    return true;
  }
  Log("getobj dla Ustn v8 nie powiodło się");
  Log("Próbuję dde dla ustn");
  // platform is saved here because MicroStationDdeAnswers overwrites it.
  const int previous = platform;
  double version = kVersionNotAvailable;
  if (MicroStationDdeAnswers(kMicroStation8, version)) {
    Log("dde powiodło się, sprawdzam wersję ustn");
    // DDE answered with a pre-V8 version. V7 is tried only when the other version is allowed;
    // otherwise the probe fails and the platform is restored.
    if (version < kFirstMicroStationV8) {
      if (!otherAllowed) {
        platform = previous;
        return false;
      }
      Log("Próbuję ole dla Ustn v7");
      if (answers(kMicroStation7ProgId)) {
        platform = kMicroStation7;
        settings.useAxAuto = true;
        return true;
      }
      Log("getobj dla Ustn v7 nie powiodło się");
      Log("Próbuję jeszcze raz ole z użyciem CreateOleObject dla ustn v7");
      const bool created = CreateMicroStation(QLatin1String(kMicroStation7ProgId));
      if (!created) Log("ole z użyciem CreateOleObject dla ustn v7 nie powiodło się");
      // If creation fails, the link stays on DDE (ole is false). It still counts as chosen,
      // because DDE answered.
      UseMicroStation(kMicroStation7, created, created);
      return true;
    }
    Log("Próbuję jeszcze raz ole z użyciem CreateOleObject dla ustn v8");
    const bool created = CreateMicroStation(QLatin1String(kMicroStation8ProgId));
    if (!created) Log("ole z użyciem CreateOleObject dla ustn v8 nie powiodło się");
    UseMicroStation(kMicroStation8, created, created);
    return true;
  }
  Log("dde dla ustn nie powiodło się");
  Log("Próbuję jeszcze raz ole z użyciem CreateOleObject dla ustn v8 (XM)");
  // A plain creation: MicroStation XM has no DDE to fall back on.
  Variant xm;
  Probe([&] { xm = services_.automation->CreateObject(QLatin1String(kMicroStation8ProgId)); });
  if (xm.IsObject()) {
    services_.automation->Release(xm);
    versionCode = kMicroStationXmVersion;
    UseMicroStation(kMicroStation8, true, true);
    return true;
  }
  Log("ole z użyciem CreateOleObject dla ustn v8 (XM) nie powiodło się");
  platform = previous;
  return false;
}

// Needs the MstnTop window. An active V7 object is taken at once only with otherAllowed, and then
// only when its version is below V8; a V8 version moves on to the V8 probe. Without otherAllowed,
// an active V7 object is released and DDE decides instead.
bool CadLink::ProbeMicroStationV7First(bool otherAllowed) {
  if (!services_.desktop ||
      !FindWindowByClass(*services_.desktop, QLatin1String(kMicroStationWindowClass)))
    return false;
  Log("Próbuję OLE dla Ustn v7");
  const Variant v7 = TryActive(QLatin1String(kMicroStation7ProgId));
  if (!v7.IsObject()) {
    Log("GetObj dla Ustn v7 nie powiodło się");
  } else {
    services_.automation->Release(v7);
    platform = kMicroStation7;
    settings.useAxAuto = true;
    if (otherAllowed) {
      // This version read is for kMicroStation7, so it goes through microStationVersionQuery, not
      // the V8 object model.
      if (GetCadVersion() < kFirstMicroStationV8) return true;
      platform = kMicroStation8;
      // otherAllowed is false here, so the V8 probe cannot hand the choice back to V7.
      return ProbeMicroStationV8First(false);
    }
  }
  Log("Próbuję DDE dla ustn");
  const int previous = platform;
  double version = kVersionNotAvailable;
  if (MicroStationDdeAnswers(kMicroStation7, version)) {
    Log("DDE powiodło się, sprawdzam wersję ustn");
    if (version < kFirstMicroStationV8) {
      Log("Próbuję jeszcze raz OLE z użyciem CreateOleObject dla ustn v7");
      const bool created = CreateMicroStation(QLatin1String(kMicroStation7ProgId));
      if (!created) Log("OLE z użyciem CreateOleObject dla ustn v7 nie powiodło się");
      UseMicroStation(kMicroStation7, created, created);
      return true;
    }
    if (!otherAllowed) {
      platform = previous;
      return false;
    }
    Log("Próbuję OLE dla Ustn v8");
    const Variant v8 = TryActive(QLatin1String(kMicroStation8ProgId));
    if (v8.IsObject()) {
      services_.automation->Release(v8);
      platform = kMicroStation8;
      settings.useAxAuto = true;
      return true;
    }
    Log("GetObj dla Ustn v8 nie powiodło się");
    Log("Próbuję jeszcze raz OLE z użyciem CreateOleObject dla ustn v8");
    const bool created = CreateMicroStation(QLatin1String(kMicroStation8ProgId));
    if (!created) Log("OLE z użyciem CreateOleObject dla ustn v8 nie powiodło się");
    UseMicroStation(kMicroStation8, created, created);
    return true;
  }
  Log("DDE dla ustn nie powiodło się");
  // Without otherAllowed there is no XM creation here, unlike the V8-first probe.
  if (!otherAllowed) {
    platform = previous;
    return false;
  }
  Log("Próbuję jeszcze raz OLE z użyciem CreateOleObject dla ustn v8 (XM)");
  if (CreateMicroStation(QLatin1String(kMicroStation8ProgId))) {
    versionCode = kMicroStationXmVersion;
    UseMicroStation(kMicroStation8, true, true);
    return true;
  }
  Log("OLE z użyciem CreateOleObject dla ustn v8 (XM) nie powiodło się");
  platform = previous;
  return false;
}

// Stores the result in cadVersionNumber as well as returning it. The result is
// kVersionNotAvailable when nothing could be read or parsed. Automation counts only with an open
// connection and an application object.
double CadLink::GetCadVersion() {
  double version = kVersionNotAvailable;
  const bool ole = connectionOpen && app.IsObject() && (settings.useAxAuto || AlwaysOle(platform));
  // Cuts the text to digits characters when digits is above zero, then truncates the number. For
  // example, TurboCAD's full text "21.2" gives 21.
  auto truncated = [&](const char* property, int digits) {
    QString text = GetOr(app, property).ToString();
    if (digits > 0) text = text.left(digits);
    bool isNumber = false;
    const double value = text.trimmed().toDouble(&isNumber);
    return isNumber ? std::trunc(value) : kVersionNotAvailable;
  };
  switch (platform) {
    case kMicroStation7:
    case kMicroStation8: {
      QString text;
      bool read = false;
      if (platform == kMicroStation8 && ole) {
        read = Probe([&] { text = services_.automation->Get(app, "Version").ToString(); });
      } else if (microStationVersionQuery) {
        text = microStationVersionQuery();
        read = true;
      }
      if (read) version = ParseCadVersionText(text);
      break;
    }
    case kAutoCad:
    case kIntelliCad:
      if (ole) version = truncated("Version", kAutoCadVersionDigits);
      break;
    case kTurboCad:
      if (ole) version = truncated("Version", 0);
      break;
    case kDesignCad:
      if (ole) version = truncated("ProgramVersion", 0);
      break;
    default:
      break;
  }
  cadVersionNumber = version;
  return version;
}

// A leftover conversation is reused, and a message is logged. Only when none exists is a client
// made through the injected factory. A missing factory or a failed one gives false.
bool CadLink::OpenDde() {
  if (dde_) {
    Log("dcDDEClientConv powinien być nil a nie jest");
  } else {
    dde_ = services_.makeDdeClient ? services_.makeDdeClient() : nullptr;
    if (!dde_) return false;
  }
  // The LISP-only link replaces the client with one that types into the program's window. The
  // client made above is discarded.
  if (lispOnly) {
    if (!services_.desktop) return false;
    dde_ = std::make_unique<TypedCommandLine>(*services_.desktop, LispOnlyTitles(),
                                              services_.applicationTitle);
    return dde_->Connect(lispOnlyProduct, {});
  }
  if (platform == kMicroStation7 || platform == kMicroStation8)
    return dde_->Connect(QStringLiteral("Ustn"), QStringLiteral("keyin"));
  // Only AutoCAD and AutoCAD R14 remain here; every other platform has no DDE.
  if (platform != kAutoCadR14 && platform != kAutoCad) return false;
  const QStringList services = AutoCadDdeServices();
  // A remembered 1-based service index is reused as it is. An index past the list gives false
  // without trying the other services.
  if (ddeServiceIndex > 0)
    return ddeServiceIndex <= services.size() &&
           dde_->Connect(services[ddeServiceIndex - 1], QStringLiteral("SYSTEM"));
  // The first service that connects is kept. For example, position 1 gives the LT version code,
  // and position 10 or later clears the cancel prefix.
  for (int i = 0; i < services.size(); ++i) {
    if (!dde_->Connect(services[i], QStringLiteral("SYSTEM"))) continue;
    ddeServiceIndex = i + 1;
    if (ddeServiceIndex == kLtServicePosition) versionCode = kAutoCadLtVersion;
    if (ddeServiceIndex >= kNoCancelPrefixPosition) cancelPrefix.clear();
    return true;
  }
  return false;
}

// The objects are released from utility up to app, then emptied. linkAlive is left as it is, and
// callers that need it cleared do so themselves.
void CadLink::CloseCadConnection() {
  Log("Zakończono połączenie z CAD");
  connectionOpen = false;
  Automation* automation = services_.automation;
  for (Variant* object : {&utility, &space, &view, &doc, &app}) {
    if (automation && object->IsObject()) automation->Release(*object);
    *object = Variant();
  }
  if (dde_) {
    dde_->Disconnect();
    dde_.reset();
  }
}

// Returns the result of OpenCadConnection, so it is true after any attempt. linkAlive tells
// whether the attempt worked.
bool CadLink::ReopenCadConnection() {
  CloseCadConnection();
  return OpenCadConnection();
}

// Reads the application again and reports what happened to the objects held before. With the
// automation off, or no application, the old objects are kept.
int CadLink::AttachAutomationObjects() {
  if (!settings.useAxAuto && !AlwaysOle(platform)) return kAttachOleOff;
  const Variant application = GetCadApplication();
  if (!application.IsObject()) {
    if (interactive) ShowRunErrorDialog();
    return kAttachNoApplication;
  }
  Automation& a = *services_.automation;
  // Whether the objects held so far still answer.
  auto probe = [&](const char* documentProperty) {
    return Probe([&] { a.Get(app, documentProperty); }) ? kAttachStillValid : kAttachReplaced;
  };
  int r = kAttachStillValid;
  switch (platform) {
    case kAutoCadR14:
    case kAutoCad:
    case kIntelliCad: {
      r = probe("ActiveDocument");
      // If the old document no longer gives its Utility, the link counts as attached to another
      // drawing.
      if (!Probe([&] { a.Get(doc, "Utility"); })) r = kAttachOtherDrawing;
      app = application;
      if (!Probe([&] {
            doc = a.Get(app, "ActiveDocument");
            utility = a.Get(doc, "Utility");
            space = a.Get(doc, "ModelSpace");
          }))
        return kAttachDocumentFailed;
      const QString name = GetOr(doc, "FullName").ToString();
      // A drawing name different from the last one, including the first name after start, counts
      // as another drawing.
      if (name != lastDrawingName) {
        lastDrawingName = name;
        r = kAttachOtherDrawing;
        // Another drawing has none of the LISP routines sent to the last one
        // (a reconnection to the same drawing keeps them).
        picking_->ForgetLispRoutines();
      }
      return r;
    }
    case kMicroStation8:
      r = probe("ActiveDesignFile");
      app = application;
      return Probe([&] { doc = a.Get(app, "ActiveDesignFile"); }) ? r : kAttachDocumentFailed;
    case kMicroStation7:
    case kCorelDraw:
    case kFreeCad:
      r = probe("ActiveDocument");
      app = application;
      return Probe([&] { doc = a.Get(app, "ActiveDocument"); }) ? r : kAttachDocumentFailed;
    case kTurboCad:
      r = probe("ActiveDrawing");
      app = application;
      return Probe([&] {
               doc = a.Get(app, "ActiveDrawing");
               view = a.Get(doc, "ActiveView");
             })
                 ? r
                 : kAttachDocumentFailed;
    case kDesignCad:
      r = probe("ActiveDocument");
      app = application;
      return Probe([&] {
               doc = a.Get(app, "ActiveDocument");
               space = a.Get(doc, "Entities");
             })
                 ? r
                 : kAttachDocumentFailed;
    default:
      app = application;
      return r;
  }
}

// The link server's application is returned for every platform. Otherwise each platform has its
// own program IDs to try, and the result is empty when none answers.
Variant CadLink::GetCadApplication(const QString& progId) {
  if (connectedThroughServer) return serverApplication;
  Variant result;
  switch (platform) {
    case kMicroStation7:
    case kMicroStation8: {
      const bool v8 = platform == kMicroStation8;
      const QString id = !progId.isEmpty() ? progId
                         : v8              ? QStringLiteral("MicroStationDGN.Application")
                                           : QStringLiteral("MicroStation.Application");
      result = TryActive(id);
      // Creation is tried only in getComObjMode 1, and only while a MicroStation window exists.
      if (!result.IsObject() && settings.getComObjMode == 1 && services_.desktop &&
          FindWindowByClass(*services_.desktop, QStringLiteral("MstnTop")))
        result = TryCreate(id);
      if (result.IsObject()) {
        // Without an open design file MicroStation counts as no application.
        const bool hasFile =
            v8 ? GetOr(result, "HasActiveDesignFile").ToBool()
               : !GetOr(GetOr(result, "MbeDgnInfo"), "dgnFileName").ToString().isEmpty();
        if (!hasFile) result = Variant();
      }
      break;
    }
    case kAutoCad: {
      // An explicit progId replaces the whole candidate list. The first candidate that answers
      // wins and may set cadName.
      std::vector<ProgIdCandidate> candidates = AutoCadProgIds();
      if (!progId.isEmpty()) candidates = {{progId, {}, 0}};
      for (const ProgIdCandidate& candidate : candidates) {
        result = TryActive(candidate.progId);
        if (!result.IsObject()) continue;
        if (!candidate.cadName.isEmpty()) cadName = candidate.cadName;
        break;
      }
      if (result.IsObject()) {
        const QString name = GetOr(result, "Name").ToString().toLower();
        if (name.contains(u"bricscad")) cadName = QStringLiteral("Bricscad");
        if (name.contains(u"autocad lt")) versionCode = kAutoCadLtVersion;
        // "zwcad+" is checked first because "zwcad" is part of it.
        if (name.contains(u"zwcad+"))
          cadName = QStringLiteral("ZwCAD+");
        else if (name.contains(u"zwcad"))
          cadName = QStringLiteral("ZwCAD");
      }
      break;
    }
    case kIntelliCad: {
      const QString first = progId.isEmpty() ? settings.icadClassString : progId;
      result = TryActive(first);
      // The settings' class string is tried first, then ICAD.Application, then the fallback list.
      // A fallback may change both cadName and platform.
      if (!result.IsObject() && first != u"ICAD.Application")
        result = TryActive(QStringLiteral("ICAD.Application"));
      for (const ProgIdCandidate& candidate : IntelliCadFallbackProgIds()) {
        if (result.IsObject()) break;
        result = TryActive(candidate.progId);
        if (!result.IsObject()) continue;
        if (!candidate.cadName.isEmpty()) cadName = candidate.cadName;
        if (candidate.switchPlatform != 0) platform = candidate.switchPlatform;
      }
      break;
    }
    case kTurboCad:
      result = TryActive(progId.isEmpty() ? QStringLiteral("TurboCAD.Application") : progId);
      break;
    case kFreeCad:
      result = FreeCadApplication(*this);
      break;
    case kDesignCad:
      result = TryActive(!progId.isEmpty() ? progId
                         : versionCode == kDesignCadExpressVersion
                             ? QStringLiteral("DesignCADExpress.Application")
                             : QStringLiteral("DesignCAD.Application"));
      break;
    case kCorelDraw: {
      // Two passes over the top-level window titles, the second with plainOnly set. The first
      // title that yields an ID is used; that ID is attached to, or created when attaching fails.
      // An explicit progId is used in both passes.
      for (bool plainOnly : {false, true}) {
        QString id = progId;
        if (id.isEmpty() && services_.desktop)
          for (const DesktopWindow& window : services_.desktop->TopLevelWindows()) {
            id = CorelProgIdForTitle(window.title, plainOnly);
            if (!id.isEmpty()) break;
          }
        if (id.isEmpty()) continue;
        result = TryActive(id);
        if (!result.IsObject()) result = TryCreate(id);
        if (result.IsObject()) break;
      }
      break;
    }
    default:
      // Other platforms have no default program ID and answer only to an explicit one.
      if (!progId.isEmpty()) result = TryActive(progId);
  }
  return result;
}

// The lambda is the detection dialog's tick. Each tick moves one step, and probing runs
// non-interactive. When the ticks end without a platform, FreeCAD, the link server, a LISP-only
// program and the AutoCAD DDE registration are tried, in that order. Returns whether a platform
// was found.
bool CadLink::DetectCadPlatform() {
  const bool wasInteractive = interactive;
  int step = kFirstProbeStep;
  bool found = false;
  const bool completed = services_.linkDialogs->RunDetection([&] {
    DetectionTick tick;
    tick.label = QString::fromStdString(TranslateMessage("KadrixdetectFrmMsg1"));
    interactive = false;
    if (step >= 1 && step <= kLastProbeStep) {
      platform = settings.preferred[static_cast<size_t>(step - 1)];
      if (IsPlatformSupported(platform)) {
        tick.label = QString::fromStdString(TranslateMessage("KadrixdetectFrmMsg2")) + " " +
                     PlatformDisplayName(platform) + " ...";
        // connectionOpen is cleared so that InitCadLink opens the candidate afresh. A live link is
        // closed at once, leaving platform set.
        connectionOpen = false;
        InitCadLink();
        if (linkAlive) {
          CloseCadConnection();
          found = true;
          tick.finished = true;
        }
      }
    }
    // For example, step 1 gives lround(10 * 99 / 17) = 58.
    tick.progress = static_cast<int>(std::lround((step - kFirstProbeStep) * double{kProgressMax} /
                                                 kProgressSteps));
    // Step 8 without a find ends the run with no platform.
    if (!found && step >= kLastProbeStep) {
      platform = kNoPlatform;
      tick.finished = true;
    }
    ++step;
    return tick;
  });
  if (!completed) {
    // Interrupted: the user chooses.
    platform = kNoPlatform;
    interactive = wasInteractive;
    ShowPlatformSelectDialog();
  }
  // FreeCAD has no place in the eight preferred codes: it is asked after them.
  if (completed && platform == kNoPlatform && IsPlatformSupported(kFreeCad)) {
    platform = kFreeCad;
    connectionOpen = false;
    InitCadLink();
    if (linkAlive) CloseCadConnection();
    else platform = kNoPlatform;
  }
  // This also runs after an interrupted detection whose dialog was cancelled.
  if (platform == kNoPlatform) RegisterThroughServer();
  // No socket answered and no link server took a program: an AutoLISP
  // program of Linux by its window.
  if (completed && platform == kNoPlatform) FindLispOnlyProgram(*this);
  // An AutoCAD that answered only on DDE, with auto mode on, is handed to the link server.
  if (platform == kAutoCad && !lispOnly && !settings.useAxAuto && settings.useAutoSettings)
    RegisterAutoCadOnDde();
  interactive = wasInteractive;
  return platform != kNoPlatform;
}

// An injected wait replaces the local event loop. Without one, events keep being processed for ms
// milliseconds.
void CadLink::Wait(int ms) {
  if (services_.wait) {
    services_.wait(ms);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Returns -1 when the link server is not running or its count cannot be read. Callers take a
// negative count to mean there is no server.
int CadLink::ServerCount() {
  int count = -1;
  Probe([&] {
    Automation& a = *services_.automation;
    const Variant server = a.GetActiveObject(QLatin1String(kLinkServerProgId));
    count = static_cast<int>(a.Get(server, QLatin1String(kServerCount)).ToInteger(-1));
  });
  return count;
}

// Every read comes before any field is set, so a failed read changes nothing. The version is
// rounded; for example, 122.0 gives 122.
bool CadLink::TakeServerItem(int index) {
  return Probe([&] {
    Automation& a = *services_.automation;
    const Variant server = a.GetActiveObject(QLatin1String(kLinkServerProgId));
    const VariantList at{index};
    const int code = static_cast<int>(a.Get(server, QLatin1String(kServerItemType), at).ToInteger());
    const double version = a.Get(server, QLatin1String(kServerItemVersion), at).ToDouble();
    const Variant application = a.Get(server, QLatin1String(kServerItemApplication), at);
    platform = code;
    versionCode = static_cast<int>(std::lround(version));
    serverApplication = application;
    connectedThroughServer = true;
  });
}

void CadLink::RegisterAutoCadOnDde() {
  // AutoCAD answered on DDE only: its own LISP hands the application object
  // to the link server, and OLE is used from then on.
  const int before = ServerCount();
  // No running link server means there is no registration.
  if (before < 0) return;
  const bool opened = OpenCadConnection();
  // The LISP line is sent over whatever live conversation exists, but the connection is closed
  // only when this call opened it.
  if (dde_ && linkAlive) dde_->Execute(RegistrationLisp(kAutoCad) + "\r", false);
  if (opened) CloseCadConnection();
  Wait(kDdeRegistrationWaitMs);
  const int after = ServerCount();
  // Only a grown count means a new registration, and the newest item sits at the 0-based index
  // after - 1.
  if (after <= before || !TakeServerItem(after - 1)) return;
  settings.useAxAuto = true;
  InitCadLink();
  if (connectionOpen && doc.IsObject())
    Probe([&] { services_.automation->Call(doc, "SendCommand", {QStringLiteral("_CMDACTIVE\r")}); });
  if (connectionOpen) CloseCadConnection();
}

// Looks for a CAD window by title prefix, AutoCAD-like programs first and then the IntelliCAD
// family, and picks the registration text for it. The text is written to a temporary .lsp file,
// and its load command is typed into the window. After the wait, the file is removed and any newly
// counted server item is taken.
void CadLink::RegisterThroughServer() {
  if (!services_.desktop) return;
  Desktop& desktop = *services_.desktop;
  std::optional<DesktopWindow> window;
  QString text;
  bool progeCad = false;
  auto loader = [](const char* fileName) { return QString::fromStdString(FindKadrixFile(fileName)); };
  if (IsPlatformSupported(kAutoCad))
    for (const char* prefix : {"AutoCAD ", "Bricscad ", "Varnolt "})
      if ((window = FindTitle(QLatin1String(prefix), true))) {
        text = RegistrationLisp(kAutoCad);
        break;
      }
  if (!window && IsPlatformSupported(kIntelliCad)) {
    for (const char* prefix : {"progeCAD 2010", "progeCAD 2011", "progeCAD 2012", "progeCAD 2013"})
      if ((window = FindTitle(QLatin1String(prefix), true))) break;
    if (window) {
      progeCad = true;
      const QString path = loader(kProgeCadLoaderFile);
      // If the loader file is not found, the text stays empty and nothing is registered.
      if (!path.isEmpty()) text = ProgeCadLoaderText(path);
    } else if ((window = FindWindowByClass(desktop, QStringLiteral("ZwCADApplicationWindow")))) {
      const QString path = loader(kZwCadLoaderFile);
      if (!path.isEmpty()) text = ZwCadLoaderText(path);
    } else if ((window = FindWindowByClass(desktop, QStringLiteral("IntelliCADApplicationWindow"))) ||
               (window = FindWindowByClass(desktop, QStringLiteral("ICADApplicationWindow")))) {
      text = RegistrationLisp(kIntelliCad);
    }
  }
  if (!window || text.isEmpty()) return;
  const int before = ServerCount();
  if (before < 0) return;  // no link server runs
  // The file name is based on the exchange file name; an empty base means there is nowhere to
  // write.
  const std::string base = MakeExchangeFileName();
  if (base.empty()) return;
  const QString lsp = QString::fromStdString(base) + ".lsp";
  QFile file(lsp);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(text.toUtf8());
  file.close();
  desktop.TypeText(window->id, RegistrationLoadCommand(lsp, progeCad));
  // progeCAD gets an extra Enter after the load command and an Escape once the wait is over.
  if (progeCad) desktop.TypeText(window->id, QStringLiteral("\r"));
  Wait(kRegistrationWaitMs);
  if (progeCad) desktop.TypeText(window->id, QStringLiteral("\x1b"));
  QFile::remove(lsp);
  const int after = ServerCount();
  if (after > before && TakeServerItem(after - 1)) {
    InitCadLink();
    if (connectionOpen) CloseCadConnection();
  }
}

// Supported preferred codes come first, in their order. Then come the remaining supported codes
// that are not yet listed.
bool CadLink::ShowPlatformSelectDialog() {
  std::vector<int> codes;
  for (int code : settings.preferred)
    if (IsPlatformSupported(code)) codes.push_back(code);
  for (int code : kSupportedPlatforms)  // those without a preferred place, last
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  const int chosen = services_.linkDialogs->SelectPlatform(codes);
  if (chosen == kNoPlatform) return false;
  platform = chosen;
  cadName = PlatformShortName(chosen);
  // The settings are reloaded for the chosen platform before use.
  LoadSettings();
  return true;
}

// Choosing Settings opens the settings dialog, which is told whether no platform is chosen yet.
void CadLink::ShowRunErrorDialog() {
  const bool noPlatform = platform == kNoPlatform;
  if (services_.linkDialogs->ShowRunError(RunErrorText(cadName, services_.applicationTitle)) ==
      RunErrorChoice::Settings)
    services_.linkDialogs->ShowSettings(noPlatform);
}

// Returns false without a desktop service or when no window is found. A caption is read only
// through a connection opened here, and that connection is closed again only when this call opened
// it.
bool CadLink::ActivateCadWindow() {
  if (!services_.desktop) return false;
  Desktop& desktop = *services_.desktop;
  std::optional<DesktopWindow> window;
  auto byClass = [&](const char* name) { return FindWindowByClass(desktop, QLatin1String(name)); };
  auto caption = [&] {
    const bool opened = OpenCadConnection();
    const QString title = connectionOpen ? GetOr(app, "Caption").ToString() : QString();
    if (opened) CloseCadConnection();
    return title;
  };
  switch (platform) {
    case kMicroStation7:
      window = byClass("MstnTop");
      break;
    case kMicroStation8: {
      const QString title = caption();
      window = title.isEmpty() ? byClass("MstnTop") : FindTitle(title, true);
      break;
    }
    case kAutoCad: {
      if (lispOnly) {
        window = FindTitle(lispOnlyProduct, true);
        break;
      }
      const bool opened = OpenCadConnection();
      // Window handles come only from automation or the link server: first Hwnd, then Hwnd32,
      // taking the first value above zero as the window ID. The caption and then the title
      // "AutoCAD" are the fallbacks.
      if (connectionOpen && (settings.useAxAuto || connectedThroughServer)) {
        for (const char* handle : {"Hwnd", "Hwnd32"}) {
          const qint64 id = GetOr(app, handle).ToInteger();
          if (id > 0) {
            window = DesktopWindow{static_cast<WindowId>(id), {}, {}, true};
            break;
          }
        }
        if (!window) window = FindTitle(GetOr(app, "Caption").ToString(), true);
      }
      if (opened) CloseCadConnection();
      if (!window) window = FindTitle(QStringLiteral("AutoCAD"), true);
      break;
    }
    case kIntelliCad: {
      const QString title = caption();
      if (!title.isEmpty()) {
        window = FindTitle(title, true);
      } else if (cadName == u"ZwCAD") {
        window = byClass("ZwCADApplicationWindow");
      } else {
        window = byClass("IntelliCADApplicationWindow");
        if (!window) window = byClass("ICADApplicationWindow");
      }
      break;
    }
    case kTurboCad:
      window = FindTitle(QStringLiteral("TurboCAD"), false);
      break;
    case kDesignCad:
      // The two DesignCAD products have different window classes, chosen by the version code.
      window = byClass(versionCode == kDesignCadExpressVersion ? "DesignCADExpress16"
                                                               : "DesignCAD3DMAX16");
      break;
    case kCorelDraw:
      window = FindTitle(QStringLiteral("Corel"), false);
      break;
    case kFreeCad:
      window = FindTitle(QStringLiteral("FreeCAD"), true);
      break;
    default:
      break;
  }
  return window && desktop.Activate(window->id);
}

// A platform argument initializes that platform and closes the connection again, then applies the
// DDE and VBA switches. A server argument takes that item from the link server and initializes
// through it.
void CadLink::ApplyCadCommandLine(const QStringList& parameters) {
  const CadCommandLine line = ParseCadCommandLine(parameters);
  if (line.action == CadCommandLine::Action::Platform) {
    platform = line.platform;
    InitCadLink();
    if (connectionOpen) CloseCadConnection();
    // These hold until the settings are next loaded.
    if (line.useDde) settings.useAxAuto = false;
    if (line.noPreferVba) settings.preferVbaMacro = false;
    if (line.noUseVba) settings.useVbaMacro = false;
  } else if (line.action == CadCommandLine::Action::Server) {
    if (TakeServerItem(line.serverIndex)) {
      InitCadLink();
      if (connectionOpen) CloseCadConnection();
    }
  }
}

// Also drops the link server's application object.
void CadLink::ShutdownCadLink() {
  if (connectionOpen) CloseCadConnection();
  serverApplication = Variant();
}

}  // namespace velmora::cadlink
