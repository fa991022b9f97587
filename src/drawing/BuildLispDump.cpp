#include "drawing/LispDump.h"

#include <string>
#include <string_view>

namespace velmora {
namespace {

// ZM_DUMP: writes every pair of each entity of the selection set (a POLYLINE
// followed by its VERTEX entities, an INSERT by its ATTRIB entities) to the
// file, points with 6 decimals and reals with 8. The pieces go around the
// selection and the path; "\n" in them is AutoLISP's own escape.
constexpr std::string_view kDumpHead =
    R"zm((defun ZM_DUMP (/ obj ff selset l len _zapisz _dxf)(defun _dxf (a b) (cdr (assoc a b)))(defun _zapisz  (ename / &)(foreach &  (entget ename'("*"))(princ (car &) ff)(princ "\n" ff)(cond((= -3 (car &))(princ (cdr &) ff))((listp (cdr &))(princ (strcat "(" (rtos (cadr &) 2 6) " " (rtos (caddr &) 2 6) (if (cadddr &) (strcat " " (rtos (cadddr &) 2 6)) "" ) ")" ) ff))((= 'REAL (type (cdr &))) (princ (rtos (cdr &) 2 8) ff))(T (princ (cdr &) ff)))(princ "\n" ff)))(if )zm";
constexpr std::string_view kDumpOpen =
    R"zm((progn (setq len (sslength selset) l 0))zm"
    R"zm((if (setq ff (open ")zm";
constexpr std::string_view kDumpTail =
    R"zm(" "w")))zm"
    R"zm((progn (while (< l len))zm"
    R"zm((setq obj (ssname selset l) l  (1+ l)))zm"
    R"zm((_zapisz obj))zm"
    R"zm((if (= (_dxf 0 (entget obj)) "POLYLINE"))zm"
    R"zm((while (= (_dxf 0 (entget (setq obj (entnext obj)))) "VERTEX") (_zapisz obj))))zm"
    R"zm((if (and (= (_dxf 0 (entget obj)) "INSERT"))zm"
    R"zm((= (_dxf 66 (entget obj)) 1)))zm"
    R"zm((while (= (_dxf 0 (entget (setq obj (entnext obj)))) "ATTRIB") (_zapisz obj)))))zm"
    R"zm((close ff)))))))zm"
    R"zm((ZM_DUMP))zm";

// Text inside an AutoLISP string literal.
std::string LispStringText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string BuildLispDump(int scope, std::string_view handle, std::string_view dumpPath) {
  std::string selection;
  switch (scope) {
    case 1: selection = "(setq selset (ssget))"; break;
    case 3:
    case 4: selection = "(setq selset (ssadd (handent \"" + LispStringText(handle) + "\")))"; break;
    default: selection = "(setq selset (ssget \"_X\"))"; break;
  }
  std::string text;
  text += kDumpHead;
  text += selection;
  text += kDumpOpen;
  text += LispStringText(dumpPath);
  text += kDumpTail;
  return text;
}

}  // namespace velmora
