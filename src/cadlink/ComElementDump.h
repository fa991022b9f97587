#pragma once
// The element dump of MicroStation 10 and later, written by the program
// itself while it walks the drawing through MicroStation's object model
// (drawing/ComElementRecord.h for the records; drawing/ElementDump.h reads it).
#include <QString>
#include <string>

#include "cadlink/Variant.h"
#include "drawing/ComElementRecord.h"

namespace velmora::cadlink {

class CadLink;
class Automation;

struct ComDumpResult {
  bool written = false;  // false: the object model could not be walked, or nothing was picked
  // Scope 3: where the element was picked, X = CAD y, Y = CAD x, Z = height.
  bool picked = false;
  double x = 0, y = 0, z = 0;
};

// The elements of `scope` (plus kNoPostProcessing: no identities, symbology,
// attached data, text sizes or arc geometry) written as an element dump to
// `path`: 0 the active model, or the attachment numbered `referenceFile`;
// 1 the selected elements; 2 the active model's elements on the level of its
// last graphic element; 3 one element picked with the prompt `text`; 4 the
// element whose ID is `text`. An element the object model fails on is left out.
ComDumpResult WriteComElementDump(CadLink& link, const std::string& path, int scope, const QString& text,
                                  const QString& referenceFile = {});

// What the object model tells of one element (its components included).
// Throws when the element's type cannot be read.
ComElement ReadComElement(CadLink& link, Automation& a, const Variant& element, bool postProcessing);

}  // namespace velmora::cadlink
