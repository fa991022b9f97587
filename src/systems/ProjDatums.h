#pragma once
// The datum names of the classic PROJ parameter syntax ("+datum=potsdam"),
// written out as the ellipsoid and +towgs84 parameters they stood for, so that
// a definition that names one of them carries its datum shift as it did with
// the classic interface (PROJ 9 maps such names to database datums without
// the shift).
#include <string>

namespace velmora {

// Replaces a "+datum=<name>" item whose name is in the classic datum table by
// "+ellps=<ellipsoid>" (unless the text already gives +ellps, +a or +R) and
// "+towgs84=<parameters>" (unless it already gives +towgs84 or +nadgrids).
// Other texts are returned unchanged.
std::string ExpandClassicDatum(const std::string& definition);

}  // namespace velmora
