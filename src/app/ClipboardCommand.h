#pragma once
// "&Transformuj współrzędne w schowku...": the set-up of page 0 is prepared,
// the clipboard's text goes through the text-file transformer and the result
// takes its place. The clipboard changes only when the whole text was
// transformed; on any failure it keeps what it held.
#include "session/TransformationSession.h"

namespace velmora {

class UserDialogs;
class WorkspaceLink;

// Returns true when the clipboard was rewritten.
bool TransformClipboard(WorkspaceLink& link, UserDialogs& dialogs, const TransformationSettings& settings);

}  // namespace velmora
