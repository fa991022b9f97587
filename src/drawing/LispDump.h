#pragma once
// The LISP entity dump of the AutoCAD-family programs: the AutoLISP function
// ZM_DUMP writes every chosen entity as pairs of lines, group code then value,
// exactly as entget lists them (attached data included); the reader turns the
// pairs into the drawing model.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drawing/CmEntity.h"
#include "drawing/DumpLines.h"

namespace velmora {

// The AutoLISP text that defines and runs ZM_DUMP, writing the entities of
// `scope` to `dumpPath`: 1 an interactive selection, 3 and 4 the entity with
// `handle`, any other every entity of the drawing.
std::string BuildLispDump(int scope, std::string_view handle, std::string_view dumpPath);

// The entities of the LISP dump file at `path`; nullptr when the file does
// not exist or holds no entity the model reads.
std::unique_ptr<CmEntities> ReadLispDump(const std::string& path);

// The same reading over dump lines from any source.
std::unique_ptr<CmEntities> ReadLispDump(DumpLines& lines);

// The same reading over dump text in memory.
std::unique_ptr<CmEntities> ReadLispDumpText(std::string_view text);

// The program's own text in an attached-data value (group -3) as ZM_DUMP
// writes it: of application ZELMAT its strings joined, of MSG40 its pairs as
// "key=value;key=value"; nullopt for any other application.
std::optional<std::string> LispXDataText(std::string_view value);

}  // namespace velmora
