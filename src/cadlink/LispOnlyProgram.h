#pragma once
// AutoLISP programs of Linux (BricsCAD for Linux, ARES Commander and others
// that run AutoLISP) serve none of the link's sockets. The link finds such a
// program's window by its title and types command and LISP text into its
// command line (TypedCommandLine, in place of the DDE conversation), reading
// the answer files as it does everywhere. Only routes made of typed text work
// there: this file decides which.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "cadlink/DdeClient.h"
#include "cadlink/Desktop.h"
#include "cadlink/LinkSettings.h"

namespace velmora::cadlink {

// The main key's value that replaces the built-in title beginnings: titles
// separated by ";", looked for in that order.
inline constexpr char kLispOnlyTitlesValue[] = "dcLispOnlyTitles";

// "BricsCAD", "Bricscad", "ARES Commander".
QStringList DefaultLispOnlyTitles();
// The titles of the settings (the defaults when the value is missing or empty).
QStringList LispOnlyTitles(const std::string& subKey = kDefaultSubKey);

struct LispOnlyWindow {
  DesktopWindow window;
  QString product;  // the title beginning that matched: the link's CAD name
};

// The first visible window whose title begins with one of `titles`, skipping
// the title `exclude` (the program's own window).
std::optional<LispOnlyWindow> FindLispOnlyWindow(Desktop& desktop, const QStringList& titles,
                                                 const QString& exclude = {});

// The link's ways of reaching a drawing, as far as such a program is concerned.
enum class LinkRoute {
  CommandText,     // command lines typed into the command line
  TypedLisp,       // LISP typed, or loaded from a file by a typed (load ...)
  LispPicking,     // ZM_GET_POINT2, ZM_GET_RECT, ZM_GET_ELEM
  LispDump,        // ZM_DUMP
  LispMotionTail,  // move, rotate and scale commands by entity handle
  LispWalk,        // ZM_DUMP read, transformed here, written back by ZM_PUT and the tail
  ActiveXWalk,     // the walk over model space through the object model
  VbaMacro,        // VBA projects and the Kadrix_*.tmp requests
  ObjectModel,     // any other call on the application's objects
};

// Whether the route works with nothing but typed text.
bool WorksByTypedText(LinkRoute route);

// The message of a route refused for program `cadName`; empty when it works.
QString LispOnlyRefusal(LinkRoute route, const QString& cadName);

// How long a typed text that is waited for may run (ZM_DUMP of a large drawing
// takes a while), and how often the window is looked for meanwhile.
inline constexpr int kTypedWaitMs = 120000;
inline constexpr int kTypedWindowCheckMs = 500;

// The conversation with such a program: Connect finds its window (the service
// is a title beginning, or empty for any of `titles`); Execute types the text,
// ending it with Enter, and with `wait` returns once the program has run it:
// the last LISP form is typed inside a progn that then writes a marker file
// (any other last line is followed by a line of its own that does), and the
// marker is awaited while the window is there.
class TypedCommandLine : public DdeClient {
 public:
  TypedCommandLine(Desktop& desktop, QStringList titles, QString exclude = {},
                   int waitMs = kTypedWaitMs);
  bool Connect(const QString& service, const QString& topic) override;
  void Disconnect() override;
  bool IsConnected() const override;
  bool Execute(const QString& text, bool wait) override;

  // The product whose window was found last.
  const QString& Product() const { return product_; }
  int WaitMs() const { return waitMs_; }
  void SetWaitMs(int ms) { waitMs_ = ms; }

 private:
  bool WindowThere() const;

  Desktop& desktop_;
  QStringList titles_;
  QString exclude_;
  int waitMs_;
  std::optional<DesktopWindow> window_;
  QString product_;
};

// Text typed with `wait`: the text ending with Enter, its last LISP form
// wrapped so that it writes `markerPath` once it has run.
QString TextWithMarker(const QString& text, const QString& markerPath);

}  // namespace velmora::cadlink
