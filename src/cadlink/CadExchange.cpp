/*
 * Carries out the link's exchanges with a connected CAD program: commands and key-ins, LISP, BASIC
 * and VBA macros, opening drawings, element handles and system variables. Public entries ensure
 * the link, check the platform, and close the connection afterwards only if they opened it. Each
 * action picks the automation route (Ole()) or DDE. Several actions pass files through the
 * exchange folder that the CAD side writes back; these are awaited and then removed. State shared
 * with CadLink includes the platform and version codes, the cancel prefix, the VBA settings and
 * the chosen vbaProjectPath.
 */
#include "cadlink/CadExchange.h"

#include <QFile>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/CommandTexts.h"
#include "cadlink/IntelliCadProducts.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/LispOnlyLink.h"
#include "cadlink/MacroTexts.h"
#include "cadlink/Platforms.h"
#include "cadlink/SupportFiles.h"
#include "common/AnswerFile.h"
#include "common/ExchangeFolder.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/TempFiles.h"
#include "common/UserDialogs.h"
#include "common/WaitForFile.h"
#include "platform/RunProgram.h"

namespace velmora::cadlink {
namespace {

// CMDACTIVE bits of a command, a transparent command and a script.
constexpr qint64 kCommandBit = 1;
// A state reads as busy when any of these bits is set. For example, 8 alone is busy, while a value
// with none of them reads as idle.
constexpr qint64 kBusyBits = 1 | 2 | 8;
// When the program is busy before a command is sent, it is read once more after this pause.
constexpr int kCommandActiveRetryMs = 500;
// Poll interval of the wait loop; it is also the step added to the waited and unreadable counters.
constexpr int kCommandActivePollMs = 700;
// IntelliCAD needs this long before its CMDACTIVE shows the command.
constexpr int kIcadCommandStartMs = 600;
// Pause before the second attempt to delete macro files that are still held.
constexpr int kLockedMacroRetryMs = 1000;
// Extra pause after a LISP file load sent without automation.
constexpr int kDdeLispLoadMs = 500;
// Pause before the longer wait when the VBA check file is not there at once.
constexpr int kVbaCheckPauseMs = 500;
// Pause before and after the kGstarCad2012 macro run.
constexpr int kGstarVbaPauseMs = 100;
// AutoCAD 2015 and later need no cancel prefix.
constexpr double kFirstAutoCadWithoutPrefix = 20;
// MicroStation CONNECT (10) and later have no BASIC macros.
constexpr double kFirstMicroStationWithoutBasic = 10;
// AutoCAD 2010 (18): VBA is a separate download from here on.
constexpr double kLastAutoCadWithVba = 17.9;
// A double value sent through a command line is rounded to this many decimals.
constexpr int kSetVariableDecimals = 5;
// An end file that exists may still be being written: this long for its text.
constexpr int kSettleMs = 1000;
// Content is checked at 0, 20, ... 1000 ms, at most 51 checks, before giving up.
constexpr int kSettlePollMs = 20;

// BASIC macro files: the macro, its compiled form, and a marker written when a wait was given up,
// which the next run finds and deletes.
constexpr char kMacroFile[] = "zmustnc.bas";
constexpr char kCompiledMacroFile[] = "zmustnc.ba";
constexpr char kAbandonedMacroFile[] = "zmustnc.bab";
// The queue sentinel macro, its compiled form, and the marker the sentinel is built to write.
constexpr char kQueueMacroFile[] = "wait.bas";
constexpr char kCompiledQueueMacroFile[] = "wait.ba";
constexpr char kQueueMarkerFile[] = "wait.bas.tmp";
// VBA exchange files: check, request, reply and end. The end file's first line is "_" on success.
constexpr char kVbaCheckFile[] = "Kadrix_chk.tmp";
constexpr char kVbaRequestFile[] = "Kadrix_in.tmp";
constexpr char kVbaReplyFile[] = "Kadrix_out.tmp";
constexpr char kVbaEndFile[] = "Kadrix_end.tmp";
constexpr char kVbaSuccess[] = "_";
// A macro name's "ThisDrawing." is replaced by "ThisDocument." for "ZwCAD", and dropped for
// kIntelliCad and the kGstarCad versions.
constexpr char kThisDrawing[] = "ThisDrawing.";
constexpr char kThisDocument[] = "ThisDocument.";
constexpr char kVbaModulePage[] = "support/autocad2010vba";
// The abort-window program of the link (CancelActiveCommand of Windows).
constexpr char kCancelWindowProgram[] = "velmora-cancel-window";

// Converts between QString paths and local file names using QFile's file-name encoding.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Filesystem errors are swallowed. A path that can't be checked counts as missing, and a failed
// remove shows only in a later Exists check.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

void Remove(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// Truncates any old file and writes each line as UTF-8 followed by a bare newline. Returns true
// only when writing and closing both succeeded.
bool WriteLines(const std::string& path, const QStringList& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const QString& line : lines) out << line.toStdString() << '\n';
  out.close();
  return static_cast<bool>(out);
}

// Waits for the file to have content, polling every kSettlePollMs for up to kSettleMs. Gives up
// early if the file disappears.
bool AwaitContent(const std::string& path) {
  for (int waited = 0;; waited += kSettlePollMs) {
    if (CheckAwaitedFile(path, WaitFileMode::HasContent) != kWaitGivenUp) return true;
    if (waited >= kSettleMs || !Exists(path)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettlePollMs));
  }
}

// These three platforms share the AutoCAD routes for commands, LISP, VBA and drawings.
bool IsAutoCadFamily(int platform) {
  return platform == kAutoCadR14 || platform == kAutoCad || platform == kIntelliCad;
}

bool IsMicroStation(int platform) {
  return platform == kMicroStation7 || platform == kMicroStation8;
}

// Translates a message by key and fills its %s with the CAD product name.
QString Translated(const char* key, const char* text, const QString& cadName) {
  return FillPercentS(QString::fromStdString(TranslateMessage(key, text)), {cadName});
}

// Finds a support file and converts its location to a QString path.
QString ProjectPath(const char* fileName) {
  return FromLocal(FindKadrixFile(fileName));
}

}  // namespace

// Lets the link ask for the MicroStation version through a BASIC query macro. The lambda holds
// this, so the exchange must outlive any use of that query.
CadExchange::CadExchange(CadLink& link) : link_(link) {
  link_.microStationVersionQuery = [this] { return MicroStationVersionText(); };
}

Automation& CadExchange::Auto() const { return *link_.Services().automation; }

// Automation is used when connected through the link server, when useAxAuto is set, and always for
// kIntelliCad, kTurboCad, kDesignCad and kCorelDraw. Every other case goes over DDE.
bool CadExchange::Ole() const {
  const int code = link_.platform;
  return link_.connectedThroughServer || link_.settings.useAxAuto || code == kIntelliCad ||
         code == kTurboCad || code == kDesignCad || code == kCorelDraw;
}

// ---- Commands and key-ins --------------------------------------------------

int CadExchange::SendCadCommand(const QString& text, bool wait) {
  // Only MicroStation and the AutoCAD family take commands, and kAutoCadR14 only over DDE. An
  // empty text counts as done without opening a connection.
  link_.EnsureCadLink();
  const int code = link_.platform;
  if (!IsMicroStation(code) && !IsAutoCadFamily(code)) return kNotPossible;
  if (code == kAutoCadR14 && Ole()) return kNotPossible;
  if (text.isEmpty()) return kDone;
  const bool opened = link_.OpenCadConnection();
  int result = kFailed;
  // Key-ins of kMaxKeyinLength characters or more are split, with the rest moved into an exchange
  // file.
  if (IsMicroStation(code))
    result = text.size() < kMaxKeyinLength ? SendKeyin(text, wait) : SendLongKeyin(text, wait);
  else
    result = SendAutoCadCommand(text, wait);
  if (opened) link_.CloseCadConnection();
  return result;
}

int CadExchange::SendKeyin(const QString& text, bool wait) {
  // Over DDE the connection is reopened first and Execute's answer decides. Over automation,
  // kMicroStation8 uses its CadInputQueue (SendKeyIn when waiting, SendCommand otherwise), and
  // older versions use MbeSendCommand.
  if (!Ole()) {
    link_.ReopenCadConnection();
    return link_.Dde() && link_.Dde()->Execute(text, wait) ? kDone : kFailed;
  }
  if (!link_.app.IsObject()) return kFailed;
  try {
    Automation& a = Auto();
    if (link_.platform == kMicroStation8) {
      const Variant queue = a.Get(link_.app, "CadInputQueue");
      if (wait)
        a.Call(queue, "SendKeyIn", {text});
      else
        a.Call(queue, "SendCommand", {text, false});
    } else {
      a.Call(link_.app, "MbeSendCommand", {text});
    }
    return kDone;
  } catch (const std::exception&) {
    return kFailed;
  }
}

int CadExchange::SendLongKeyin(const QString& text, bool wait) {
  // The exchange file name is made first because its length limits where the key-in can be split.
  const QString tail = FromLocal(MakeExchangeFileName());
  if (tail.isEmpty()) return kFailed;
  const std::optional<KeyinSplit> split = SplitLongKeyin(text, static_cast<int>(tail.size()));
  if (!split) {
    // Cut anywhere else, the key-in would run half a command.
    link_.Log("Polecenie dla " + link_.cadName + " zbyt długie i bez \";\": nie wysłano");
    return kFailed;
  }
  const std::string tailFile = Local(tail);
  if (!WriteLines(tailFile, {split->tail})) {
    Remove(tailFile);
    return kFailed;
  }
  const int result = SendKeyin(KeyinWithTail(split->head, tail), wait);
  // Without wait the CAD program may still read the tail file, so it is registered as a temp file
  // instead of deleted.
  if (wait)
    Remove(tailFile);
  else
    RegisterTempFile(tailFile, TempFileKind::New);
  return result;
}

// Reads the document's CMDACTIVE as an integer. Gives nullopt when the automation call throws.
std::optional<qint64> CadExchange::ReadCommandActive() {
  try {
    return Auto().Call(link_.doc, "GetVariable", {QStringLiteral("CMDACTIVE")}).ToInteger();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool CadExchange::SendThroughAutomation(const QString& text) {
  Automation& a = Auto();
  // Older IntelliCAD engines try the application's RunCommand first. On failure, and for every
  // other case, the document's SendCommand is used.
  if (link_.platform == kIntelliCad && !link_.modernIcadEngine) {
    try {
      a.Call(link_.app, "RunCommand", {text});
      return true;
    } catch (const std::exception&) {
    }
  }
  try {
    a.Call(link_.doc, "SendCommand", {text});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int CadExchange::SendAutoCadCommand(const QString& original, bool wait) {
  // kNanoCad gets its own form of the command, built with the cancel prefix.
  const QString text = link_.versionCode == kNanoCad
                           ? NanoCadCommand(link_.cancelPrefix, original)
                           : original;
  if (!Ole()) {
    link_.ReopenCadConnection();
    return link_.Dde() && link_.Dde()->Execute(text, wait) ? kDone : kFailed;
  }
  if (!link_.doc.IsObject()) return kFailed;
  // readOnce records whether CMDACTIVE was readable at any point in this call. This decides
  // whether an unreadable value in the wait loop means done or still pending.
  bool readOnce = false;
  auto read = [&]() {
    const std::optional<qint64> value = ReadCommandActive();
    readOnce = readOnce || value.has_value();
    return value;
  };
  qint64 active = 0;
  // Before sending, a busy program gets one pause and a second read. Without wait, active stays 0,
  // so no cancel is sent.
  if (wait) {
    std::optional<qint64> value = read();
    if (value && (*value & kBusyBits) != 0) {
      link_.Wait(kCommandActiveRetryMs);
      value = read();
    }
    active = value.value_or(0);
  }
  // Only a running command (bit 1) is cancelled first, and only when a cancel prefix exists. A
  // transparent command or script alone is not cancelled, and a failed cancel is ignored.
  if ((active & kCommandBit) != 0 && !link_.cancelPrefix.isEmpty())
    SendThroughAutomation(link_.cancelPrefix);
  if (!SendThroughAutomation(text)) return kFailed;
  if (!wait) return kDone;
  // kIntelliCad needs this much time before CMDACTIVE shows the new command; without it, the first
  // read could find the program idle.
  if (link_.platform == kIntelliCad) link_.Wait(kIcadCommandStartMs);
  int waited = 0;
  int unreadable = 0;
  // Polls until no busy bit is set, until reads have failed for times.unreadableStateMs, or until
  // times.commandActiveMs has passed. For example, with a 2100 ms limit the reads come at 0, 700,
  // 1400 and 2100 ms, and then the loop stops.
  for (;;) {
    const std::optional<qint64> value = read();
    if (value) {
      if ((*value & kBusyBits) == 0) break;
      // A readable busy state starts the unreadable count over.
      unreadable = 0;
    } else if (!readOnce || unreadable >= times.unreadableStateMs) {
      break;  // never readable: finished; unreadable too long: the program went away
    } else {
      unreadable += kCommandActivePollMs;
    }
    if (waited >= times.commandActiveMs) {
      link_.Log("Polecenie w " + link_.cadName + " wciąż trwa: przestaję czekać");
      break;
    }
    link_.Wait(kCommandActivePollMs);
    waited += kCommandActivePollMs;
  }
  // Reaching the limit is logged, but the call still reports done because the command was sent.
  return kDone;
}

// ---- LISP -------------------------------------------------------------------

int CadExchange::RunLisp(const QString& expression) {
  link_.EnsureCadLink();
  const int code = link_.platform;
  // AutoCAD R14 takes LISP too: the pick routines run there over DDE.
  if (code != kAutoCad && code != kIntelliCad && code != kAutoCadR14) return kNotPossible;
  const bool opened = link_.OpenCadConnection();
  int result = kFailed;
  const bool ole = Ole();
  bool done = false;
  // Old IntelliCAD engines evaluate the expression directly; if that throws, the file route below
  // is used.
  if (ole && code == kIntelliCad && !link_.modernIcadEngine && link_.doc.IsObject()) {
    try {
      Auto().Call(link_.doc, "EvaluateLispExpression", {expression});
      result = kDone;
      done = true;
    } catch (const std::exception&) {
    }
  }
  // Over DDE a short expression is typed on the command line without waiting.
  if (!done && !ole && expression.size() < kMaxTypedLispLength) {
    result = SendCadCommand(TypedLispCommand(link_.cancelPrefix, expression, link_.versionCode),
                            false);
    done = true;
  }
  // Otherwise the expression goes into a new .lsp exchange file, which a waited command loads.
  if (!done) {
    const std::string base = MakeExchangeFileName();
    const std::string file = base.empty() ? base : base + ".lsp";
    if (!file.empty() && WriteLines(file, {expression})) {
      // The CAD program loads LISP only from trusted folders.
      std::optional<Variant> trusted;
      // The exchange folder is appended to TRUSTEDPATHS for the load, and the old value is
      // restored afterwards. If reading or setting fails, trusted stays empty and nothing is
      // restored.
      if (!link_.modernIcadEngine && link_.doc.IsObject()) {
        try {
          const QString folder = FromLocal(ExchangeFolder());
          const Variant old = Auto().Call(link_.doc, "GetVariable", {QStringLiteral("TRUSTEDPATHS")});
          Auto().Call(link_.doc, "SetVariable",
                      {QStringLiteral("TRUSTEDPATHS"), old.ToString() + ";" + folder + ";"});
          trusted = old;
        } catch (const std::exception&) {
        }
      }
      result = SendCadCommand(LispLoadCommand(link_.cancelPrefix, FromLocal(file), link_.versionCode),
                              true);
      if (trusted) {
        try {
          Auto().Call(link_.doc, "SetVariable", {QStringLiteral("TRUSTEDPATHS"), *trusted});
        } catch (const std::exception&) {
        }
      }
      if (!ole) link_.Wait(kDdeLispLoadMs);
    }
    Remove(file);
  }
  if (opened) link_.CloseCadConnection();
  return result;
}

// ---- MicroStation BASIC macros ---------------------------------------------

int CadExchange::SendMacroKeyin(const QString& path, bool wait) {
  // Paths too long for a key-in are refused. Over DDE the key-in is never waited for, whatever
  // wait says.
  if (!FitsKeyin(path)) return kFailed;
  if (Ole()) return SendCadCommand(MacroKeyin(path), wait);
  if (!link_.Dde()) return kFailed;
  return link_.Dde()->Execute(MacroKeyin(path), false) ? kDone : kFailed;
}

int CadExchange::RunBasicMacro(const QStringList& lines, bool wait) {
  link_.EnsureCadLink();
  if (!IsMicroStation(link_.platform)) return kNotPossible;
  // From version 10 on there are no BASIC macros, so the call fails here.
  if (link_.cadVersionNumber >= kFirstMicroStationWithoutBasic) return kFailed;
  const std::string folder = ExchangeFolder();
  if (folder.empty()) return kFailed;
  const std::string macro = folder + kMacroFile;
  const std::string compiled = folder + kCompiledMacroFile;
  const std::string abandoned = folder + kAbandonedMacroFile;
  // A file MicroStation still holds from the previous macro: one more try.
  auto removeAll = [&](const std::vector<std::string>& files) {
    // At most two rounds: delete all files, and if any remain, wait kLockedMacroRetryMs and delete
    // once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool left = false;
      for (const std::string& file : files) {
        Remove(file);
        left = left || Exists(file);
      }
      if (!left) return true;
      if (attempt == 0) link_.Wait(kLockedMacroRetryMs);
    }
    return false;
  };
  // A macro or compiled file that can't be removed stops the run. A leftover abandoned marker is
  // removed as well, but failing to remove it does not stop the run.
  if (!removeAll({compiled, macro})) return kFailed;
  if (Exists(abandoned)) removeAll({abandoned});

  const bool opened = link_.OpenCadConnection();
  int result = kFailed;
  const QString macroPath = FromLocal(macro);
  // When waiting and HasReservedTail allows it, the macro gets a tail that writes a fresh marker
  // file, and that marker's content is awaited. Otherwise the macro is sent unwaited and, when
  // wait is set, the queue sentinel is used to wait.
  if (wait && HasReservedTail(lines)) {
    const std::string marker = MakeExchangeFileName() + ".tmp";
    if (WriteLines(macro, WithCompletionTail(lines, FromLocal(marker))) &&
        SendMacroKeyin(macroPath, Ole()) == kDone) {
      const int found = WaitForFile(
          marker, WaitFileMode::HasContent,
          (Translated("KadrixconMsg", "Komunikacja z %s", link_.cadName) + "...").toStdString(),
          WaitMode::DialogAfterLoop, times.macroSeconds, link_.notRespondingText.toStdString());
      Remove(marker);
      // A given-up wait leaves the abandoned-marker file and reports failure.
      if (found == kWaitGivenUp)
        WriteLines(abandoned, {QStringLiteral(" ")});
      else
        result = kDone;
    }
  } else if (WriteLines(macro, lines)) {
    result = SendMacroKeyin(macroPath, false);
    if (wait && result == kDone) WaitForMacroQueue();
  }
  // Without wait the macro files stay, since the CAD program may not have run the macro yet.
  if (wait) {
    Remove(macro);
    Remove(compiled);
  }
  if (opened) link_.CloseCadConnection();
  return result;
}

int CadExchange::WaitForMacroQueue() {
  link_.EnsureCadLink();
  if (!IsMicroStation(link_.platform)) return kNotPossible;
  const std::string folder = ExchangeFolder();
  if (folder.empty()) return kFailed;
  const std::string sentinel = folder + kQueueMacroFile;
  const std::string marker = folder + kQueueMarkerFile;
  // The sentinel macro is written only when missing. Its marker is removed so that only this run
  // can create it again.
  if (!Exists(sentinel) && !WriteLines(sentinel, QueueSentinelMacro(FromLocal(marker))))
    return kFailed;
  Remove(marker);
  const bool opened = link_.OpenCadConnection();
  // Over automation the key-in runs before the call returns (so the sentinel
  // may be deleted at once); over DDE it is queued and its marker awaited.
  int result = SendMacroKeyin(FromLocal(sentinel), true);
  if (result == kDone && !Ole()) {
    const int found = WaitForFile(
        marker, WaitFileMode::Exists,
        (Translated("KadrixconMsg", "Komunikacja z %s", link_.cadName) + "...").toStdString(),
        WaitMode::DialogAfterLoop, times.macroSeconds, link_.notRespondingText.toStdString());
    // Over DDE, a given-up wait for the marker makes the call fail.
    if (found == kWaitGivenUp) result = kFailed;
  }
  Remove(marker);
  Remove(sentinel);
  // The sentinel and its compiled form are deleted after every run.
  Remove(folder + kCompiledQueueMacroFile);
  if (opened) link_.CloseCadConnection();
  return result;
}

// Runs a BASIC macro built around a fresh answer file name, waits for it, and reads that file's
// lines. Gives nullopt when no name can be made, the macro fails or the answer can't be read. Once
// a name exists, the answer file is removed.
std::optional<QStringList> CadExchange::RunQueryMacro(QStringList (*macro)(const QString& file)) {
  const std::string base = MakeExchangeFileName();
  if (base.empty()) return std::nullopt;
  const std::string answer = base + ".tmp";
  std::optional<QStringList> lines;
  if (RunBasicMacro(macro(FromLocal(answer)), true) == kDone) {
    if (const auto read = ReadAnswerLines(answer)) {
      lines.emplace();
      for (const std::string& line : *read) lines->push_back(QString::fromStdString(line));
    }
  }
  Remove(answer);
  return lines;
}

QString CadExchange::MicroStationVersionText() {
  const std::optional<QStringList> lines = RunQueryMacro(&VersionQueryMacro);
  // The first answer line, trimmed; empty when the query gives nothing.
  return lines && !lines->isEmpty() ? lines->front().trimmed() : QString();
}

// ---- VBA --------------------------------------------------------------------

int CadExchange::RunVbaMacro(const QString& macroName) {
  // Refused on a LISP-only link. With VBA turned off in the settings, the call fails rather than
  // reporting not possible.
  if (!RefuseForLispOnly(link_, LinkRoute::VbaMacro).isEmpty()) return kNotPossible;
  if (!link_.settings.useVbaMacro) return kFailed;
  link_.EnsureCadLink();
  const int code = link_.platform;
  if (!IsMicroStation(code) && !IsAutoCadFamily(code)) return kNotPossible;
  const QString project = vbaProjectPath;
  if (project.isEmpty()) return kFailed;
  if (IsMicroStation(code)) {
    // MicroStation over DDE runs the VBA through an unwaited BASIC macro. Over automation, each
    // key-in is sent, waited only on kMicroStation8; one failure makes the result failed, but the
    // remaining key-ins are still sent.
    if (!Ole()) return RunBasicMacro(VbaThroughBasicMacro(project, macroName), false);
    const bool v8 = code == kMicroStation8;
    if (!FitsKeyin(project) || !FitsKeyin(macroName)) return kFailed;
    int result = kDone;
    for (const QString& keyin : MicroStationVbaKeyins(project, macroName, v8))
      if (SendCadCommand(keyin, v8) != kDone) result = kFailed;
    return result;
  }
  // AutoCAD family over DDE: the run command and then the unload command are sent unwaited. The
  // result of the run is reported; the unload's result is ignored.
  if (!Ole()) {
    if (!FitsCommandLine(project) || !FitsCommandLine(macroName)) return kFailed;
    const int run = SendCadCommand(VbaRunCommand(link_.cancelPrefix, project, macroName), false);
    SendCadCommand(VbaUnloadCommand(link_.cancelPrefix, project), false);
    return run;
  }
  return RunAutoCadVba(macroName);
}

int CadExchange::RunAutoCadVba(const QString& macroName) {
  const bool opened = link_.OpenCadConnection();
  const QString project = vbaProjectPath;
  const int code = link_.platform;
  const int version = link_.versionCode;
  QString name = macroName;
  int result = kFailed;
  // Any throw, including the runtime_errors raised here, leaves the result failed, and the
  // connection is still closed.
  try {
    if (!link_.app.IsObject()) throw std::runtime_error("no application");
    Automation& a = Auto();
    const Variant app = link_.app;
    // cadName "ZwCAD" loads a ZVB project and runs the macro with "ThisDrawing." replaced.
    if (link_.cadName == u"ZwCAD") {
      a.Call(app, "LoadZVB", {project});
      a.Call(app, "RunMacro", {name.replace(QLatin1String(kThisDrawing), QLatin1String(kThisDocument))});
      a.Call(app, "UnloadZVB", {project});
    } else if (code == kIntelliCad && (version == kGstarCad2010 || version == kGstarCad2012)) {
      try {
        a.Call(app, "UnloadVBI", {project});
      } catch (const std::exception&) {
      }
      a.Call(app, "LoadVBI", {project});
      name.remove(QLatin1String(kThisDrawing));
      if (version == kGstarCad2012) link_.Wait(kGstarVbaPauseMs);
      if (!FitsCommandLine(name) ||
          SendCadCommand(GstarVbaRunCommand(link_.cancelPrefix, name), true) != kDone)
        throw std::runtime_error("not sent");
      if (version == kGstarCad2012) link_.Wait(kGstarVbaPauseMs);
      a.Call(app, "UnloadVBI", {project});
    } else {
      a.Call(app, "LoadDVB", {project});
      if (code == kIntelliCad) name.remove(QLatin1String(kThisDrawing));
      a.Call(app, "RunMacro", {name});
      // "progeCAD" keeps its project loaded after the run.
      if (link_.cadName != u"progeCAD") a.Call(app, "UnloadDVB", {project});
    }
    result = kDone;
  } catch (const std::exception&) {
  }
  if (opened) link_.CloseCadConnection();
  return result;
}

// Writes the request name and parameters as lines of the request file, runs the VBA macro, and
// waits for the end file. Succeeds when the end file's first line is "_". With reply, the reply
// file's lines are returned, and an unreadable reply file fails the request. An empty request name
// sends no request file. All exchange files are removed at the end.
bool CadExchange::VbaRequest(const QString& requestName, const QStringList& parameters,
                             const QString& macroName, QStringList* reply) {
  const std::string folder = ExchangeFolder();
  if (folder.empty()) return false;
  const std::string request = folder + kVbaRequestFile;
  const std::string end = folder + kVbaEndFile;
  const std::string out = folder + kVbaReplyFile;
  if (!requestName.isEmpty() && !WriteLines(request, QStringList{requestName} + parameters)) {
    Remove(request);
    return false;
  }
  // Old end and reply files are removed first so that a leftover can't pass as this run's answer.
  Remove(end);
  if (reply) Remove(out);
  bool success = false;
  if (RunVbaMacro(macroName) == kDone) {
    WaitForFile(end, WaitFileMode::Exists,
                Translated("msg30a", "Komunikacja z %s...", link_.cadName).toStdString(),
                WaitMode::DialogAfterLoop, times.vbaRequestSeconds,
                Translated("msg30b", "Program %s nie odpowiedział.", link_.cadName).toStdString());
    // The end file can exist before its text is written, so its content is awaited before it is
    // read.
    const auto ended = AwaitContent(end) ? ReadAnswerLines(end) : std::nullopt;
    success = ended && !ended->empty() && ended->front() == kVbaSuccess;
    if (reply) {
      const auto lines = ReadAnswerLines(out);
      reply->clear();
      if (lines)
        for (const std::string& line : *lines) reply->push_back(QString::fromStdString(line));
      else
        success = false;
    }
  }
  if (!requestName.isEmpty()) Remove(request);
  Remove(end);
  if (reply) Remove(out);
  return success;
}

// Picks the VBA project file for the platform and product, and turns VBA off when none fits. For
// AutoCAD over automation it also clears the cancel prefix from version 20 on.
void CadExchange::ChooseVbaProject() {
  const int code = link_.platform;
  LinkSettings& settings = link_.settings;
  // The user's VBA settings are saved so that the IntelliCAD branch can restore them once a
  // project is found.
  const bool useVba = settings.useVbaMacro;
  const bool preferVba = settings.preferVbaMacro;
  QString project;
  auto get = [&](const char* name) {
    try {
      return Auto().Get(link_.app, name).ToString();
    } catch (const std::exception&) {
      return QString();
    }
  };
  if (code == kMicroStation8) {
    if (link_.cadVersionNumber < kFirstMicroStationWithoutBasic)
      project = ProjectPath("Kadrix_1_2.mvba");
  } else if (code == kAutoCad && link_.connectionOpen) {
    const bool ole = Ole();
    if (ole) {
      bool isNumber = false;
      // Reads the first two characters of Version as a number; for example, "20.1s" gives 20, so
      // the prefix is cleared.
      const double version = get("Version").left(2).toDouble(&isNumber);
      if (isNumber && version >= kFirstAutoCadWithoutPrefix) link_.cancelPrefix.clear();
    }
    if (link_.cadName == u"Bricscad") {
      // Over DDE no Path is read, so "Bricscad" then gets no project and VBA is turned off.
      const QString path = ole ? get("Path") : QString();
      if (path.contains(u"V11"))
        project = ProjectPath("Kadrix_1_Brics11_2.dvb");
      else if (path.contains(u"V12"))
        project = ProjectPath("Kadrix_1_Brics12_2.dvb");
    } else if (link_.cadName != u"ZwCAD+") {
      project = ProjectPath("Kadrix_1_2.dvb");
    }
  } else if (code == kIntelliCad) {
    // IntelliCAD starts with VBA off and gets the user's settings back only when a project is
    // found.
    settings.useVbaMacro = settings.preferVbaMacro = false;
    const int version = link_.versionCode;
    Desktop* desktop = link_.Services().desktop;
    const bool intersoft5 =
        desktop &&
        FindWindowByTitle(*desktop, QStringLiteral("INTERsoft IntelliCAD 5.0"), true).has_value();
    // These versions, and a window titled as checked above, turn icadUseDxf off.
    if (version == kZwCad2007 || version == kZwCad2008 || intersoft5) settings.icadUseDxf = false;
    switch (version) {
      case kZwCad2010: {
        const QString path = ProjectPath("Kadrix_1_5.zvb");
        // The ZVB is loaded and unloaded once as a trial, and it is chosen only when both calls
        // succeed.
        if (path.isEmpty() || !link_.app.IsObject()) break;
        try {
          Auto().Call(link_.app, "LoadZvb", {path});
          link_.ActivateCadWindow();
          Auto().Call(link_.app, "UnloadZvb", {path});
          project = path;
        } catch (const std::exception&) {
        }
        break;
      }
      case kGstarCad2010: project = ProjectPath("Kadrix_1_3.vbi"); break;
      case kGstarCad2012: project = ProjectPath("Kadrix_1_gstar2012_3.vbi"); break;
      case kProgeCad2010: project = ProjectPath("Kadrix_1_proge.vbi"); break;
      case kProgeCad2013: project = ProjectPath("Kadrix_1_proge2013_2.vbi"); break;
      default: break;
    }
    if (!project.isEmpty()) {
      // Back to the user's settings.
      settings.useVbaMacro = useVba;
      settings.preferVbaMacro = preferVba;
    }
  }
  vbaProjectPath = project;
  // With no project, VBA is off on every platform.
  if (project.isEmpty()) settings.useVbaMacro = settings.preferVbaMacro = false;
}

void CadExchange::RunVbaCheck() {
  // The flag is cleared first, so the check runs once even when it returns early.
  vbaCheckPending = false;
  const std::string folder = ExchangeFolder();
  if (folder.empty()) return;
  const std::string check = folder + kVbaCheckFile;
  Remove(check);
  const QString project = vbaProjectPath;
  const QString prefix = link_.cancelPrefix;
  const bool bricscad = link_.cadName == u"Bricscad";
  int sent = kFailed;
  if (FitsCommandLine(project)) {
    if (bricscad) {
      // For "Bricscad" each check command is sent waited, and only the last one's result counts.
      for (const QString& command : BricscadVbaCheckCommands(prefix, project))
        sent = SendCadCommand(command, true);
    } else {
      sent = SendCadCommand(VbaCheckCommand(prefix, project), false);
    }
  }
  bool passed = false;
  if (sent == kDone) {
    // The check file is looked for at once, then again after a pause through a silent wait.
    passed = Exists(check);
    if (!passed) {
      link_.Wait(kVbaCheckPauseMs);
      passed = WaitForFile(check, WaitFileMode::Exists,
                           Translated("KadrixconMsg", "Komunikacja z %s ...", link_.cadName)
                               .toStdString(),
                           WaitMode::Silent, times.vbaCheckSeconds,
                           Translated("KadrixNotResponding", "Program %s nie odpowiedział.",
                                      link_.cadName)
                               .toStdString()) != kWaitGivenUp;
    }
  }
  // The check project is unloaded whether or not the check passed.
  if (FitsCommandLine(project)) SendCadCommand(VbaCheckUnloadCommand(project), false);
  if (!passed) {
    QString fullName;
    if (Ole()) {
      try {
        fullName = Auto().Get(link_.app, "FullName").ToString().toUpper();
      } catch (const std::exception&) {
      }
    } else if (link_.Services().desktop &&
               FindWindowByTitle(*link_.Services().desktop, QStringLiteral("AutoCAD LT"), true)) {
      fullName = QStringLiteral("LT");
    }
    UserDialogs* dialogs = link_.Services().userDialogs;
    // When the product is found to be LT, by FullName or by a window title, the version code
    // becomes kAutoCadLtLispVersion and no warning is shown.
    if (fullName.contains(u"LT")) {
      link_.versionCode = kAutoCadLtLispVersion;
    } else if (link_.GetCadVersion() > kLastAutoCadWithVba && !bricscad) {
      const std::string question = TranslateMessage(
          "Kadrixacad2010VBAproblem",
          "Wystąpił problem z uruchomieniem makr VBA potrzebnych do prawidłowego działania "
          "programu.\nMożliwe przyczyny:\n-obsługa VBA nie jest zainstalowana\n-program "
          "zabezpieczający blokuje działanie makr VBA\n-zbyt niskie uprawnienia.\nCzy chcesz teraz "
          "pobrać i zainstalować moduł Microsoft VBA?");
      if (dialogs && dialogs->AskYesNo(question, {}, MessageIcon::Warning) == DialogAnswer::Yes &&
          link_.Services().openMakerPage)
        link_.Services().openMakerPage(kVbaModulePage);
    } else if (dialogs) {
      dialogs->ShowWarning(TranslateMessage(
          "KadrixacadVBAproblem",
          "Wykryto prawdopodobne działanie programu zabezpieczającego, blokującego wykonywanie "
          "makr VBA niezbędnych do prawidłowego działania programu. Należy zmienić ustawienia "
          "programu zabezpieczającego tak,aby makra VBA mogły wykonywać operacje zapisu do pliku, "
          "lub uruchomić AutoCAD z uprawnieniami administratora."));
    }
    link_.settings.useVbaMacro = link_.settings.preferVbaMacro = false;
  }
  Remove(check);
}

// ---- Drawings ---------------------------------------------------------------

QString CadExchange::GetActiveDrawingName() {
  link_.EnsureCadLink();
  const int code = link_.platform;
  QString name;
  // kMicroStation8 over automation reads the active design file's FullName. Otherwise a query
  // macro returns the name, with its quotes removed. The AutoCAD family gives a name only over
  // automation; any failure gives an empty name.
  if (IsMicroStation(code)) {
    const bool opened = link_.OpenCadConnection();
    if (code == kMicroStation8 && Ole()) {
      try {
        name = Auto().Get(Auto().Get(link_.app, "ActiveDesignFile"), "FullName").ToString();
      } catch (const std::exception&) {
      }
    } else if (const auto lines = RunQueryMacro(&DrawingNameMacro); lines && !lines->isEmpty()) {
      name = lines->front();
      name.remove(u'"');
    }
    if (opened) link_.CloseCadConnection();
  } else if (IsAutoCadFamily(code) && Ole()) {
    const bool opened = link_.OpenCadConnection();
    try {
      name = Auto().Get(link_.doc, "FullName").ToString();
    } catch (const std::exception&) {
    }
    if (opened) link_.CloseCadConnection();
  }
  return name;
}

int CadExchange::OpenDrawing(const QString& path) {
  link_.EnsureCadLink();
  const int code = link_.platform;
  if (!IsMicroStation(code) && !IsAutoCadFamily(code)) return kNotPossible;
  const bool opened = link_.OpenCadConnection();
  int result = kFailed;
  if (IsMicroStation(code)) {
    if (Ole() && link_.app.IsObject()) {
      try {
        Auto().Call(link_.app, "OpenDesignFile", {path});
        result = kDone;
      } catch (const std::exception&) {
      }
    }
    // A failed or unavailable automation open falls back to an unwaited key-in.
    if (result != kDone && FitsKeyin(path)) result = SendCadCommand(OpenDesignKeyin(path), false);
  } else {
    if (Ole()) {
      try {
        Auto().Call(Auto().Get(link_.app, "Documents"), "Open", {path});
        result = kDone;
      } catch (const std::exception&) {
      }
    } else if (FitsCommandLine(path)) {
      result = SendCadCommand(FileOpenCommand(link_.cancelPrefix, path), false);
    }
    // After every AutoCAD-family open attempt, the picking code is told to forget its LISP
    // routines.
    link_.Picking().ForgetLispRoutines();
  }
  // When the connection was already open, the automation objects are attached again after the
  // open.
  if (opened)
    link_.CloseCadConnection();
  else
    link_.AttachAutomationObjects();
  return result;
}

// ---- The abort window ---------------------------------------------------------

bool CadExchange::StartCancelWindow(const QString& caption, const QString& buttonText,
                                    const QString& statusFileName, const QString& fileName,
                                    bool extraFlag) {
  // Fails when the helper program isn't found or RunProgram reports failure; the extra flag adds a
  // fifth argument, "X".
  const std::string program = FindKadrixFile(kCancelWindowProgram);
  if (program.empty()) return false;
  // Each parameter is one argument: no quoting is needed without a shell.
  std::vector<std::string> arguments{caption.toStdString(), buttonText.toStdString(),
                                     statusFileName.toStdString(), fileName.toStdString()};
  if (extraFlag) arguments.emplace_back("X");
  return RunProgram(program, arguments);
}

// ---- Element identity -----------------------------------------------------------

Variant CadExchange::ElementFromHandle(const QString& handle, int modelRef) {
  link_.EnsureCadLink();
  const int code = link_.platform;
  // Works only over automation; an empty handle gives an empty Variant.
  if (handle.isEmpty() || !Ole()) return {};
  try {
    Automation& a = Auto();
    if (code == kMicroStation8) {
      bool isNumber = false;
      // kMicroStation8 handles are numeric element IDs, looked up in the active model when
      // modelRef is 0 and in ModelReferences(modelRef) otherwise.
      const qint64 id = handle.toLongLong(&isNumber);
      if (!isNumber) return {};
      const Variant model = modelRef == 0 ? a.Get(link_.app, "ActiveModelReference")
                                          : a.Get(link_.app, "ModelReferences", {modelRef});
      return a.Call(model, "GetElementByID", {id});
    }
    if (IsAutoCadFamily(code)) return a.Call(link_.doc, "HandleToObject", {handle});
  } catch (const std::exception&) {
  }
  return {};
}

QString CadExchange::HandleOfElement(const Variant& element) {
  if (!element.IsObject()) return {};
  const int code = link_.platform;
  try {
    if (code == kMicroStation8) {
      const Variant id = Auto().Get(element, "ID");
      // Numeric IDs are written from their integer value; any other ID is written as its text.
      return id.IsNumber() ? QString::number(id.ToInteger()) : id.ToString();
    }
    if (IsAutoCadFamily(code)) return Auto().Get(element, "Handle").ToString();
  } catch (const std::exception&) {
  }
  return {};
}

// ---- System variables and ending a command ----------------------------------------

int CadExchange::SetCadVariable(const QString& name, const Variant& value) {
  link_.EnsureCadLink();
  const int code = link_.platform;
  if (code != kAutoCad && code != kIntelliCad) return kNotPossible;
  if (Ole()) {
    const bool opened = link_.OpenCadConnection();
    // Tries the value as given, then as an integer and a double, then as text, until SetVariable
    // accepts one. For example, the string "2.6" tries "2.6", 3, 2.6 and "2.6".
    std::vector<Variant> forms{value};
    bool isNumber = false;
    const QString text = value.ToString();
    if (value.IsNumber()) {
      forms.emplace_back(value.ToInteger());
      forms.emplace_back(value.ToDouble());
    } else if (const double number = text.toDouble(&isNumber); isNumber) {
      forms.emplace_back(static_cast<qint64>(std::llround(number)));
      forms.emplace_back(number);
    }
    forms.emplace_back(text);
    bool set = false;
    for (const Variant& form : forms) {
      try {
        Auto().Call(link_.doc, "SetVariable", {name, form});
        set = true;
        break;
      } catch (const std::exception&) {
      }
    }
    if (opened) link_.CloseCadConnection();
    // When every form fails, or over DDE, the value is sent through a command line instead.
    if (set) return kDone;
  }
  QString text;
  switch (value.kind()) {
    case Variant::Kind::String: text = value.ToString(); break;
    case Variant::Kind::Bool:
    case Variant::Kind::Integer: text = QString::number(value.ToInteger()); break;
    case Variant::Kind::Double:
      // Doubles are rounded to kSetVariableDecimals places, and booleans are sent as integers.
      text = QString::fromStdString(FormatRounded(kSetVariableDecimals, value.ToDouble()));
      break;
    default: break;
  }
  // Names containing a space are refused, as are names or values too long for the command line.
  if (!FitsCommandLine(name) || !FitsCommandLine(text) || name.contains(u' ')) return kFailed;
  return SendCadCommand(SetVariableCommand(name, text), false);
}

int CadExchange::ResetCadCommand(bool startDefault) {
  link_.EnsureCadLink();
  const int code = link_.platform;
  // kMicroStation8 over automation starts the default command, or sends "null" to the input queue.
  // Otherwise a waited BASIC macro or a "null" key-in is used. Errors are ignored and the call
  // reports done.
  if (IsMicroStation(code)) {
    if (code == kMicroStation8 && Ole()) {
      const bool opened = link_.OpenCadConnection();
      try {
        Automation& a = Auto();
        if (startDefault)
          a.Call(a.Get(link_.app, "CommandState"), "StartDefaultCommand");
        else
          a.Call(a.Get(link_.app, "CadInputQueue"), "SendCommand", {QStringLiteral("null"), false});
      } catch (const std::exception&) {
      }
      if (opened) link_.CloseCadConnection();
    } else if (startDefault) {
      RunBasicMacro(StartDefaultCommandMacro(), true);
    } else {
      SendCadCommand(QStringLiteral("null"), false);
    }
    return kDone;
  }
  if (IsAutoCadFamily(code)) {
    // For the AutoCAD family, the cancel prefix alone is sent as the command; startDefault has no
    // effect here.
    SendCadCommand(link_.cancelPrefix, false);
    return kDone;
  }
  return kNotPossible;
}

}  // namespace velmora::cadlink
