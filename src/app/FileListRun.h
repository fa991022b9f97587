#pragma once
// "Start !" of the text and DXF page: the batch run over the listed files
// with the set-up of page 0, the entries' status shown as it changes, and a
// progress window whose "Anuluj" stops the run between two lines.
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

// Runs the list; returns true when the list was worked through.
// Messages and questions go through the workspace's dialogs.
bool RunFileList(TFileListView& list, WorkspaceLink& link, const FileListRunSetUp& setUp,
                 QWidget* progressParent);

}  // namespace velmora
