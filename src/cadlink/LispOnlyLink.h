#pragma once
// The link's state "AutoLISP program on Linux" (cadlink/LispOnlyProgram.h):
// taken by detection when no socket answered, connected by InitCadLink.
#include <QString>

#include "cadlink/LispOnlyProgram.h"

namespace velmora::cadlink {

class CadLink;

// For a program reached by typed text only and a route that needs more: the
// link's message, also written to its log. Empty when the route may be taken.
QString RefuseForLispOnly(CadLink& link, LinkRoute route);

// Detection's last step: a window of a known AutoLISP program makes the link
// platform 12 over typed text (lispOnly) and connects once. False, and no
// platform, when there is no such window or it takes no typed text.
bool FindLispOnlyProgram(CadLink& link);

// InitCadLink's step for platform 12 with lispOnly: DDE over typed text, no
// VBA. One typed probe: a program that does not run it within
// kLispProbeWaitMs leaves the link dead; when the project's start-up LISP
// file has defined the routines, they are not sent again.
void ConnectLispOnlyProgram(CadLink& link);

inline constexpr int kLispProbeWaitMs = 5000;

struct LispProbe {
  bool answered = false;  // the program ran the typed probe
  bool defined = false;   // the start-up file's routines of this very stamp are there
};
LispProbe ProbeLispRoutines(CadLink& link);

}  // namespace velmora::cadlink
