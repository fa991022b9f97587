/*
 * Reads the elements of the drawing open in a CAD program into a CmEntities model through a
 * temporary dump file. ReadDrawingElements chooses the route by platform. The AutoCAD family runs
 * a generated LISP dump. MicroStation 10 and later is walked over its object model. Older
 * MicroStation runs a BASIC macro whose file positions are then turned into element IDs through
 * LinkElementLookup. Each route writes an exchange file that ReadDumpFile checks for size and
 * parses, and ReadDrawingElements removes that file afterwards. A scope at or above
 * kNoPostProcessing carries that flag on top of the scope proper.
 */
#include "cadlink/DrawingReaders.h"

#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cadlink/AttachedData.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/ComElementDump.h"
#include "cadlink/DrawingPoints.h"
#include "cadlink/Platforms.h"
#include "common/ExchangeFolder.h"
#include "common/WaitForFile.h"
#include "drawing/DumpValues.h"
#include "drawing/ElementDump.h"
#include "drawing/ElementDumpMacro.h"
#include "drawing/ElementIds.h"
#include "drawing/LispDump.h"

namespace velmora::cadlink {
namespace {

// How long the user may take choosing elements before the wait dialog shows.
constexpr int kSelectionWaitSeconds = 30;
constexpr const char* kSelectionWaitText = "Czekam na wybór elementów";

// Removal errors, including a missing file, are ignored.
void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// A read carrying only a failure key and no entities.
DrawingRead Failure(const char* key) {
  DrawingRead read;
  read.failure = key;
  return read;
}

// The handle of the drawing's first model-space entity; empty when it cannot be read.
QString FirstEntityHandle(CadLink& link) {
  Automation* automation = link.Services().automation;
  if (!automation) return {};
  // Model space is attached on demand; if it is still not an object afterwards, no handle is
  // returned.
  if (!link.space.IsObject() && link.AttachAutomationObjects() < 1) return {};
  // The base is fixed before indexing, so Item(collectionBase) is the first entity whether the
  // collection counts from 0 or 1.
  DetermineCollectionBase(link);
  try {
    const Variant first = automation->Call(link.space, QStringLiteral("Item"), {link.collectionBase});
    return automation->Get(first, QStringLiteral("Handle")).ToString();
  } catch (const std::exception&) {
    return {};
  }
}

// The version from which MicroStation is read over its object model.
constexpr double kComObjectModelVersion = 10;

// The element identities of MicroStation V8 over OLE Automation.
class LinkElementLookup final : public ElementLookup {
 public:
  explicit LinkElementLookup(CadLink& link) : link_(link) {}
  // Fetches the element at a file position in the active model and returns its handle. No
  // automation, a throw or an empty handle all give no ID.
  std::optional<std::string> IdAtFilePosition(std::int64_t filePosition) override {
    Automation* a = link_.Services().automation;
    if (!a) return std::nullopt;
    try {
      const Variant model = a->Get(link_.app, QStringLiteral("ActiveModelReference"));
      const Variant element = a->Call(model, QStringLiteral("GetElementByFilePosition"), {static_cast<qint64>(filePosition)});
      const QString id = link_.Exchange().HandleOfElement(element);
      if (id.isEmpty()) return std::nullopt;
      return id.toStdString();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // Returns the data attached under this program's own application name, or nothing when the
  // element cannot be found or carries no such data.
  std::optional<std::string> XDataOf(const std::string& elementId) override {
    const Variant element = link_.Exchange().ElementFromHandle(QString::fromStdString(elementId), 0);
    if (!element.IsObject()) return std::nullopt;
    AttachedData data = ReadXData(link_, element, QString::fromLatin1(kOwnApplicationName));
    if (!data.found) return std::nullopt;
    return std::move(data.text);
  }

 private:
  CadLink& link_;
};

// The file position of the element `identity` names: over OLE Automation on
// MicroStation V8 the element with that ID, else the identity read as a file
// position (0 when it is not a number).
std::int64_t FilePositionOf(CadLink& link, const QString& identity) {
  Automation* a = link.Services().automation;
  // The element route runs only on MicroStation V8 with useAxAuto. When that route throws or finds
  // no object, the identity is parsed as a number instead; for example, "1234" gives position 1234
  // on that fallback.
  if (link.platform == kMicroStation8 && link.settings.useAxAuto && a) {
    try {
      const Variant element = link.Exchange().ElementFromHandle(identity, 0);
      if (element.IsObject()) return a->Get(element, QStringLiteral("FilePosition")).ToInteger();
    } catch (const std::exception&) {
    }
  }
  return ParseDumpInteger(identity.toStdString()).value_or(0);
}

// The BASIC element-dump macro of MicroStation before version 10.
DrawingRead ReadThroughBasicMacro(CadLink& link, int scope, const QString& text, const QString& referenceFile,
                                  const std::string& dumpPath) {
  ElementDumpMacroRequest request;
  request.platform = link.platform;
  request.scope = scope;
  request.dumpPath = dumpPath;
  // The picked point goes to a sibling file named after the dump path with a trailing "p". It is
  // removed when the macro fails and after a picked read.
  request.pickedPointPath = dumpPath + "p";
  request.prompt = text.toStdString();
  request.referenceFile = referenceFile.toStdString();
  // Only the identity scope needs a file position, and that position is derived from `text`.
  if (scope == kScopeByIdentity) request.filePosition = FilePositionOf(link, text);
  QStringList lines;
  for (const std::string& line : BuildElementDumpMacro(request)) lines << QString::fromStdString(line);
  if (link.Exchange().RunBasicMacro(lines, true) < kDone) {
    RemoveFile(request.pickedPointPath);
    return Failure(kReadNotSent);
  }
  DrawingRead read = ReadDumpFile(dumpPath, &ReadElementDump);
  if (scope == kScopePicked) {
    std::ifstream picked(request.pickedPointPath);
    std::string x, y, z;
    // The picked-point file must hold three lines; if any line is missing, the read stays
    // unpicked.
    if (std::getline(picked, x) && std::getline(picked, y) && std::getline(picked, z)) {
      read.picked = true;
      read.x = ParseDumpReal(y);
      read.y = ParseDumpReal(x);
      read.z = ParseDumpReal(z);
    }
    picked.close();
    RemoveFile(request.pickedPointPath);
  }
  return read;
}

// The element dump written by walking MicroStation's object model (version 10 and later).
DrawingRead ReadThroughObjectModel(CadLink& link, int scope, const QString& text, const QString& referenceFile,
                                   const std::string& dumpPath) {
  const ComDumpResult dump = WriteComElementDump(link, dumpPath, scope, text, referenceFile);
  // When nothing was written, a picked scope that got no pick reports kReadNothingPicked and every
  // other case reports kReadNotSent. The remainder by kNoPostProcessing strips that flag before
  // the scope is compared.
  if (!dump.written) return Failure(dump.picked || scope % kNoPostProcessing != kScopePicked ? kReadNotSent : kReadNothingPicked);
  DrawingRead read = ReadDumpFile(dumpPath, &ReadElementDump);
  read.picked = dump.picked;
  read.x = dump.x;
  read.y = dump.y;
  read.z = dump.z;
  return read;
}

}  // namespace

std::unique_ptr<ElementLookup> MakeElementLookup(CadLink& link) { return std::make_unique<LinkElementLookup>(link); }

// A file whose size cannot be read gives kReadNoDump, one over kMaxDumpBytes gives
// kReadDumpTooLarge, and a reader returning null gives kReadNoElements. The size check runs before
// parsing.
DrawingRead ReadDumpFile(const std::string& path, std::unique_ptr<CmEntities> (*reader)(const std::string&)) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Failure(kReadNoDump);
  if (size > kMaxDumpBytes) return Failure(kReadDumpTooLarge);
  DrawingRead read;
  read.entities = reader(path);
  if (!read.entities) read.failure = kReadNoElements;
  return read;
}

// The picked scope first asks the user to pick one element and keeps its handle and pick point.
// The identity scope uses `text` as the handle. Other scopes pass an empty handle to the LISP
// builder.
DrawingRead ReadLispElements(CadLink& link, int scope, const QString& text, const std::string& dumpPath) {
  QString handle;
  DrawingRead picked;
  if (scope == kScopePicked) {
    const PickedElement element = link.Picking().PickElement(text);
    if (element.handle.isEmpty()) return Failure(kReadNothingPicked);
    handle = element.handle;
    picked.picked = true;
    picked.x = element.x;
    picked.y = element.y;
    picked.z = element.z;
  } else if (scope == kScopeByIdentity) {
    handle = text;
  }
  const std::string lisp = BuildLispDump(scope, handle.toStdString(), dumpPath);
  if (link.Exchange().RunLisp(QString::fromStdString(lisp)) != kDone) return Failure(kReadNotSent);
  // Selection and pick scopes wait until the dump has content, with the dialog appearing after
  // kSelectionWaitSeconds; a given-up wait fails the read. An empty command is then sent to the
  // program.
  if (scope == kScopeSelection || scope == kScopePicked) {
    if (WaitForFile(dumpPath, WaitFileMode::HasContent, {}, WaitMode::DialogAfterLoop, kSelectionWaitSeconds,
                    kSelectionWaitText) == kWaitGivenUp)
      return Failure(kReadWaitGivenUp);
    link.Exchange().SendCadCommand({}, false);
  }
  DrawingRead read = ReadDumpFile(dumpPath, &ReadLispDump);
  // A failed parse returns with its failure key and without the pick.
  if (!read.entities) return read;
  read.picked = picked.picked;
  read.x = picked.x;
  read.y = picked.y;
  read.z = picked.z;
  // ssget lists a whole drawing last entity first in some programs: when the
  // drawing's first entity came last, the order is turned round.
  auto& items = read.entities->Items;
  if (items.size() >= 2 && link.settings.useAxAuto) {
    const QString first = FirstEntityHandle(link);
    if (!first.isEmpty() && first.toStdString() == items.back()->ElementId) std::reverse(items.begin(), items.end());
  }
  return read;
}

// The connection is opened here and closed only if this call opened it. The dump file is removed
// whatever the route's outcome. Platforms outside the AutoCAD family and MicroStation fail before
// anything is opened.
DrawingRead ReadDrawingElements(CadLink& link, int scope, const QString& text, const QString& referenceFile) {
  link.EnsureCadLink();
  // Example: kNoPostProcessing plus kScopePicked gives proper = kScopePicked. The LISP and BASIC
  // routes get the proper scope, while the object-model walk gets the flagged one.
  const int proper = scope >= kNoPostProcessing ? scope - kNoPostProcessing : scope;
  const bool autocadFamily = link.platform == kAutoCadR14 || link.platform == kAutoCad || link.platform == kIntelliCad;
  const bool microStation = link.platform == kMicroStation7 || link.platform == kMicroStation8;
  if (!autocadFamily && !microStation) return Failure(kReadPlatformNotReadable);
  const bool opened = link.OpenCadConnection();
  DrawingRead read;
  const std::string dumpPath = MakeExchangeFileName();
  if (dumpPath.empty()) {
    read = Failure(kReadNotSent);
  } else if (autocadFamily) {
    read = ReadLispElements(link, proper, text, dumpPath);
  } else if (link.GetCadVersion() >= kComObjectModelVersion) {
    // The walk writes element IDs and attached data itself: its "FilePos"
    // values are IDs, which a look-up by file position would mistake.
    read = ReadThroughObjectModel(link, scope, text, referenceFile, dumpPath);
  } else {
    read = ReadThroughBasicMacro(link, proper, text, referenceFile, dumpPath);
    // IDs are resolved only on V8 and only when post-processing was not switched off. The lookup
    // object lives only for this call.
    if (read.entities && link.platform == kMicroStation8 && scope < kNoPostProcessing) {
      ResolveElementIds(*read.entities, *MakeElementLookup(link));
    }
  }
  if (!dumpPath.empty()) RemoveFile(dumpPath);
  if (opened) link.CloseCadConnection();
  return read;
}

}  // namespace velmora::cadlink
