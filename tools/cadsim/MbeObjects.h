#pragma once
// The MicroStation side of the simulator's BASIC macros: MbeSendCommand and the
// other Mbe procedures, MbeSession, MbeDgnInfo and MbeState over one session.
#include <string>

#include "CadSession.h"

namespace cadsim {

// Runs a macro's source as MicroStation does after the "MACRO" key-in; the
// error that stopped it, empty when it ran to its end.
std::string RunMicroStationMacro(CadSession& session, const std::string& source);

}  // namespace cadsim
