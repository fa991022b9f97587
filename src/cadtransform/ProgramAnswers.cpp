#include "cadtransform/ProgramAnswers.h"

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"

namespace velmora::cadtransform {

bool CadProgramAnswers(cadlink::CadLink& link, cadlink::Automation& automation) {
  if (link.settings.useAxAuto && link.app.IsObject()) {
    try {
      automation.Get(link.app, QStringLiteral("Name"));
      return true;
    } catch (const cadlink::AutomationError&) {
      // refused, or an object of a connection that is gone: connect anew
    }
  }
  const bool wasOpen = link.connectionOpen;
  link.ReopenCadConnection();
  const bool alive = link.linkAlive;
  if (!wasOpen) link.CloseCadConnection();
  return alive;
}

}  // namespace velmora::cadtransform
