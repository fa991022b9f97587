#pragma once
// The LISP routines the link defines in an AutoCAD-family program, gathered
// for the project's start-up file (velmora.lsp): the pick routines
// ZM_GET_POINT2, ZM_GET_RECT and ZM_GET_ELEM, and ZM_PUT, which writes points
// back into an entity. The file is made from these very texts and ends by
// setting ZM_VELMORA_LISP to their stamp, so the link knows from one probe
// whether the routines it would send are defined already, word for word.
#include <QString>
#include <QStringList>

namespace velmora::cadlink {

// (ZM_PUT handle points): the entity's groups whose codes come first in
// `points` are replaced in order ((10 x y z) (11 x y z) ... as entget lists
// them), then the entity is modified and redrawn.
QStringList LispPutDefinition();

// A stamp of every routine text of the start-up file (hex digits).
QString LispRoutinesStamp();

// The start-up file's text: comments, the routines, then the stamp.
QString StartupLispText();

// A LISP line that writes "1" to `answerPath` when the routines of this
// very stamp are defined in the program.
QString LispRoutinesProbe(const QString& answerPath);

}  // namespace velmora::cadlink
