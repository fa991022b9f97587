// The controls of the main window's four pages, with their names, captions
// and hints.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/TZmGrid.h"
#include "app/TDalveroFrm.h"
#include "app/TFileListView.h"
#include "app/TItemsComboBox.h"
#include "app/TValEdit.h"
#include "app/WorkspaceLink.h"

namespace velmora {

namespace {

// The captions hold Polish letters, so every literal shown on screen goes through this helper and
// is read explicitly as UTF-8.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Sets the object name and hands back the same pointer, so creating, naming and storing a widget
// fit in one expression. The names are load-bearing: UpdateCadOptions and BtnTransformCadNowClick
// find check boxes with findChild by name. If a name is renamed here, Checked quietly returns
// false and Allow quietly does nothing.
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// An auto-raised, text-only tool button. A null caption or hint leaves that property unset.
QToolButton* FlatButton(QWidget* parent, const char* name, const char* caption,
                        const char* hint) {
  auto* b = Named(new QToolButton(parent), name);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (caption) b->setText(Text(caption));
  if (hint) b->setToolTip(Text(hint));
  return b;
}

// A read-only, frameless text box for the page's explanation. It is capped at 64 pixels high, so
// in the page's vertical layout it never grows past that height and leaves the rest to the list.
QPlainTextEdit* InfoMemo(QWidget* parent, const char* name, const char* text) {
  auto* memo = Named(new QPlainTextEdit(Text(text), parent), name);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setMaximumHeight(64);
  return memo;
}

// The control-point methods in the order of the kind codes 1..5.
constexpr const char* kMethodItems[] = {
    "przez podobieństwo (Helmert)", "afiniczna (general affine)",
    "wielomianowa 2 stopnia (bisquared)", "wielomianowa 3 stopnia (bicubic)",
    "dwuliniowa (bilinear)"};

// Design-time entries of the system lists, replaced before the first showing.
constexpr const char* kDesignSystems[] = {"1965/1", "1965/2", "1965/3", "1965/4", "1965/5",
                                          "GUGiK-80", "2000/5", "2000/6", "2000/7", "2000/8",
                                          "1992"};

}  // namespace

QWidget* TDalveroFrm::BuildSetupPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  // Both radio buttons have the same group box as parent, so Qt makes them mutually exclusive. The
  // between-systems button starts checked, which matches the window's starting kind,
  // kKindBetweenSystems.
  auto* kindGroup = Named(new QGroupBox(Text("Rodzaj transformacji"), page), "GroupBoxTtype");
  auto* kindLayout = new QHBoxLayout(kindGroup);
  radioProj_ = Named(new QRadioButton(Text("Między układami"), kindGroup), "RadioButtonTtProj");
  radioPoints_ = Named(new QRadioButton(Text("W oparciu o punkty dostosowania"), kindGroup),
                       "RadioButtonTtPoints");
  radioProj_->setChecked(true);
  kindLayout->addWidget(radioProj_);
  kindLayout->addWidget(radioPoints_);
  layout->addWidget(kindGroup);

  // Lays out the between-systems panel on a three-column grid: labels, then the system lists, then
  // buttons. Column 1 takes the spare width, and the empty row 3 absorbs spare height so the rows
  // stay at the top.
  panelProj_ = Named(new QWidget(page), "PanelProj");
  auto* proj = new QGridLayout(panelProj_);
  proj->setContentsMargins(0, 0, 0, 0);
  proj1_ = Named(new QComboBox(panelProj_), "ComboBoxProj1");
  proj2_ = Named(new QComboBox(panelProj_), "ComboBoxProj2");
  for (const char* name : kDesignSystems) {
    proj1_->addItem(name);
    proj2_->addItem(name);
  }
  // The button is kept in recognize_ because RecognizeSystem may open its menu under it. Like the
  // toolbar buttons, its click goes through RunCommand rather than calling the method directly.
  auto* recognize = Named(new QPushButton(Text("Rozpoznaj układ"), panelProj_), "BtnRecognize");
  recognize_ = recognize;
  recognize->setToolTip(Text("Rozpoznaj układ współrzędnych"));
  globCor_ = Named(new QCheckBox(Text("Korekty globalne"), panelProj_), "CheckBoxGlobCor");
  // The global-corrections box starts disabled; nothing in this builder enables it.
  globCor_->setEnabled(false);
  auto* manage =
      Named(new QPushButton(Text("Zarządzaj układami..."), panelProj_), "BtnManageSystems");
  manage->setToolTip(Text("Zarządzaj układami współrzędnych..."));
  proj->addWidget(Named(new QLabel(Text("Układ pierwotny:"), panelProj_), "LabelProj1"), 0, 0);
  proj->addWidget(proj1_, 0, 1);
  proj->addWidget(recognize, 0, 2);
  proj->addWidget(Named(new QLabel(Text("Układ wtórny:"), panelProj_), "LabelProj2"), 1, 0);
  proj->addWidget(proj2_, 1, 1);
  proj->addWidget(globCor_, 2, 1);
  proj->addWidget(manage, 2, 2);
  proj->setColumnStretch(1, 1);
  proj->setRowStretch(3, 1);
  layout->addWidget(panelProj_, 1);
  connect(recognize, &QPushButton::clicked, this,
          [this] { RunCommand(WindowCommand::RecognizeSystem); });
  connect(manage, &QPushButton::clicked, this, [this] { ManageSystems(); });

  // Builds the control-point panel: a toolbar row above the point grid. The grid gets the stretch,
  // so it takes the panel's spare height.
  panelCp_ = Named(new QWidget(page), "PanelCp");
  auto* cp = new QVBoxLayout(panelCp_);
  cp->setContentsMargins(0, 0, 0, 0);
  auto* bar = Named(new QWidget(panelCp_), "ToolBarCp");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  // Each entry becomes one flat toolbar button, and clicking it passes the entry's command to
  // RunCommand.
  struct ToolSpec {
    const char* name;
    const char* caption;
    const char* hint;
    WindowCommand command;
  };
  const ToolSpec tools[] = {
      {"BtnPickPoint", "Pobierz", "Pobierz współrzędne przez kliknięcie na rysunku",
       WindowCommand::PickPoint},
      {"BtnPickDbPoint", "Z bazy", "Pobierz współrzędne z bazy przez kliknięcie na rysunku",
       WindowCommand::PickDatabasePoint},
      {"BtnZoomToPoint", "Zoom", "Zoom do punktu", WindowCommand::ZoomToPoint},
      {"BtnFindNearest", "Znajdź",
       "Znajdź punkt w tabelce najbliższy do klikniętego na rysunku",
       WindowCommand::FindNearestPoint},
      {"BtnComputeParameters", "Parametry", "Oblicz parametry transformacji",
       WindowCommand::ComputeParameters},
  };
  for (const ToolSpec& t : tools) {
    QToolButton* b = FlatButton(bar, t.name, t.caption, t.hint);
    // The command is copied into a local and captured by value. The tools array is local to this
    // function, so capturing the loop element by reference would dangle once the page is built.
    const WindowCommand command = t.command;
    connect(b, &QToolButton::clicked, this, [this, command] { RunCommand(command); });
    // The database-pick button starts disabled; this builder never enables it.
    if (command == WindowCommand::PickDatabasePoint) b->setEnabled(false);
    barLayout->addWidget(b);
  }
  moreOptions_ = FlatButton(bar, "BtnMoreOptions", "Więcej", "Więcej opcji...");
  connect(moreOptions_, &QToolButton::clicked, this, [this] { ShowPopupTableMenu(); });
  barLayout->addWidget(moreOptions_);
  // Items are added in kind-code order, so combo index i stands for kind code i + 1. For example,
  // index 0 (Helmert) is kind 1 and index 4 (bilinear) is kind 5. Reordering kMethodItems changes
  // which method each index selects.
  transMet_ = Named(new TItemsComboBox(bar), "ComboBoxTransMet");
  for (const char* item : kMethodItems) transMet_->addItem(Text(item));
  transMet_->setCurrentIndex(0);
  barLayout->addWidget(transMet_, 1);
  hausbrandt_ = Named(new QCheckBox(Text("Poprawki Hausbrandta"), bar), "CheckBoxHausbrandt");
  barLayout->addWidget(hausbrandt_);
  cp->addWidget(bar);
  // The grid is constructed over link_.Table(), so it shows the workspace link's point table
  // directly. That table must therefore exist when the setup page is built.
  calGrd_ = Named(new TZmGrid(link_.Table(), panelCp_), "CalGrd");
  cp->addWidget(calGrd_, 1);
  layout->addWidget(panelCp_, 1);
  tableMenu_ = BuildTableMenu();
  return page;
}

QWidget* TDalveroFrm::BuildCadPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(InfoMemo(
      page, "MemoDGN",
      "Tutaj można dokonać transformacji plików rysunkowych obsługiwanych przez Twój program "
      "CAD.\nObsługiwane programy CAD: AutoCAD, IntelliCAD, MicroStation.\nPrzed rozpoczęciem "
      "transformacji, należy uruchomić CAD oraz otworzyć dowolny rysunek.\nWszystkie pliki "
      "zostaną zmodyfikowane, więc warto wcześniej zrobić kopię zapasową."));

  // BtnTransformCadNowClick reads these two buttons, and only radioMultipleDgn_ matters: checked
  // means the listed files, unchecked means the drawing open in the CAD program.
  auto* scope = Named(new QGroupBox(Text("Zakres działania"), page), "GroupBoxScope");
  auto* scopeLayout = new QHBoxLayout(scope);
  radioSingleDgn_ =
      Named(new QRadioButton(Text("Otwarty plik rysunkowy"), scope), "RadioButtonSingleDGN");
  radioMultipleDgn_ = Named(new QRadioButton(Text("Lista plików"), scope), "RadioButtonMultipleDGN");
  radioSingleDgn_->setChecked(true);
  scopeLayout->addWidget(radioSingleDgn_);
  scopeLayout->addWidget(radioMultipleDgn_);
  layout->addWidget(scope);

  auto* settings = Named(new QGroupBox(Text("Ustawienia"), page), "GroupBoxSettings");
  auto* s = new QGridLayout(settings);
  struct CheckSpec {
    const char* name;
    const char* caption;
    bool checked;
  };
  // All five options start checked. UpdateCadOptions unchecks any box it disables, so the xref and
  // image defaults can be lost as soon as the CAD platform is known, and re-enabling a box does
  // not check it again.
  const CheckSpec checks[] = {
      {"CheckBoxNoRotateUnrotatedText", "Nie obracaj tekstów jeśli są \"nieobrócone\"", true},
      {"CheckBoxNoRotateUnrotatedSymbol",
       "Nie obracaj symboli (celek, bloków) jeśli są \"nieobrócone\"", true},
      {"CheckBoxNoScaleSymbol", "Nie skaluj symboli (celek, bloków)", true},
      {"CheckBoxProcessXrefs", "Przetwarzaj odnośniki (xref)", true},
      {"CheckBoxProcessImages", "Przetwarzaj rastry", true},
  };
  int row = 0;
  for (const CheckSpec& c : checks) {
    auto* box = Named(new QCheckBox(Text(c.caption), settings), c.name);
    box->setChecked(c.checked);
    // Each option spans all three columns, which leaves the last row free for the origin box and
    // its two coordinate fields.
    s->addWidget(box, row++, 0, 1, 3);
  }
  // BtnTransformCadNowClick reads this box through the member. UpdateCadOptions reaches it by
  // name, so the object name has to stay "CheckBoxMsSetGlobalOrigin".
  msSetGlobalOrigin_ = Named(
      new QCheckBox(Text("Ustaw globalny początek (global origin w MicroStation)"), settings),
      "CheckBoxMsSetGlobalOrigin");
  msOriginX_ = Named(new TValEdit(settings), "ValEditMsGlobalOriginX");
  msOriginY_ = Named(new TValEdit(settings), "ValEditMsGlobalOriginY");
  // The coordinate fields start hidden, yet BtnTransformCadNowClick still sends their value and
  // text in every request.
  msOriginX_->hide();
  msOriginY_->hide();
  s->addWidget(msSetGlobalOrigin_, row, 0);
  s->addWidget(msOriginX_, row, 1);
  s->addWidget(msOriginY_, row, 2);
  layout->addWidget(settings);

  // BtnTransformCadNowClick turns each row of this list into a run row, using its full-path and
  // status columns, and writes the statuses back as the run reports them.
  listDgn_ = Named(new TFileListView(page), "ListViewDGN");
  layout->addWidget(listDgn_, 1);
  auto* buttons = new QHBoxLayout;
  addFilesCad_ = FlatButton(page, "BtnAddFilesCAD", "Dodaj...", "Dodaje pliki rysunkowe CAD do listy");
  clearFilesCad_ = FlatButton(page, "BtnClearFilesCAD", "Wyczyść listę", "Usuwa wszystkie pliki z listy");
  auto* start = FlatButton(page, "BtnTransformCadNow", "Start !", "Rozpoczyna transformację");
  buttons->addWidget(addFilesCad_);
  buttons->addWidget(clearFilesCad_);
  buttons->addStretch(1);
  buttons->addWidget(start);
  layout->addLayout(buttons);
  // The CAD list accepts any file type; the false argument means additions are not limited to text
  // and DXF files.
  connect(addFilesCad_, &QToolButton::clicked, this,
          [this] { AddFiles(listDgn_, Text("Wszystkie pliki (*)"), false); });
  // ControlsUpdate runs after the list is emptied, so the show and enable rules see the new, empty
  // state.
  connect(clearFilesCad_, &QToolButton::clicked, this, [this] {
    listDgn_->Clear();
    ControlsUpdate();
  });
  // Starts the CAD page run through RunCommand; the work itself is done in
  // BtnTransformCadNowClick.
  connect(start, &QToolButton::clicked, this, [this] { RunCommand(WindowCommand::TransformCadNow); });
  return page;
}

QWidget* TDalveroFrm::BuildFilesPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(InfoMemo(page, "MemoTXT",
                             "Tutaj można dokonać transformacji plików tekstowych, oraz  plików "
                             "DXF.\nWszystkie pliki zostaną zmodyfikowane, więc warto wcześniej "
                             "zrobić kopię zapasową."));
  listTxt_ = Named(new TFileListView(page), "ListViewTXT");
  layout->addWidget(listTxt_, 1);
  auto* buttons = new QHBoxLayout;
  auto* add = FlatButton(page, "BtnAddFilesTXT", "Dodaj...", "Dodaje pliki tekstowe/DXF do listy");
  clearFilesTxt_ = FlatButton(page, "BtnClearFilesTXT", "Wyczyść listę", "Usuwa wszystkie pliki z listy");
  auto* start = FlatButton(page, "BtnTransformTXTNow", "Start !", "Rozpoczyna transformację");
  buttons->addWidget(add);
  buttons->addWidget(clearFilesTxt_);
  buttons->addStretch(1);
  buttons->addWidget(start);
  layout->addLayout(buttons);
  // Here the filter offers TXT and DXF first, and the true argument limits additions to text and
  // DXF files even when the all-files filter is chosen.
  connect(add, &QToolButton::clicked, this, [this] {
    AddFiles(listTxt_, Text("TXT (*.txt);;DXF (*.dxf);;Wszystkie pliki (*)"), true);
  });
  connect(clearFilesTxt_, &QToolButton::clicked, this, [this] {
    listTxt_->Clear();
    ControlsUpdate();
  });
  connect(start, &QToolButton::clicked, this,
          [this] { RunCommand(WindowCommand::TransformFilesNow); });
  return page;
}

QWidget* TDalveroFrm::BuildCalculatorPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  xp_ = Named(new TValEdit(page), "ValEditXp");
  yp_ = Named(new TValEdit(page), "ValEditYp");
  // The result fields are read-only and start as "0,000", with a comma as the decimal separator.
  xw_ = Named(new QLineEdit(Text("0,000"), page), "EditXw");
  yw_ = Named(new QLineEdit(Text("0,000"), page), "EditYw");
  xw_->setReadOnly(true);
  yw_->setReadOnly(true);
  // Each caption spans two columns, so the source pair (label and field) sits under the left
  // caption and the target pair under the right.
  grid->addWidget(Named(new QLabel(Text("Układ pierwotny:"), page), "LabelCalcProj1"), 0, 0, 1, 2);
  grid->addWidget(Named(new QLabel(Text("Układ wtórny:"), page), "LabelCalcProj2"), 0, 2, 1, 2);
  grid->addWidget(Named(new QLabel("X:", page), "LabelXp"), 1, 0);
  grid->addWidget(xp_, 1, 1);
  grid->addWidget(Named(new QLabel("X:", page), "LabelXw"), 1, 2);
  grid->addWidget(xw_, 1, 3);
  grid->addWidget(Named(new QLabel("Y:", page), "LabelYp"), 2, 0);
  grid->addWidget(yp_, 2, 1);
  grid->addWidget(Named(new QLabel("Y:", page), "LabelYw"), 2, 2);
  grid->addWidget(yw_, 2, 3);
  auto* calculate = Named(new QPushButton(Text("Przelicz"), page), "BtnCalculate");
  calculate->setToolTip(Text("Rozpoczyna transformację"));
  calculate->setDefault(true);
  auto* pick = FlatButton(page, "BtnCalcPickPoint", "Pobierz",
                          "Pobierz współrzędne przez kliknięcie na rysunku");
  auto* zoom = FlatButton(page, "BtnCalcZoomToPoint", "Zoom", "Zoom do punktu");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pick);
  buttons->addWidget(zoom);
  buttons->addStretch(1);
  buttons->addWidget(calculate);
  // The button row spans all four columns, and the empty row 4 takes the spare height so the
  // calculator stays at the top of the page.
  grid->addLayout(buttons, 3, 0, 1, 4);
  grid->setRowStretch(4, 1);
  // "Przelicz" calls Calculate directly, while pick and zoom go through RunCommand as drawing
  // commands.
  connect(calculate, &QPushButton::clicked, this, [this] { Calculate(); });
  connect(pick, &QToolButton::clicked, this,
          [this] { RunCommand(WindowCommand::CalculatorPickPoint); });
  connect(zoom, &QToolButton::clicked, this,
          [this] { RunCommand(WindowCommand::CalculatorZoomToPoint); });
  return page;
}

}  // namespace velmora
