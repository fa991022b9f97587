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
#include "cadlink/LinkSettingsEditor.h"
#include "cadlink/Platforms.h"
#include "common/Messages.h"

namespace velmora {

namespace {

constexpr int kDetectionTickMs = 100;

QString Translated(const char* key, const char* fallback) {
  return QString::fromStdString(TranslateMessage(key, fallback));
}

QDialog* TopmostDialog(QWidget* parent, const QString& caption) {
  auto* dialog = new QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowTitle(caption);
  return dialog;
}

}  // namespace

int QtLinkDialogs::SelectPlatform(const std::vector<int>& codes) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent_, QStringLiteral("Wybierz platformę CAD")));
  dialog->setObjectName("PlatformSelectDialog");
  auto* list = new QListWidget(dialog.get());
  list->setObjectName("PlatformList");
  for (int code : codes) list->addItem(cadlink::PlatformDisplayName(code));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
  buttons->button(QDialogButtonBox::Cancel)->setText(Translated("Cancel", "Anuluj"));
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(false);
  QObject::connect(list, &QListWidget::itemClicked, ok, [ok] { ok->setEnabled(true); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(list);
  layout->addWidget(buttons);
  if (dialog->exec() != QDialog::Accepted || list->currentRow() < 0) return 0;
  // The row's display name names the code.
  const QString chosen = list->currentItem()->text();
  for (int code : codes)
    if (cadlink::PlatformDisplayName(code) == chosen) return code;
  return 0;
}

cadlink::RunErrorChoice QtLinkDialogs::ShowRunError(const QString& text) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent_, title_));
  dialog->setObjectName("TKadrixrunerrFrm");
  auto* label = new QLabel(QString(text).replace("\r\n", "\n").replace('\r', '\n'), dialog.get());
  auto* quit = new QPushButton(Translated("Quit", "Zakończ"), dialog.get());
  auto* setup = new QPushButton(Translated("Kadrixcadsetup", "Ustawienia CAD..."), dialog.get());
  setup->setObjectName("SettingsButton");
  bool settings = false;
  QObject::connect(quit, &QPushButton::clicked, dialog.get(), &QDialog::reject);
  QObject::connect(setup, &QPushButton::clicked, dialog.get(), [&] {
    settings = true;
    dialog->accept();
  });
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(quit);
  row->addWidget(setup);
  layout->addLayout(row);
  dialog->exec();
  return settings ? cadlink::RunErrorChoice::Settings : cadlink::RunErrorChoice::Quit;
}

bool QtLinkDialogs::RunDetection(const std::function<cadlink::DetectionTick()>& tick) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent_, title_));
  dialog->setObjectName("TKadrixdetectFrm");
  auto* label = new QLabel(Translated("KadrixdetectFrmMsg1", "Wykrywanie platformy CAD..."),
                           dialog.get());
  auto* progress = new QProgressBar(dialog.get());
  progress->setRange(0, 99);
  auto* stop = new QPushButton("Przerwij, samodzielnie wybiorę platformę CAD...", dialog.get());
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
  timer.start();
  dialog->exec();
  timer.stop();
  return finished;
}

bool RunLinkSettingsDialog(QWidget* parent, cadlink::LinkSettingsEditor& editor) {
  std::unique_ptr<QDialog> dialog(TopmostDialog(parent, QStringLiteral("Ustawienia platform CAD")));
  dialog->setObjectName("TKadrixcplFrm");
  auto* tabs = new QTabWidget(dialog.get());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
  buttons->button(QDialogButtonBox::Cancel)->setText("Anuluj");
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(false);
  auto touched = [&editor, ok] {
    editor.changed = true;
    ok->setEnabled(true);
  };
  auto check = [&](QWidget* page, QVBoxLayout* layout, const QString& text, bool& value) {
    auto* box = new QCheckBox(text, page);
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, page, [&value, touched](bool on) {
      value = on;
      touched();
    });
    layout->addWidget(box);
  };
  auto radioPair = [&](QWidget* page, QVBoxLayout* layout, const QString& first,
                       const QString& second, bool& value) {
    auto* a = new QRadioButton(first, page);
    auto* b = new QRadioButton(second, page);
    (value ? a : b)->setChecked(true);
    QObject::connect(a, &QRadioButton::toggled, page, [&value, touched](bool on) {
      value = on;
      touched();
    });
    layout->addWidget(a);
    layout->addWidget(b);
  };

  // The general tab.
  auto* general = new QWidget(tabs);
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(new QLabel("Jeżeli nie określono platformy CAD:", general));
  radioPair(general, generalLayout, "Rozpoznaj automatycznie uruchomioną platformę CAD",
            "Wyświetl okno wyboru platformy CAD", editor.autoDetectPlatform);
  check(general, generalLayout, QStringLiteral("użyj ustawień automatycznych"), editor.useAutoSettings);
  generalLayout->addWidget(new QLabel("Preferowane platformy CAD:", general));
  auto* order = new QListWidget(general);
  order->setObjectName("PreferredList");
  for (int code : editor.preferred) order->addItem(cadlink::PlatformDisplayName(code));
  auto* up = new QPushButton("Przesuń w górę", general);
  auto* down = new QPushButton("Przesuń w dół", general);
  up->setEnabled(false);
  down->setEnabled(false);
  QObject::connect(order, &QListWidget::currentRowChanged, general, [=](int row) {
    up->setEnabled(row > 0);
    down->setEnabled(row >= 0 && row + 1 < order->count());
  });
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
  tabs->addTab(general, "Ogólne");

  for (cadlink::SettingsTab& tab : editor.tabs) {
    auto* page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(page);
    const QString key = cadlink::PlatformKeyName(tab.platform, tab.versionCode);
    cadlink::LinkSettings& s = tab.settings;
    if (key == "USTN7" || key == "USTN" || key == "ACAD")
      radioPair(page, layout, "użyj OLE Automation (większa wydajność)",
                "użyj DDE (większa kompatybilność)", s.useAxAuto);
    check(page, layout, "Utrzymuj stałe połączenie", s.lock);
    if (key.startsWith("USTN")) {
      auto* create = new QCheckBox("Zezwalaj na wywołania CreateOleObject", page);
      create->setChecked(s.getComObjMode > 0);
      QObject::connect(create, &QCheckBox::toggled, page, [&s, touched](bool on) {
        s.getComObjMode = on ? 1 : 0;
        touched();
      });
      layout->addWidget(create);
    }
    if (key == "USTN" || key == "USTNXM" || key == "ACAD") {
      check(page, layout, "Zezwalaj na wykonywanie makr VBA", s.useVbaMacro);
      check(page, layout, "Preferuj realizację funkcji przy pomocy makr VBA", s.preferVbaMacro);
    }
    if (key == "ICAD") {
      check(page, layout, "Wstawiaj rastry jako blok DXF", s.icadUseDxf);
      check(page, layout,
            "używaj georeferencji tylko z rozszerzeniem TFW (zalecane dla starszych wersji)",
            s.icadOnlyTfw);
      layout->addWidget(new QLabel("Ciąg klasy obiektu:", page));
      auto* classString = new QLineEdit(s.icadClassString, page);
      QObject::connect(classString, &QLineEdit::textEdited, page, [&s, touched](const QString& t) {
        s.icadClassString = t;
        touched();
      });
      layout->addWidget(classString);
    }
    if (key == "DCAD")
      check(page, layout, "Nie używaj makr w wersji Express v17", s.dcadEx17DisableMacros);
    layout->addStretch();
    tabs->addTab(page, tab.caption);
  }
  if (editor.activeTab >= 0) tabs->setCurrentIndex(editor.activeTab + 1);

  auto* info = new QLabel(editor.InfoText(), dialog.get());
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(tabs);
  layout->addWidget(info);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  const bool accepted = dialog->exec() == QDialog::Accepted;
  if (accepted) editor.Accept();
  else editor.changed = false;  // "Anuluj" stores nothing
  return accepted;
}

void ShowLinkSettingsDialog(QWidget* parent, cadlink::CadLink& link, bool allPlatforms,
                            UserDialogs& dialogs, const QString& applicationTitle) {
  cadlink::LinkSettingsEditor editor(link, allPlatforms);
  RunLinkSettingsDialog(parent, editor);
  editor.Finish(dialogs, applicationTitle);
}

}  // namespace velmora
