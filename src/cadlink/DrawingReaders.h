#pragma once
// Reading elements of the drawing open in the CAD program into the drawing
// model: the CAD program writes a dump file into the exchange folder (the
// ZM_DUMP LISP routine in the AutoCAD family), the program reads it and
// deletes it. Failures come back as a message key with no entities; the
// caller decides whether the user hears of them.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/CmEntity.h"
#include "drawing/ElementIds.h"

namespace velmora::cadlink {

class CadLink;

// A dump larger than this is not read (a drawing of several million elements
// writes a few hundred megabytes).
inline constexpr std::uintmax_t kMaxDumpBytes = std::uintmax_t{4} << 30;

// Scopes of a reading; kNoPostProcessing added to a scope leaves out the
// steps that need element identities and attached data.
enum DrawingScope : int {
  kScopeAll = 0,
  kScopeSelection = 1,
  kScopeLastGroup = 2,
  kScopePicked = 3,
  kScopeByIdentity = 4,
  kNoPostProcessing = 10,
};

// Message keys of a reading that gave nothing.
inline constexpr const char* kReadPlatformNotReadable = "DrawingReadNotPossible";
inline constexpr const char* kReadNothingPicked = "DrawingReadNothingPicked";
inline constexpr const char* kReadNotSent = "DrawingReadNotSent";
inline constexpr const char* kReadWaitGivenUp = "DrawingReadWaitGivenUp";
inline constexpr const char* kReadNoDump = "DrawingReadNoDump";
inline constexpr const char* kReadDumpTooLarge = "DrawingReadDumpTooLarge";
inline constexpr const char* kReadNoElements = "DrawingReadNoElements";
inline constexpr const char* kReadRouteMissing = "DrawingReadRouteMissing";

struct DrawingRead {
  std::unique_ptr<CmEntities> entities;  // nullptr when nothing was read
  std::string failure;                   // a message key when nothing was read
  // Scope 3: where the element was picked, X = CAD y, Y = CAD x, Z = height.
  bool picked = false;
  double x = 0, y = 0, z = 0;
};

// What the open MicroStation V8 drawing answers about its elements over OLE
// Automation: the ID of the element at a file position of the active model,
// and the program's attached data of an element (ReadXData).
std::unique_ptr<ElementLookup> MakeElementLookup(CadLink& link);

// The dump file at `path` read by `reader` (ReadLispDump, ReadElementDump),
// unless it is missing or larger than kMaxDumpBytes.
DrawingRead ReadDumpFile(const std::string& path,
                         std::unique_ptr<CmEntities> (*reader)(const std::string&));

// The AutoCAD family: ZM_DUMP of `scope` run in the CAD program, writing to
// `dumpPath`; `text` is the prompt of scope 3 and the handle of scope 4.
DrawingRead ReadLispElements(CadLink& link, int scope, const QString& text, const std::string& dumpPath);

// The elements of `scope` (plus kNoPostProcessing) of the drawing open in the
// CAD program; the dump file is made in the exchange folder and deleted at
// the end.
DrawingRead ReadDrawingElements(CadLink& link, int scope, const QString& text,
                                const QString& referenceFile = {});

}  // namespace velmora::cadlink
