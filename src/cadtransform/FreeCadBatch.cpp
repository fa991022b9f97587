/*
 * Runs a drawing list in a freecadcmd process without FreeCAD's window, instead of through the CAD
 * link. Start writes a Python script listing every file, starts the process with it and checks the
 * hello answer's protocol and add-on version. For each row the run then asks for an open by file
 * index, transforms the returned elements here, and sends either an update with the changed
 * elements or a close. Requests are single JSON lines on standard input; answers are marked JSON
 * lines on standard output, mixed with FreeCAD's own output, which ReadAnswer collects in buffer_
 * under a deadline and the abort test. A failed read kills the process, keeps its reason in error_
 * and ends the run.
 */
#include "cadtransform/FreeCadBatch.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "cadlink/FreeCad.h"
#include "cadlink/FreeCadAddon.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/ScriptStrings.h"
#include "cadtransform/FreeCadWalk.h"
#include "common/ExchangeFolder.h"
#include "common/Log.h"
#include "common/Messages.h"

namespace velmora::cadtransform {
namespace {

// What the add-on's batch module writes before each answer line.
constexpr char kAnswerMark[] = "velmora-batch ";
// The batch protocol this program speaks.
constexpr int kBatchProtocol = 1;
// An answer line longer than this is no answer (a drawing of millions of elements fits).
constexpr qsizetype kMaxLine = qsizetype{1} << 30;
// The add-on's companion of a drawing being saved (VelmoraLinkModel.COMPANION_SUFFIX).
constexpr char kCompanionSuffix[] = ".velmora-saving.FCStd";
// How long freecadcmd has to end after "quit" before it is killed.
constexpr int kQuitMs = 5000;
// Steps of the waits, so that a process that ends is seen at once.
constexpr int kWaitStepMs = 200;

// The translated text is filled in by FillPercentS with `values` in the order given.
QString Translated(const char* key, const QStringList& values) {
  return cadlink::FillPercentS(QString::fromStdString(TranslateMessage(key)), values);
}

// Each element is serialised through FreeCadElementVariant and Variant::ToJson, in the order
// given.
QJsonArray ElementsJson(const std::vector<cadlink::FreeCadElement>& elements) {
  QJsonArray array;
  for (const cadlink::FreeCadElement& e : elements)
    array.append(cadlink::FreeCadElementVariant(e).ToJson());
  return array;
}

// The elements of an "open" answer; nothing for a malformed one.
std::optional<std::vector<cadlink::FreeCadElement>> ElementsOf(const QJsonObject& answer) {
  // One unreadable element anywhere rejects the whole answer, so a partial list is never
  // transformed; a missing or non-array "elements" value gives an empty list, not nothing.
  std::vector<cadlink::FreeCadElement> elements;
  for (const QJsonValue& item : answer.value(QStringLiteral("elements")).toArray()) {
    const std::optional<cadlink::Variant> value = cadlink::Variant::FromJson(item);
    std::optional<cadlink::FreeCadElement> element =
        value ? cadlink::FreeCadElementFromVariant(*value) : std::nullopt;
    if (!element) return std::nullopt;
    elements.push_back(std::move(*element));
  }
  return elements;
}

// A missing or non-boolean "ok" reads as false, so such an answer counts as a failure.
bool Ok(const QJsonObject& answer) { return answer.value(QStringLiteral("ok")).toBool(); }
QString ErrorOf(const QJsonObject& answer) { return answer.value(QStringLiteral("error")).toString(); }

// Copies `path` to path.bak over an older copy; false when it could not be made.
bool BackUp(const QString& path) {
  const QString copy = path + QStringLiteral(".bak");
  // QFile::copy will not overwrite, so an old .bak must go first; if it cannot be removed the
  // backup fails rather than keeping a stale copy.
  if (QFile::exists(copy) && !QFile::remove(copy)) return false;
  return QFile::copy(path, copy);
}

}  // namespace

// Each path is embedded through PythonBytesLiteral and turned back into a str by os.fsdecode. The
// add-on folder goes first on sys.path so the batch module is imported from it. The order of FILES
// is what the file index of the open requests refers to.
QString FreeCadBatchScript(const QString& addonFolder, const std::vector<QString>& files) {
  QString script = QStringLiteral(
      "# Velmora: the drawings of this list are transformed by freecadcmd without\n"
      "# FreeCAD's window; requests come on standard input (VelmoraLinkBatch.py).\n"
      "import os\nimport sys\n\n");
  script += QStringLiteral("sys.path.insert(0, os.fsdecode(%1))\n").arg(cadlink::PythonBytesLiteral(addonFolder));
  script += QStringLiteral("import VelmoraLinkBatch  # noqa: E402\n\nFILES = [\n");
  for (const QString& file : files)
    script += QStringLiteral("    os.fsdecode(%1),\n").arg(cadlink::PythonBytesLiteral(file));
  script += QStringLiteral("]\nVelmoraLinkBatch.run(FILES)\n");
  return script;
}

FreeCadBatchProcess::FreeCadBatchProcess(FreeCadBatchSettings settings) : settings_(std::move(settings)) {
  // An empty add-on folder falls back to the add-on's source folder.
  if (settings_.addonFolder.isEmpty()) settings_.addonFolder = cadlink::FreeCadAddonSourceFolder();
  // FreeCAD's messages and the answers share standard output; its errors are not read.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  // Standard error goes to the null device, so only standard output is buffered and searched for
  // answers.
  process_.setStandardErrorFile(QProcess::nullDevice());
}

FreeCadBatchProcess::~FreeCadBatchProcess() {
  Stop();
  // The script is deleted only after Stop has made the process quit or killed it.
  if (!script_.isEmpty()) QFile::remove(script_);
}

// Overwrites error_ with `why` and logs it with the program name. A running process is killed,
// with up to kQuitMs to end, so later Requests find it stopped and keep this reason.
void FreeCadBatchProcess::Fail(const QString& why) {
  error_ = why;
  WriteLog("FreeCAD (" + settings_.program.toStdString() + "): " + why.toStdString());
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(kQuitMs);
  }
}

// Each failure returns false with a translated FreeCadNotStarted message in error_. The steps run
// in this order: exchange file name, script, process start within startMs, then the hello
// handshake within the same time.
bool FreeCadBatchProcess::Start(const std::vector<QString>& files) {
  std::string folderError;
  const std::string base = MakeExchangeFileName();
  if (base.empty()) {
    // Called only to collect the folder's error text for the message.
    ExchangeFolder(&folderError);
    error_ = Translated("FreeCadNotStarted", {settings_.program, QString::fromStdString(folderError)});
    return false;
  }
  script_ = QString::fromStdString(base) + QStringLiteral(".py");
  // QSaveFile replaces the file only on commit, so a partly written script never appears under
  // script_.
  QSaveFile out(script_);
  if (!out.open(QIODevice::WriteOnly) || out.write(FreeCadBatchScript(settings_.addonFolder, files).toUtf8()) < 0 ||
      !out.commit()) {
    error_ = Translated("FreeCadNotStarted", {settings_.program, out.errorString()});
    return false;
  }
  // The script's path is absolute: freecadcmd never takes it for an option.
  process_.start(settings_.program, {script_});
  if (!process_.waitForStarted(settings_.startMs)) {
    error_ = Translated("FreeCadNotStarted", {settings_.program, process_.errorString()});
    WriteLog(error_.toStdString());
    return false;
  }
  const std::optional<QJsonObject> hello =
      Request(QJsonObject{{QStringLiteral("op"), QStringLiteral("hello")}}, settings_.startMs);
  if (!hello) {
    // Request has already left its own reason in error_, which is wrapped into the not-started
    // message.
    error_ = Translated("FreeCadNotStarted", {settings_.program, error_});
    return false;
  }
  const QJsonValue addon = hello->value(QStringLiteral("addon"));
  // The protocol and the add-on version must both match exactly; a missing or non-numeric version
  // reads as 0 here and is reported as an empty Variant.
  if (hello->value(QStringLiteral("protocol")).toInt() != kBatchProtocol ||
      addon.toInt() != cadlink::kFreeCadAddonVersion) {
    Fail(cadlink::FreeCadAddonRefusal(addon.isDouble() ? cadlink::Variant(addon.toInteger())
                                                       : cadlink::Variant()));
    return false;
  }
  return true;
}

// Writes the request as one compact JSON line, then blocks in ReadAnswer; an answer is matched to
// its request only by order, so requests must not overlap.
std::optional<QJsonObject> FreeCadBatchProcess::Request(const QJsonObject& request, int ms) {
  if (process_.state() != QProcess::Running) {
    if (error_.isEmpty()) error_ = QStringLiteral("freecadcmd is not running");
    return std::nullopt;
  }
  process_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
  return ReadAnswer(ms);
}

// Lines already buffered are searched before any wait, so an answer that arrived along with
// earlier output is found at once. Unmarked lines are dropped, and the first marked line must be a
// JSON object. Between waits the checks run in this order: buffer size, process ended with nothing
// unread, abort test, deadline.
std::optional<QJsonObject> FreeCadBatchProcess::ReadAnswer(int ms) {
  const QDeadlineTimer deadline(ms);
  const QByteArray mark(kAnswerMark);
  for (;;) {
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
      const QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      if (!line.startsWith(mark)) continue;  // FreeCAD's own output
      QJsonParseError parsed{};
      const QJsonDocument answer = QJsonDocument::fromJson(line.mid(mark.size()), &parsed);
      if (parsed.error != QJsonParseError::NoError || !answer.isObject()) {
        Fail(QStringLiteral("freecadcmd answered something that is not an answer"));
        return std::nullopt;
      }
      return answer.object();
    }
    if (buffer_.size() > kMaxLine) {
      Fail(QStringLiteral("freecadcmd answered too much"));
      return std::nullopt;
    }
    // The process counts as ended only once its output is drained, so an answer written just
    // before exit is still read.
    if (process_.state() == QProcess::NotRunning && process_.bytesAvailable() == 0) {
      Fail(QStringLiteral("freecadcmd ended (exit code %1)").arg(process_.exitCode()));
      return std::nullopt;
    }
    if (aborted_ && aborted_()) {
      wasAborted_ = true;
      Fail(QStringLiteral("stopped by the user"));
      return std::nullopt;
    }
    if (deadline.hasExpired()) {
      // Whole seconds by integer division: ms = 1500 is reported as 1 s.
      Fail(QStringLiteral("freecadcmd did not answer within %1 s").arg(ms / 1000));
      return std::nullopt;
    }
    // Each wait lasts at most kWaitStepMs, so the process end and the abort test are checked again
    // soon after.
    process_.waitForReadyRead(static_cast<int>(std::min<qint64>(kWaitStepMs, deadline.remainingTime())));
    buffer_ += process_.readAllStandardOutput();
  }
}

// Asks for a clean quit and closes standard input, so the script also sees end of input. The
// process is killed if it has not ended within kQuitMs, and one already stopped is left alone.
void FreeCadBatchProcess::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.write(QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("quit")}}).toJson(QJsonDocument::Compact) +
                 '\n');
  process_.closeWriteChannel();
  if (!process_.waitForFinished(kQuitMs)) {
    process_.kill();
    process_.waitForFinished(kQuitMs);
  }
}

// An empty list returns at once with nothing set, and an abort before the start reports aborted
// without starting the process. Rows are addressed by index, so rows and the script's FILES keep
// the same order.
DrawingListOutcome RunFreeCadDrawingList(PointTransform& transform, const DrawingTransformOptions& options,
                                         const AbortTest& aborted, std::vector<DrawingListRow>& rows,
                                         const DrawingListSettings& settings, const FreeCadBatchSettings& batch,
                                         const std::function<void(std::size_t)>& onStatus) {
  DrawingListOutcome outcome;
  const auto stop = [&aborted] { return aborted && aborted(); };
  const auto status = [&](std::size_t row, const char* text) {
    rows[row].status = QString::fromUtf8(text);
    if (onStatus) onStatus(row);
  };
  const auto lost = [&](std::size_t row, const QString& why) {
    status(row, kStatusLinkLost);
    outcome.linkLost = true;
    // The reason goes into the outcome's message as well as the row's status.
    outcome.message = Translated("FreeCadLinkLost", {why});
  };
  if (rows.empty() || stop()) {
    outcome.aborted = !rows.empty();
    return outcome;
  }
  std::vector<QString> files;
  for (const DrawingListRow& row : rows) files.push_back(row.path);
  FreeCadBatchProcess freecad(batch);
  const auto interrupted = [&](std::size_t row) {
    // Killed in the middle of a save: the drawing is whole, a companion may be left.
    QFile::remove(rows[row].path + QLatin1String(kCompanionSuffix));
    status(row, kStatusAborted);
    outcome.aborted = true;
  };
  // A failed start changes no row: linkLost is set and the reason becomes the outcome's message.
  if (!freecad.Start(files)) {
    outcome.linkLost = true;
    outcome.message = freecad.error();
    return outcome;
  }
  // Set only after Start, so the abort test cannot stop the hello handshake.
  freecad.SetAbortTest(aborted);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (stop()) {
      outcome.aborted = true;
      break;
    }
    status(row, kStatusOpening);
    // A .bak that cannot be made skips the row, so no file is changed without its copy.
    if (settings.backupCopies && !BackUp(rows[row].path)) {
      WriteLog("FreeCAD: no copy " + rows[row].path.toStdString() + ".bak; the file is left as it is");
      status(row, kStatusNoBackup);
      continue;
    }
    const std::optional<QJsonObject> opened = freecad.Request(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("open")}, {QStringLiteral("file"), static_cast<int>(row)}},
        batch.requestMs);
    // A failed request ends the whole run, since the process has stopped or been killed and no
    // later row could be sent.
    if (!opened) {
      if (freecad.aborted()) interrupted(row);
      else lost(row, freecad.error());
      break;
    }
    std::optional<std::vector<cadlink::FreeCadElement>> elements;
    // An answer with ok false or an unreadable element leaves the row not opened and the list goes
    // on; the log says which it was.
    if (Ok(*opened)) elements = ElementsOf(*opened);
    if (!elements) {
      WriteLog("FreeCAD: " + (Ok(*opened) ? QStringLiteral("malformed elements") : ErrorOf(*opened)).toStdString());
      status(row, kStatusNotOpened);
      continue;
    }
    status(row, kStatusTransforming);
    DrawingTransformReport report;
    std::vector<cadlink::FreeCadElement> changed;
    for (cadlink::FreeCadElement& element : *elements) {
      if (stop()) {
        report.aborted = true;
        break;
      }
      ++report.entities;
      // Only elements that TransformFreeCadElement reports as changed are moved into `changed`, so
      // the update carries just those.
      if (TransformFreeCadElement(element, transform, options, report)) changed.push_back(std::move(element));
    }
    // All or nothing: an aborted drawing is closed as it is on disk, and so is
    // one with nothing to change.
    const bool write = !report.aborted && !changed.empty();
    // Each opened drawing is followed by exactly one update or close request before the next open.
    const std::optional<QJsonObject> written = freecad.Request(
        write ? QJsonObject{{QStringLiteral("op"), QStringLiteral("update")},
                            {QStringLiteral("elements"), ElementsJson(changed)}}
              : QJsonObject{{QStringLiteral("op"), QStringLiteral("close")}},
        batch.requestMs);
    if (!written) {
      if (freecad.aborted()) interrupted(row);
      else lost(row, freecad.error());
      break;
    }
    // The abort is reported only after the close has been answered, so the drawing is closed
    // before the run ends.
    if (report.aborted) {
      status(row, kStatusAborted);
      outcome.aborted = true;
      break;
    }
    // An update that answers ok false leaves the row not saved, and the list goes on.
    if (!Ok(*written)) {
      WriteLog("FreeCAD: " + ErrorOf(*written).toStdString());
      status(row, kStatusNotSaved);
      continue;
    }
    status(row, kStatusDone);
    ++outcome.done;
  }
  // The freecadcmd process is stopped by the destructor of `freecad` when the function returns.
  return outcome;
}

}  // namespace velmora::cadtransform
