/*
 * Lets the link work a program reached only through its command line. Title beginnings come from
 * the registry or the defaults, and FindLispOnlyWindow picks the first visible window that
 * matches. WorksByTypedText decides which routes are allowed. TypedCommandLine types the text and,
 * when asked to wait, relies on TextWithMarker to append a LISP form that writes a marker file. It
 * then polls for that file until it appears, the deadline passes or the window vanishes.
 */
#include "cadlink/LispOnlyProgram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <algorithm>

#include "cadlink/LinkTexts.h"
#include "cadlink/ScriptStrings.h"
#include "common/ExchangeFolder.h"
#include "common/Messages.h"
#include "common/Registry.h"

namespace velmora::cadlink {
namespace {

constexpr int kMarkerPollMs = 20;
constexpr QChar kEnter = u'\r';
constexpr QChar kLineFeed = u'\n';
constexpr QChar kEscapeKey = u'\x1b';

constexpr char kRefusalKey[] = "KadrixLispOnlyRoute";
constexpr char kRefusalText[] =
    "Program %s jest połączony tylko przez wiersz poleceń (AutoLISP): ta funkcja wymaga obiektów "
    "ActiveX lub makr VBA i nie jest w nim dostępna.";

// Whether `line` is one LISP form: it begins with "(" and its parentheses,
// outside strings, close exactly at its end.
bool IsOneLispForm(const QString& line) {
  if (!line.startsWith(u'(')) return false;
  int depth = 0;
  bool inString = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (inString) {
      // A backslash inside a string skips the next character, so an escaped quote does not end the
      // string.
      if (c == u'\\') ++i;
      else if (c == u'"') inString = false;
      continue;
    }
    if (c == u'"') inString = true;
    else if (c == u'(') ++depth;
    else if (c == u')' && --depth == 0) return line.mid(i + 1).trimmed().isEmpty();
  }
  return false;
}

QString MarkerForm(const QString& markerPath) {
  // The trailing (princ) keeps the form's value from being echoed on the command line.
  return QStringLiteral("(progn (setq zm_wf (open ") + LispString(markerPath) +
         QStringLiteral(" \"w\")) (write-line \"1\" zm_wf) (close zm_wf) (setq zm_wf nil) (princ))");
}

}  // namespace

QStringList DefaultLispOnlyTitles() {
  return {QStringLiteral("BricsCAD"), QStringLiteral("Bricscad"), QStringLiteral("ARES Commander")};
}

QStringList LispOnlyTitles(const std::string& subKey) {
  // The user's titles win, as with every link setting; a value with none counts as missing.
  QStringList titles;
  // Machine first, then user: a later non-empty list replaces the earlier one. E.g. machine "A;B"
  // and user " ; " give A and B, because blank entries are dropped.
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    const QString value = QString::fromStdString(ReadRegistryString(root, MainKeyPath(subKey), kLispOnlyTitlesValue));
    QStringList read;
    for (const QString& title : value.split(u';'))
      if (!title.trimmed().isEmpty()) read << title.trimmed();
    if (!read.isEmpty()) titles = read;
  }
  return titles.isEmpty() ? DefaultLispOnlyTitles() : titles;
}

std::optional<LispOnlyWindow> FindLispOnlyWindow(Desktop& desktop, const QStringList& titles,
                                                 const QString& exclude) {
  const std::vector<DesktopWindow> windows = desktop.TopLevelWindows();
  // Titles form the outer loop, so title order sets priority: with both a BricsCAD and an ARES
  // Commander window open, BricsCAD wins whatever the window order.
  for (const QString& title : titles) {
    for (const DesktopWindow& window : windows) {
      if (!window.visible || window.title == exclude) continue;
      // startsWith is case-sensitive here, so every spelling needs an entry of its own.
      if (window.title.startsWith(title)) return LispOnlyWindow{window, title};
    }
  }
  return std::nullopt;
}

bool WorksByTypedText(LinkRoute route) {
  switch (route) {
    case LinkRoute::CommandText:
    case LinkRoute::TypedLisp:
    case LinkRoute::LispPicking:
    case LinkRoute::LispDump:
    case LinkRoute::LispMotionTail:
    case LinkRoute::LispWalk:
      return true;
    case LinkRoute::ActiveXWalk:
    case LinkRoute::VbaMacro:
    case LinkRoute::ObjectModel:
      break;
  }
  // Reached only by values outside the listed enumerators.
  return false;
}

QString LispOnlyRefusal(LinkRoute route, const QString& cadName) {
  if (WorksByTypedText(route)) return {};
  return FillPercentS(QString::fromStdString(TranslateMessage(kRefusalKey, kRefusalText)), {cadName});
}

QString TextWithMarker(const QString& text, const QString& markerPath) {
  QString body = text;
  while (body.endsWith(kEnter) || body.endsWith(kLineFeed)) body.chop(1);
  // After Escape, the marker form is typed on the same line, following the cancel.
  if (body.endsWith(kEscapeKey)) return body + MarkerForm(markerPath) + kEnter;
  // lastIndexOf gives -1 when there is no break, so cut is 0 and the whole body is the last line.
  const qsizetype cut = std::max(body.lastIndexOf(kEnter), body.lastIndexOf(kLineFeed)) + 1;
  const QString last = body.mid(cut);
  if (IsOneLispForm(last)) {
    // In one form: a form that asks the user (ssget, getpoint) takes its
    // answers before the marker is written, not the marker's text.
    return body.left(cut) + QStringLiteral("(progn ") + last + QLatin1Char(' ') +
           MarkerForm(markerPath) + QLatin1Char(')') + kEnter;
  }
  // An empty text still gets a marker, so a wait on it returns.
  if (body.isEmpty()) return MarkerForm(markerPath) + kEnter;
  // E.g. "_ZOOM\r_E\r" becomes "_ZOOM\r_E\r" followed by the marker form and Enter.
  return body + kEnter + MarkerForm(markerPath) + kEnter;
}

TypedCommandLine::TypedCommandLine(Desktop& desktop, QStringList titles, QString exclude, int waitMs)
    : desktop_(desktop), titles_(std::move(titles)), exclude_(std::move(exclude)), waitMs_(waitMs) {}

bool TypedCommandLine::Connect(const QString& service, const QString& /*topic*/) {
  // The topic is ignored; an empty service searches every configured title.
  const QStringList wanted = service.isEmpty() ? titles_ : QStringList{service};
  const std::optional<LispOnlyWindow> found = FindLispOnlyWindow(desktop_, wanted, exclude_);
  if (!found) {
    // Cleared on failure so that IsConnected and Execute no longer use a stale window.
    window_.reset();
    return false;
  }
  window_ = found->window;
  product_ = found->product;
  return true;
}

void TypedCommandLine::Disconnect() { window_.reset(); }

bool TypedCommandLine::IsConnected() const { return window_.has_value(); }

bool TypedCommandLine::WindowThere() const {
  if (!window_) return false;
  const std::vector<DesktopWindow> windows = desktop_.TopLevelWindows();
  // A window that is hidden, or whose id is no longer listed, counts as gone.
  return std::any_of(windows.begin(), windows.end(),
                     [&](const DesktopWindow& w) { return w.id == window_->id && w.visible; });
}

bool TypedCommandLine::Execute(const QString& text, bool wait) {
  if (!window_ || !WindowThere()) return false;
  if (!wait) {
    QString typed = text;
    // Enter is added unless the text already ends in Enter, a line feed or Escape; the result only
    // tells whether typing succeeded.
    if (!typed.endsWith(kEnter) && !typed.endsWith(kLineFeed) && !typed.endsWith(kEscapeKey))
      typed += kEnter;
    return desktop_.TypeText(window_->id, typed);
  }
  const std::string base = MakeExchangeFileName();
  if (base.empty()) return false;
  const QString marker = QFile::decodeName(QByteArray::fromStdString(base + ".tmp"));
  // A stale marker would end the wait before the program ran anything.
  QFile::remove(marker);
  if (!desktop_.TypeText(window_->id, TextWithMarker(text, marker))) return false;
  QDeadlineTimer deadline(waitMs_);
  QDeadlineTimer nextLook(kTypedWindowCheckMs);
  bool ran = false;
  // The marker is polled every 20 ms until waitMs_ runs out (120000 ms by default), and the window
  // is checked every 500 ms.
  while (!deadline.hasExpired()) {
    if (QFile::exists(marker)) {
      ran = true;
      break;
    }
    if (nextLook.hasExpired()) {
      // A program closed in the middle writes no marker: no need to wait on.
      if (!WindowThere()) break;
      nextLook.setRemainingTime(kTypedWindowCheckMs);
    }
    QThread::msleep(kMarkerPollMs);
  }
  // Removed whether or not it appeared, so the next wait starts clean.
  QFile::remove(marker);
  return ran;
}

}  // namespace velmora::cadlink
