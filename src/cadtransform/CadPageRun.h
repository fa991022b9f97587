#pragma once
// "Start !" of the "Transformacja CAD" page: the questions, the abort window,
// the open drawing or the list of files, and the closing message. The window
// hands in what its controls hold and shows the rows' statuses as they change;
// everything else happens here.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadtransform/DrawingListRun.h"

namespace velmora {
class UserDialogs;
}

namespace velmora::cadtransform {

inline constexpr const char* kDrawingNameLabel = "Transformowany rysunek: ";
inline constexpr const char* kRunAbortedMessage = "Transformacja została przerwana.";
inline constexpr const char* kRunFinishedMessage = "Transformacja zakończona";
inline constexpr const char* kCancelWindowCaption = "Trwa transformacja plików CAD";
inline constexpr const char* kCancelWindowButton = "Przerwij";
// Added when the open drawing was stopped part of the way (the CAD program's
// undo takes it back).
inline constexpr const char* kDrawingPartlyDoneMessage =
    "Rysunek został przetransformowany tylko częściowo.";
// Said when the CAD program stopped answering during the run.
inline constexpr const char* kRunLinkLostMessage =
    "Utracono połączenie z programem CAD. Transformacja została przerwana.";

struct CadPageRequest {
  bool fileList = false;  // "Lista plików", else "Otwarty plik rysunkowy"
  DrawingTransformOptions options;
  bool backupCopies = false;
  qint64 windowHandle = 0;  // handed to the VBA macro for its point requests
};

// What the window does for the run.
struct CadPageHooks {
  // PrepareTransformation (shows its own errors); the summary of the set-up.
  std::function<bool()> prepare;
  std::function<std::string()> summary;
  // The prepared transformation, frozen for the run.
  std::function<std::unique_ptr<PointTransform>()> freeze;
  // Takes the window out of the topmost band (false) or restores the menu's state (true).
  std::function<void(bool restore)> topmost;
  std::function<void(std::size_t row)> onStatus;
  // The abort test during the run (default: the abort flag file).
  AbortTest aborted;
  // The point service's counts (the VBA route), read before and after each drawing.
  std::function<ServedPointCounts()> servedPoints = {};
};

struct CadPageOutcome {
  bool ran = false;  // the drawing or the list was started
  bool aborted = false;
  bool linkLost = false;
  DrawingTransformReport report;  // the open drawing
};

CadPageOutcome RunCadPage(cadlink::CadLink& link, cadlink::Automation& automation, UserDialogs& dialogs,
                          const CadPageRequest& request, std::vector<DrawingListRow>& rows,
                          const CadPageHooks& hooks);

}  // namespace velmora::cadtransform
