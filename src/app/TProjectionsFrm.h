#pragma once
// "Zarządzanie układami współrzędnych": the catalogue's systems in a check
// list, to switch them on and off, reorder them, find them by a filter, open
// the file in a text editor or restore the catalogue that came with the
// program. A thin view over SystemsEditing; the file changes only by "OK"
// and by restoring the defaults.
#include <QDialog>
#include <functional>
#include <string>

class QListWidget;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class Catalogue;
class SystemsEditing;
class UserDialogs;

// Opens a file in the user's text editor; false when nothing was started.
using TextEditorOpener = std::function<bool(const std::string& path)>;

// The desktop's editor for text files.
bool OpenInTextEditor(const std::string& path);

class TProjectionsFrm : public QDialog {
 public:
  TProjectionsFrm(SystemsEditing& editing, UserDialogs& dialogs, TextEditorOpener opener,
                  QWidget* parent = nullptr);

  // The catalogue file changed: closed with "OK", or its defaults were restored.
  bool Changed() const { return changed_ || restored_; }

 private:
  void FillSystemList();
  void SelectionChanged();
  void UpdateMoveButtons();
  void ItemChanged(int row);
  void Move(bool up);
  void SetAllChecked(bool checked);
  void EditFile();
  void RestoreDefaults();
  void Accept();
  void SetItem(int row);

  SystemsEditing& editing_;
  UserDialogs& dialogs_;
  TextEditorOpener opener_;
  QToolButton* moveUp_;
  QToolButton* moveDown_;
  QLineEdit* filter_;
  QToolButton* clearFilter_;
  QListWidget* list_;
  QPushButton* ok_;
  bool filling_ = false;
  bool changed_ = false;
  bool restored_ = false;
};

// Shows the dialog on the catalogue's user copy (made on the first use).
// False at once without a catalogue, and when nothing changed.
bool ShowSystemsDialog(Catalogue& catalogue, UserDialogs& dialogs, QWidget* parent,
                       TextEditorOpener opener = OpenInTextEditor);

}  // namespace velmora
