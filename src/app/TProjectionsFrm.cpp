/*
 * Runs a dialog over a SystemsEditing session: move buttons and a filter on top, a checkable list
 * with a four-item context menu, and OK and Cancel below. Each user action goes first to the
 * model, editing_.List(), and the touched list rows are then rewritten from the model through
 * SetItem, so the widget mirrors the model and never the reverse. Refills and row changes made by
 * code set filling_ and block list_'s signals, so that currentRowChanged and itemChanged do not
 * echo back into the model. OK turns on after a check, move or check-all that the model accepts,
 * and Accept closes only after editing_.Save succeeds.
 */
#include "app/TProjectionsFrm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/LanguageChoice.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/UserDialogs.h"
#include "common/UserMessage.h"
#include "platform/RunProgram.h"
#include "session/SystemsEditing.h"

namespace velmora {
namespace {

// The dialog's starting size in pixels, applied by the resize call at the end of the constructor.
constexpr int kDesignedClientWidth = 414;
constexpr int kDesignedClientHeight = 323;
// The move buttons repeat this often while held down.
constexpr int kMoveRepeatMs = 10;
// Caption of the confirmation question that RestoreDefaults asks before restoring.
constexpr const char* kRestoreCaption = "?";

// Builds a QString from the UTF-8 literals of this file, which carry Polish diacritics.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <class T>
T* Named(T* object, const char* name) {
  object->setObjectName(name);
  return object;
}

// With auto-repeat on, holding the button down calls Move every kMoveRepeatMs. The button starts
// disabled until UpdateMoveButtons asks the model whether a move is possible.
QToolButton* MoveButton(QWidget* parent, const char* name, const char* text, QStyle::StandardPixmap icon) {
  auto* button = Named(new QToolButton(parent), name);
  button->setText(Text(text));
  button->setToolTip(Text(text));
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setAutoRepeat(true);
  button->setAutoRepeatInterval(kMoveRepeatMs);
  button->setEnabled(false);
  return button;
}

// Adding the action to `owner` puts it into the owner's context menu, because list_ uses
// Qt::ActionsContextMenu.
QAction* MenuItem(QWidget* owner, const char* name, const char* text) {
  auto* action = Named(new QAction(Text(text), owner), name);
  owner->addAction(action);
  return action;
}

}  // namespace

// Passes the path to RunProgram; its result is what EditFile checks before reporting an error.
bool OpenInTextEditor(const std::string& path) { return RunProgram(path); }

TProjectionsFrm::TProjectionsFrm(SystemsEditing& editing, UserDialogs& dialogs, TextEditorOpener opener,
                                 QWidget* parent)
    : QDialog(parent), editing_(editing), dialogs_(dialogs), opener_(std::move(opener)) {
  setObjectName("ProjectionsFrm");
  setWindowTitle(Text("Zarządzanie układami współrzędnych"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  moveUp_ = MoveButton(this, "BtnMoveUp", "Przesuń w górę", QStyle::SP_ArrowUp);
  moveDown_ = MoveButton(this, "BtnMoveDown", "Przesuń w dół", QStyle::SP_ArrowDown);
  auto* filterLabel = Named(new QLabel(Text("Filtr:"), this), "LabelFilter");
  filter_ = Named(new QLineEdit(this), "EditFilterText");
  filterLabel->setBuddy(filter_);
  clearFilter_ = Named(new QToolButton(this), "BtnClearFilter");
  clearFilter_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
  clearFilter_->setAutoRaise(true);
  clearFilter_->setEnabled(false);
  top->addWidget(moveUp_);
  top->addWidget(moveDown_);
  top->addStretch();
  top->addWidget(filterLabel);
  top->addWidget(filter_);
  top->addWidget(clearFilter_);
  layout->addLayout(top);

  list_ = Named(new QListWidget(this), "CheckListBoxProjections");
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  layout->addWidget(list_);
  QAction* enableAll = MenuItem(list_, "MenuItemEnableAll", "Włącz wszystkie");
  QAction* disableAll = MenuItem(list_, "MenuItemDisableAll", "Wyłącz wszystkie");
  QAction* editFile = MenuItem(list_, "MenuItemEditFile", "Edytuj plik konfiguracyjny...");
  QAction* restore = MenuItem(list_, "MenuItemRestoreDefaults", "Przywróć domyślne ustawienia");

  auto* bottom = new QHBoxLayout;
  ok_ = Named(new QPushButton(Text("OK"), this), "BtnOK");
  ok_->setEnabled(false);
  auto* cancel = Named(new QPushButton(Text("Anuluj"), this), "BtnCancel");
  bottom->addStretch();
  bottom->addWidget(ok_);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
  resize(kDesignedClientWidth, kDesignedClientHeight);

  connect(moveUp_, &QToolButton::clicked, this, [this] { Move(true); });
  connect(moveDown_, &QToolButton::clicked, this, [this] { Move(false); });
  // Every change of the filter text rebuilds the list for the new text. The clear button is
  // enabled only while there is text to clear.
  connect(filter_, &QLineEdit::textChanged, this, [this] {
    clearFilter_->setEnabled(!filter_->text().isEmpty());
    FillSystemList();
  });
  // Clearing the edit emits textChanged, so the list is refilled through the handler above.
  connect(clearFilter_, &QToolButton::clicked, filter_, &QLineEdit::clear);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
  // itemChanged gives an item; its row is looked up so the model can be addressed by index.
  connect(list_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ItemChanged(list_->row(item)); });
  connect(enableAll, &QAction::triggered, this, [this] { SetAllChecked(true); });
  connect(disableAll, &QAction::triggered, this, [this] { SetAllChecked(false); });
  connect(editFile, &QAction::triggered, this, [this] { EditFile(); });
  connect(restore, &QAction::triggered, this, [this] { RestoreDefaults(); });
  connect(ok_, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The captions are translated before the first fill.
  TranslateWindows({this});
  FillSystemList();
}

// Writes one row's text and check mark from the model entry with the same index; the row must
// already exist in list_. Setting the check state emits itemChanged, so callers block list_'s
// signals around this call.
void TProjectionsFrm::SetItem(int row) {
  const ProjectionsList& systems = editing_.List();
  QListWidgetItem* item = list_->item(row);
  item->setText(QString::fromStdString(systems.Entry(row).text));
  item->setCheckState(systems.Entry(row).checked ? Qt::Checked : Qt::Unchecked);
}

// Asks the model to rebuild its entries for the filter text first, then creates exactly one
// checkable row per entry, so row indices and entry indices agree.
void TProjectionsFrm::FillSystemList() {
  ProjectionsList& systems = editing_.List();
  systems.Fill(filter_->text().toStdString());
  filling_ = true;
  {
    const QSignalBlocker block(list_);
    list_->clear();
    for (int row = 0; row < systems.Count(); ++row) {
      auto* item = new QListWidgetItem(list_);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      SetItem(row);
    }
    // Restores the model's own selection on the rebuilt rows.
    list_->setCurrentRow(systems.Selected());
  }
  filling_ = false;
  // With signals blocked, SelectionChanged did not run, so the buttons are refreshed here.
  UpdateMoveButtons();
}

// Passes the widget's current row to the model.
void TProjectionsFrm::SelectionChanged() {
  if (filling_) return;
  editing_.List().Select(list_->currentRow());
  UpdateMoveButtons();
}

void TProjectionsFrm::UpdateMoveButtons() {
  moveUp_->setEnabled(editing_.List().CanMoveUp());
  moveDown_->setEnabled(editing_.List().CanMoveDown());
}

// row is negative when the item is not in the list. The model decides whether the mark may change;
// OK turns on only when SetChecked reports a change. The row is then rewritten from the model,
// with signals blocked so the rewrite does not call this method again.
void TProjectionsFrm::ItemChanged(int row) {
  if (filling_ || row < 0) return;
  const bool checked = list_->item(row)->checkState() == Qt::Checked;
  if (editing_.List().SetChecked(row, checked)) ok_->setEnabled(true);
  const QSignalBlocker block(list_);
  SetItem(row);  // a line that cannot change keeps its mark
}

// `from` is read before the move because Selected changes with it. For example, with entry 3
// selected, a successful MoveUp leaves Selected at 2, and rows 3 and 2 are the only rows rewritten
// before row 2 becomes current.
void TProjectionsFrm::Move(bool up) {
  ProjectionsList& systems = editing_.List();
  const int from = systems.Selected();
  if (!(up ? systems.MoveUp() : systems.MoveDown())) {
    // A refused move still refreshes the buttons, so a held, auto-repeating button turns off at
    // the end of the list.
    UpdateMoveButtons();
    return;
  }
  filling_ = true;
  {
    const QSignalBlocker block(list_);
    SetItem(from);
    SetItem(systems.Selected());
    list_->setCurrentRow(systems.Selected());
  }
  filling_ = false;
  UpdateMoveButtons();
  ok_->setEnabled(true);
}

void TProjectionsFrm::SetAllChecked(bool checked) {
  ProjectionsList& systems = editing_.List();
  // When the model reports no change, the rows are left alone and OK keeps its state.
  if (!systems.SetAllChecked(checked)) return;
  {
    const QSignalBlocker block(list_);
    for (int row = 0; row < systems.Count(); ++row) SetItem(row);
  }
  ok_->setEnabled(true);
}

// With no opener, or when it starts nothing, an error is shown with the file path put in place of
// "%s".
void TProjectionsFrm::EditFile() {
  const std::string& path = editing_.FilePath();
  if (!opener_ || !opener_(path))
    dialogs_.ShowError(ReplaceAll(TranslateMessage("ProjectionsMsg6"), "%s", path));
}

// The model's messages are shown whether or not the restore succeeded. On success, restored_ makes
// Changed true even if the dialog is then cancelled, and the list is refilled under the current
// filter.
void TProjectionsFrm::RestoreDefaults() {
  if (dialogs_.AskYesNo(TranslateMessage("ProjectionsMsg1"), kRestoreCaption, MessageIcon::Warning) !=
      DialogAnswer::Yes)
    return;
  const StepResult restored = editing_.RestoreDefaults();
  ShowMessages(dialogs_, restored.messages);
  if (!restored) return;
  restored_ = true;
  FillSystemList();
}

void TProjectionsFrm::Accept() {
  // Changes made meanwhile in a text editor are replaced only when the user says so.
  if (editing_.ChangedOnDisk() &&
      dialogs_.AskYesNo(ReplaceAll(TranslateMessage("ProjectionsMsg7"), "%s", editing_.FilePath()),
                        {}, MessageIcon::Warning) != DialogAnswer::Yes)
    return;
  // On failure the dialog stays open with its edits, and changed_ stays false.
  const StepResult saved = editing_.Save();
  ShowMessages(dialogs_, saved.messages);
  if (!saved) return;  // the edits stay in the dialog
  changed_ = true;
  accept();
}

// The editing session lives on this stack frame for as long as the dialog, which holds a reference
// to it. If Open fails, its messages are shown and no dialog appears. Otherwise the result is
// Changed, which is true after a successful OK or restore even if the user later pressed Cancel.
bool ShowSystemsDialog(Catalogue& catalogue, UserDialogs& dialogs, QWidget* parent,
                       TextEditorOpener opener) {
  SystemsEditing editing(catalogue);
  const StepResult opened = editing.Open();
  ShowMessages(dialogs, opened.messages);
  if (!opened) return false;
  TProjectionsFrm dialog(editing, dialogs, std::move(opener), parent);
  dialog.exec();
  return dialog.Changed();
}

}  // namespace velmora
