#pragma once
// Which product of the IntelliCAD family answered (ZwCAD, GstarCAD, progeCAD,
// IntelliCAD of INTERsoft, nanoCAD), from its application Name and Version:
// the product name, version sub-code and the ways it differs from the others.
#include <QString>

namespace velmora::cadlink {

// What identification may change; starts as the link holds it.
struct IntelliCadProduct {
  QString cadName;
  int platform = 0;
  int versionCode = 0;
  QString cancelPrefix;
  bool modernEngine = false;  // commands and LISP through the document's SendCommand
  int collectionBase = 1;     // index of a drawing's first entity
  bool vbaOff = false;        // "dcUseVbaMacro" and "dcPreferVbaMacro" off
  bool useDxfOn = false;      // "icadUseDXF" on
};

// Version sub-codes of the family.
enum IntelliCadVersion : int {
  kProgeCad2010 = 210,
  kZwCad2007 = 212,
  kZwCad2008 = 213,
  kZwCad2009 = 214,
  kZwCad2010 = 215,
  kZwCad2017 = 216,
  kGstarCad2010 = 222,
  kGstarCad2012 = 223,
  kProgeCad2013 = 233,
  kProgeCad2017 = 237,
  kNanoCad = 250,
  kIntersoftIcad = 260,
};

// What a failing Version read counts as.
inline constexpr char kUnreadableIcadVersion[] = "ZwCAD 2017";

// Applies the first rule that fits `name` (the application's Name) and
// `version` (its Version) to `product`.
void IdentifyIntelliCadProduct(const QString& name, const QString& version,
                               IntelliCadProduct& product);

}  // namespace velmora::cadlink
