/*
 * Ties the typed-text link into CadLink. Detection looks for a window of a LISP-only program and
 * tries one connection. Connecting turns OLE and VBA off and probes, through the TypedCommandLine
 * serving as the DDE client, whether the start-up routines are already defined. RefuseForLispOnly
 * stops routes that need more than typed text.
 */
#include "cadlink/LispOnlyLink.h"

#include <QFile>

#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/LispOnlyProgram.h"
#include "cadlink/LispRoutines.h"
#include "cadlink/Platforms.h"
#include "common/ExchangeFolder.h"

namespace velmora::cadlink {

QString RefuseForLispOnly(CadLink& link, LinkRoute route) {
  // For any other link every route is allowed.
  if (!link.lispOnly) return {};
  const QString message = LispOnlyRefusal(route, link.cadName);
  if (!message.isEmpty()) link.Log(message);
  return message;
}

bool FindLispOnlyProgram(CadLink& link) {
  Desktop* desktop = link.Services().desktop;
  // A missing desktop, or one that reports a reason for being unavailable, ends detection with the
  // link untouched.
  if (!desktop || !desktop->Unavailable().isEmpty()) return false;
  const std::optional<LispOnlyWindow> found =
      FindLispOnlyWindow(*desktop, LispOnlyTitles(), link.Services().applicationTitle);
  if (!found) return false;
  link.Log("Okno programu AutoLISP bez połączenia OLE/DDE: " + found->window.title);
  link.platform = kAutoCad;
  link.lispOnly = true;
  link.lispOnlyProduct = found->product;
  link.connectionOpen = false;
  // Platform and lispOnly are set before InitCadLink, which runs with them; once the link proves
  // alive the connection is closed again, since detection only confirms it.
  link.InitCadLink();
  if (link.linkAlive) {
    link.CloseCadConnection();
    return true;
  }
  link.platform = kNoPlatform;
  link.lispOnly = false;
  return false;
}

void ConnectLispOnlyProgram(CadLink& link) {
  // All three are cleared before OpenCadConnection, so it takes neither OLE nor a VBA macro.
  link.settings.useAxAuto = false;
  link.settings.useVbaMacro = false;
  link.settings.preferVbaMacro = false;
  link.OpenCadConnection();
  if (!link.linkAlive) return;
  const LispProbe probe = ProbeLispRoutines(link);
  if (!probe.answered) {
    link.Log("Program " + link.cadName + " nie wykonał wpisanego wyrażenia LISP");
    link.linkAlive = false;
    return;
  }
  if (probe.defined) {
    link.Log("Procedury ZM_* zdefiniowane przez plik startowy");
    link.Picking().MarkLispRoutinesLoaded();
  }
}

LispProbe ProbeLispRoutines(CadLink& link) {
  LispProbe probe;
  // Only a TypedCommandLine can run the probe; with any other client, both answers stay false.
  auto* typed = dynamic_cast<TypedCommandLine*>(link.Dde());
  if (!typed) return probe;
  const std::string base = MakeExchangeFileName();
  if (base.empty()) return probe;
  const QString answer = QFile::decodeName(QByteArray::fromStdString(base + ".tmp"));
  // Removed beforehand, so a file left by an earlier probe cannot pass for an answer.
  QFile::remove(answer);
  const int waitMs = typed->WaitMs();
  // The probe gets the short wait and the client's own wait is restored, so later long runs keep
  // theirs.
  typed->SetWaitMs(kLispProbeWaitMs);
  probe.answered = typed->Execute(LispRoutinesProbe(answer), true);
  typed->SetWaitMs(waitMs);
  // The answer file is written only when the stamp matches, so its presence after a run means the
  // routines are defined.
  probe.defined = probe.answered && QFile::exists(answer);
  QFile::remove(answer);
  return probe;
}

}  // namespace velmora::cadlink
