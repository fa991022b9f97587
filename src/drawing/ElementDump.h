#pragma once
// The element dump: what the MicroStation BASIC macro (and the program itself,
// walking MicroStation's object model) writes about the elements of a drawing.
// Records open with "StartElement" and their nesting level and close with
// "EndElement" and the same level; inside come key lines, each followed by its
// value line(s), and the nested records of the element's components.
#include <memory>
#include <string>
#include <string_view>

#include "drawing/CmEntity.h"
#include "drawing/DumpLines.h"

namespace velmora {

// Records nested deeper than this make the dump malformed (a real drawing
// nests cells a few levels; the limit keeps the reading's stack bounded).
constexpr int kMaxElementNesting = 200;

// The elements of the dump file at `path`; nullptr when the file does not
// exist, holds no element, or is malformed (a level, type, properties or
// colour line that is not an integer, or nesting beyond kMaxElementNesting).
std::unique_ptr<CmEntities> ReadElementDump(const std::string& path);

// The same reading over dump lines from any source.
std::unique_ptr<CmEntities> ReadElementDump(DumpLines& lines);

// The same reading over dump text in memory.
std::unique_ptr<CmEntities> ReadElementDumpText(std::string_view text);

}  // namespace velmora
