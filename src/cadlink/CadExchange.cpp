#include "cadlink/CadExchange.h"

#include "cadlink/CadLink.h"

namespace velmora::cadlink {

CadExchange::CadExchange(CadLink& link) : link_(link) {}

int CadExchange::SendCadCommand(const QString&, bool) { return kNotPossible; }
int CadExchange::RunLisp(const QString&) { return kNotPossible; }
int CadExchange::RunBasicMacro(const QStringList&, bool) { return kNotPossible; }
int CadExchange::WaitForMacroQueue() { return kNotPossible; }
int CadExchange::RunVbaMacro(const QString&) { return kNotPossible; }
bool CadExchange::VbaRequest(const QString&, const QStringList&, const QString&, QStringList*) {
  return false;
}
QString CadExchange::GetActiveDrawingName() { return {}; }
int CadExchange::OpenDrawing(const QString&) { return kNotPossible; }
void CadExchange::ChooseVbaProject() {}
void CadExchange::RunVbaCheck() {}
bool CadExchange::StartCancelWindow(const QString&, const QString&, const QString&, const QString&,
                                    bool) {
  return false;
}
Variant CadExchange::ElementFromHandle(const QString&, int) { return {}; }
QString CadExchange::HandleOfElement(const Variant&) { return {}; }
int CadExchange::SetCadVariable(const QString&, const Variant&) { return kNotPossible; }
int CadExchange::ResetCadCommand(bool) { return kNotPossible; }

}  // namespace velmora::cadlink
