/*
 * Builds the Qt windows the CAD link asks for: a platform list, a run-error box, a detection
 * window polled on a timer, and the tabbed CAD settings dialog. Each dialog is held by a
 * unique_ptr in its function, stays above other windows, is translated into the chosen language
 * just before exec, and is destroyed when the function returns. In the settings dialog every
 * control writes straight into a field of the LinkSettingsEditor and marks it changed; only OK
 * calls editor.Accept, while any other close clears the changed flag. ShowLinkSettingsDialog wraps
 * that dialog between the editor's construction and its Finish.
 */
#include "app/CadLinkDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "cadlink/CadLink.h"
#include "cadlink/FreeCadAddon.h"
#include "cadlink/LinkSettingsEditor.h"
#include "cadlink/Platforms.h"
#include "common/Language.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "platform/ComponentTranslation.h"
#include "platform/RunProgram.h"
#include "update/UpdateCheck.h"

namespace velmora {

namespace {

// Milliseconds between detection probes; the timer is restarted only after a probe returns, so the
// next tick is counted from the end of the previous probe.
constexpr int kDetectionTickMs = 100;
constexpr char kSupportPageKey[] = "SupportPage";
// Appended to the update server's address when no support page is set.
constexpr char kSupportFolder[] = "support/";

// The message under `key` in the chosen language, with `fallback` passed for when it has none.
QString Translated(const char* key, const char* fallback) {
  return QString::fromStdString(TranslateMessage(key, fallback));
}

QDialog* TopmostDialog(QWidget* parent, const QString& caption) {
  auto* dialog = new QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint);
  // The dialog stays alive after closing so that the unique_ptr holding it is what deletes it.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowTitle(caption);
  return dialog;
}

// The texts of the dialog's components in the chosen language.
void TranslateDialog(QDialog& dialog) { TranslateComponents(Language(), {&dialog}); }

QPushButton* NamedButton(QDialogButtonBox* buttons, QDialogButtonBox::StandardButton which,
                         const char* name) {
  // `which` must be one of the box's standard buttons, since button() returns null for a button
  // the box does not have.
  QPushButton* button = buttons->button(which);
  button->setObjectName(name);
  return button;
}

}  // namespace

// A non-empty "SupportPage" setting wins; when it is empty the result is the update server's
// address followed by "support/".
std::string SupportPageAddress() {
  const std::string address = ReadSettingString(kOtherSection, kSupportPageKey, "");
  return address.empty() ? UpdateServerAddress() + kSupportFolder : address;
}

// Returns the code picked from `codes`, or 0 when the dialog is cancelled or no row is current.
int QtLinkDialogs::SelectPlatform(const std::vector<int>& codes) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent_, QStringLiteral("Wybierz platformę CAD")));
  dialog->setObjectName("PlatformSelectDialog");
  auto* list = new QListWidget(dialog.get());
  list->setObjectName("PlatformList");
  for (int code : codes) list->addItem(cadlink::PlatformDisplayName(code));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
  NamedButton(buttons, QDialogButtonBox::Cancel, "BtnCancel")->setText(Translated("Cancel", "Anuluj"));
  QPushButton* ok = NamedButton(buttons, QDialogButtonBox::Ok, "BtnOk");
  // OK stays disabled until an item is clicked, while a double-click accepts at once.
  ok->setEnabled(false);
  QObject::connect(list, &QListWidget::itemClicked, ok, [ok] { ok->setEnabled(true); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(list);
  layout->addWidget(buttons);
  TranslateDialog(*dialog);
  // Cancel, Escape or closing the window give 0, as does acceptance without a current row.
  if (dialog->exec() != QDialog::Accepted || list->currentRow() < 0) return 0;
  // The row's display name names the code.
  const QString chosen = list->currentItem()->text();
  // The first code whose display name equals the chosen text is returned, so codes sharing a name
  // resolve to the earlier one.
  for (int code : codes)
    if (cadlink::PlatformDisplayName(code) == chosen) return code;
  return 0;
}

// Returns Settings only when the settings button closed the dialog; Quit, Escape and closing the
// window all give Quit.
cadlink::RunErrorChoice QtLinkDialogs::ShowRunError(const QString& text) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent_, title_));
  dialog->setObjectName("TKadrixrunerrFrm");
  // CRLF is replaced before lone CR so that each Windows line break becomes one LF, not two.
  auto* label = new QLabel(QString(text).replace("\r\n", "\n").replace('\r', '\n'), dialog.get());
  auto* support = new QPushButton("Pomoc techniczna...", dialog.get());
  support->setObjectName("LinkSupport");
  support->setFlat(true);
  support->setCursor(Qt::PointingHandCursor);
  // The support button leaves the dialog open; the page goes to the openAddress hook when one is
  // set, else to RunProgram.
  QObject::connect(support, &QPushButton::clicked, dialog.get(), [this] {
    const std::string address = SupportPageAddress();
    if (openAddress) openAddress(address);
    else RunProgram(address);
  });
  auto* quit = new QPushButton(Translated("Quit", "Zakończ"), dialog.get());
  auto* setup = new QPushButton(Translated("Kadrixcadsetup", "Ustawienia CAD..."), dialog.get());
  setup->setObjectName("SettingsButton");
  bool settings = false;
  QObject::connect(quit, &QPushButton::clicked, dialog.get(), &QDialog::reject);
  // Captures locals by reference; the button can only be clicked inside exec below, while
  // `settings` and `dialog` still exist.
  QObject::connect(setup, &QPushButton::clicked, dialog.get(), [&] {
    settings = true;
    dialog->accept();
  });
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addWidget(support);
  row->addStretch();
  row->addWidget(quit);
  row->addWidget(setup);
  layout->addLayout(row);
  TranslateDialog(*dialog);
  dialog->exec();
  return settings ? cadlink::RunErrorChoice::Settings : cadlink::RunErrorChoice::Quit;
}

// Calls `tick` every kDetectionTickMs and shows its label and progress; returns true only when a
// tick reports finished, and false when the user stops it with the button or Escape.
bool QtLinkDialogs::RunDetection(const std::function<cadlink::DetectionTick()>& tick) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent_, title_));
  dialog->setObjectName("TKadrixdetectFrm");
  auto* label = new QLabel(Translated("KadrixdetectFrmMsg1", "Wykrywanie platformy CAD..."),
                           dialog.get());
  auto* progress = new QProgressBar(dialog.get());
  // Tick progress values are expected in 0 to 99.
  progress->setRange(0, 99);
  auto* stop = new QPushButton("Przerwij, samodzielnie wybiorę platformę CAD...", dialog.get());
  stop->setObjectName("BtnStop");
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(label);
  layout->addWidget(progress);
  layout->addWidget(stop);
  QTimer timer;
  timer.setInterval(kDetectionTickMs);
  bool finished = false;
  QObject::connect(&timer, &QTimer::timeout, dialog.get(), [&] {
    timer.stop();  // a probe may take longer than a tick
    const cadlink::DetectionTick step = tick();
    label->setText(step.label);
    progress->setValue(step.progress);
    if (step.finished) {
      finished = true;
      dialog->accept();
    } else {
      timer.start();
    }
  });
  QObject::connect(stop, &QPushButton::clicked, dialog.get(), &QDialog::reject);  // Escape too
  TranslateDialog(*dialog);
  timer.start();
  dialog->exec();
  // Once exec has returned, no further probe runs.
  timer.stop();
  return finished;
}

namespace {

// The FreeCAD tab: the add-on goes into the user's FreeCAD at a click; the
// label under the button tells where it went or why it did not.
void AddFreeCadAddonControls(QWidget* page, QVBoxLayout* layout) {
  // After a click, the label shows the folder the add-on went into on success, or the error text
  // otherwise.
  auto* install = new QPushButton("Zainstaluj dodatek Velmora Link w programie FreeCAD", page);
  install->setObjectName("BtnInstallFreeCadAddon");
  auto* outcome = new QLabel(page);
  outcome->setObjectName("LabelFreeCadAddon");
  outcome->setWordWrap(true);
  QObject::connect(install, &QPushButton::clicked, page, [outcome] {
    const cadlink::AddonInstallResult result = cadlink::InstallFreeCadAddon();
    outcome->setText(result.ok ? result.folder : result.error);
  });
  layout->addWidget(install);
  layout->addWidget(outcome);
}

}  // namespace

// Shows a general tab then one tab per editor tab; each control is bound to a field of `editor`,
// so the editor must outlive the dialog, which it does here.
bool RunLinkSettingsDialog(QWidget* parent, cadlink::LinkSettingsEditor& editor) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent, QStringLiteral("Ustawienia platform CAD")));
  dialog->setObjectName("TKadrixcplFrm");
  auto* tabs = new QTabWidget(dialog.get());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
  NamedButton(buttons, QDialogButtonBox::Cancel, "BtnCancel")->setText("Anuluj");
  QPushButton* ok = NamedButton(buttons, QDialogButtonBox::Ok, "BtnOk");
  // OK starts disabled, so a dialog in which nothing changed can only be cancelled.
  ok->setEnabled(false);
  auto touched = [&editor, ok] {
    editor.changed = true;
    ok->setEnabled(true);
  };
  auto check = [&](QWidget* page, QVBoxLayout* layout, const char* name, const QString& text,
                   bool& value) {
    auto* box = new QCheckBox(text, page);
    box->setObjectName(name);
    box->setChecked(value);
    // `value` refers to the editor's field; each toggle writes it and calls `touched`.
    QObject::connect(box, &QCheckBox::toggled, page, [&value, touched](bool on) {
      value = on;
      touched();
    });
    layout->addWidget(box);
  };
  auto radioPair = [&](QWidget* page, QVBoxLayout* layout, const char* firstName,
                       const QString& first, const char* secondName, const QString& second,
                       bool& value) {
    auto* a = new QRadioButton(first, page);
    auto* b = new QRadioButton(second, page);
    a->setObjectName(firstName);
    b->setObjectName(secondName);
    (value ? a : b)->setChecked(true);
    QObject::connect(a, &QRadioButton::toggled, page, [&value, touched](bool on) {
      value = on;
      touched();
    });
    layout->addWidget(a);
    layout->addWidget(b);
  };

  // The general tab.
  // The tab captions follow the pages' window titles, so that a language file
  // can give them.
  auto* general = new QWidget(tabs);
  general->setObjectName("TabGeneral");
  general->setWindowTitle("Ogólne");
  auto* generalLayout = new QVBoxLayout(general);
  auto* whenNone = new QLabel("Jeżeli nie określono platformy CAD:", general);
  whenNone->setObjectName("LabelNoPlatform");
  generalLayout->addWidget(whenNone);
  radioPair(general, generalLayout, "RadioAutoDetect",
            "Rozpoznaj automatycznie uruchomioną platformę CAD", "RadioSelect",
            "Wyświetl okno wyboru platformy CAD", editor.autoDetectPlatform);
  check(general, generalLayout, "CheckAutoSettings", QStringLiteral("użyj ustawień automatycznych"),
        editor.useAutoSettings);
  auto* preferred = new QLabel("Preferowane platformy CAD:", general);
  preferred->setObjectName("LabelPreferred");
  generalLayout->addWidget(preferred);
  auto* order = new QListWidget(general);
  order->setObjectName("PreferredList");
  for (int code : editor.preferred) order->addItem(cadlink::PlatformDisplayName(code));
  auto* up = new QPushButton("Przesuń w górę", general);
  auto* down = new QPushButton("Przesuń w dół", general);
  up->setObjectName("BtnMoveUp");
  down->setObjectName("BtnMoveDown");
  up->setEnabled(false);
  down->setEnabled(false);
  // With three rows, row 0 enables only down, row 2 only up, row 1 both; row -1 disables both.
  QObject::connect(order, &QListWidget::currentRowChanged, general, [=](int row) {
    up->setEnabled(row > 0);
    down->setEnabled(row >= 0 && row + 1 < order->count());
  });
  // The editor decides whether the move is allowed; the list is changed only when it did, so the
  // list keeps the editor's order. Moving row 2 up puts that item at row 1 and keeps it current.
  auto move = [=, &editor](int delta) {
    const int row = order->currentRow();
    if (!(delta < 0 ? editor.MoveUp(row) : editor.MoveDown(row))) return;
    QListWidgetItem* item = order->takeItem(row);
    order->insertItem(row + delta, item);
    order->setCurrentRow(row + delta);
    touched();
  };
  QObject::connect(up, &QPushButton::clicked, general, [=] { move(-1); });
  QObject::connect(down, &QPushButton::clicked, general, [=] { move(+1); });
  generalLayout->addWidget(order);
  generalLayout->addWidget(up);
  generalLayout->addWidget(down);
  tabs->addTab(general, general->windowTitle());

  for (cadlink::SettingsTab& tab : editor.tabs) {
    auto* page = new QWidget(tabs);
    // The key built from platform and version chooses which controls the page gets below.
    const QString key = cadlink::PlatformKeyName(tab.platform, tab.versionCode);
    page->setObjectName("Tab" + key);
    page->setWindowTitle(tab.caption);
    auto* layout = new QVBoxLayout(page);
    cadlink::LinkSettings& s = tab.settings;
    // Only these three keys offer the OLE or DDE choice.
    if (key == "USTN7" || key == "USTN" || key == "ACAD")
      radioPair(page, layout, "RadioOle", "użyj OLE Automation (większa wydajność)", "RadioDde",
                "użyj DDE (większa kompatybilność)", s.useAxAuto);
    check(page, layout, "CheckLock", "Utrzymuj stałe połączenie", s.lock);
    if (key.startsWith("USTN")) {
      auto* create = new QCheckBox("Zezwalaj na wywołania CreateOleObject", page);
      create->setObjectName("CheckCreateObject");
      // Any positive mode shows as checked; toggling writes 1 or 0, so another positive mode
      // becomes 1 after a toggle.
      create->setChecked(s.getComObjMode > 0);
      QObject::connect(create, &QCheckBox::toggled, page, [&s, touched](bool on) {
        s.getComObjMode = on ? 1 : 0;
        touched();
      });
      layout->addWidget(create);
    }
    if (key == "USTN" || key == "USTNXM" || key == "ACAD") {
      check(page, layout, "CheckUseVba", "Zezwalaj na wykonywanie makr VBA", s.useVbaMacro);
      check(page, layout, "CheckPreferVba", "Preferuj realizację funkcji przy pomocy makr VBA",
            s.preferVbaMacro);
    }
    if (key == "ICAD") {
      check(page, layout, "CheckUseDxf", "Wstawiaj rastry jako blok DXF", s.icadUseDxf);
      check(page, layout, "CheckOnlyTfw",
            "używaj georeferencji tylko z rozszerzeniem TFW (zalecane dla starszych wersji)",
            s.icadOnlyTfw);
      auto* classLabel = new QLabel("Ciąg klasy obiektu:", page);
      classLabel->setObjectName("LabelClassString");
      layout->addWidget(classLabel);
      auto* classString = new QLineEdit(s.icadClassString, page);
      QObject::connect(classString, &QLineEdit::textEdited, page, [&s, touched](const QString& t) {
        s.icadClassString = t;
        touched();
      });
      layout->addWidget(classString);
    }
    if (key == "DCAD")
      check(page, layout, "CheckExpressMacros", "Nie używaj makr w wersji Express v17",
            s.dcadEx17DisableMacros);
    if (key == "FREECAD") AddFreeCadAddonControls(page, layout);
    layout->addStretch();
    tabs->addTab(page, page->windowTitle());
  }
  // Offset by one because the general tab occupies index 0: activeTab 0 opens tab index 1.
  if (editor.activeTab >= 0) tabs->setCurrentIndex(editor.activeTab + 1);

  auto* info = new QLabel(editor.InfoText(), dialog.get());
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(tabs);
  layout->addWidget(info);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  TranslateDialog(*dialog);
  // Translation may have changed the pages' window titles, so the tab captions are read from them
  // again.
  for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, tabs->widget(i)->windowTitle());
  const bool accepted = dialog->exec() == QDialog::Accepted;
  // Only OK hands the edited values to the editor.
  if (accepted) editor.Accept();
  else editor.changed = false;  // "Anuluj" stores nothing
  return accepted;
}

// The editor is finished after the dialog whatever way it closed, with `dialogs` and the title for
// its message.
void ShowLinkSettingsDialog(QWidget* parent, cadlink::CadLink& link, bool allPlatforms,
                            UserDialogs& dialogs, const QString& applicationTitle) {
  cadlink::LinkSettingsEditor editor(link, allPlatforms);
  RunLinkSettingsDialog(parent, editor);
  editor.Finish(dialogs, applicationTitle);
}

}  // namespace velmora
