#pragma once
// "Start !" of the text and DXF page: the batch run over the listed files
// with the set-up of page 0. The questions are asked first; then the files are
// worked through on a thread of their own with a frozen copy of the prepared
// transformation, so the window keeps repainting and the point service keeps
// answering. The entries' status is shown as it changes, a progress window
// shows the file being done and the whole list, and its "Anuluj" stops the run
// between two lines, leaving that file exactly as it was. The closing message
// names every file done with its points transformed and left.
#include <functional>

#include "session/TransformationSession.h"

class QWidget;

namespace velmora {

class TFileListView;
class WorkspaceLink;

struct FileListRunSetUp {
  std::function<TransformationSettings()> settings;  // page 0 at the moment of the run
  bool makeBackups = false;                           // "&Twórz kopie ... (*.bak)"
};

// Runs the list; returns true when the list was worked through (to its end,
// a failed file or a cancel). Messages and questions go through the
// workspace's dialogs.
bool RunFileList(TFileListView& list, WorkspaceLink& link, const FileListRunSetUp& setUp,
                 QWidget* progressParent);

}  // namespace velmora
