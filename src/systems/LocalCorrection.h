#pragma once
// The local correction of a catalogue system (its "localtrans" option): a
// complex polynomial in the centred, scaled coordinates, added to an offset.
// One direction of the option is used at each end of a transformation: the
// source block when the system is the source, the target block when it is
// the target.
#include <string_view>
#include <vector>

#include "controlpoints/Complex.h"

namespace velmora {

// Most complex coefficients one direction may hold; a longer option is malformed.
inline constexpr int kMaxLocalCorrectionTerms = 100;

struct LocalCorrection {
  double Scale = 0;    // s
  double CentreX = 0;  // x0, subtracted from X before scaling
  double CentreY = 0;  // y0
  double OffsetX = 0;  // X0, added to the real part of the sum
  double OffsetY = 0;  // Y0, added to the imaginary part
  std::vector<Tcomplex> Terms;  // c0 ... c(n-1); empty means no correction

  int TermCount() const { return static_cast<int>(Terms.size()); }
  bool HasTerms() const { return !Terms.empty(); }
};

enum class LocalCorrectionEnd { Source, Target };

// Reads one direction of a "localtrans" value: comma-separated numbers (each
// read with ParseNumber, so the decimal mark is "."), item 0 unused, item 1
// the term count n, then the source block and the target block of 5 + 2n
// numbers each (s, x0, y0, X0, Y0, c0.re, c0.im, ...). Returns false and
// leaves `out` without terms when the text is malformed: fewer than 12 items,
// n not a whole number in 0..kMaxLocalCorrectionTerms, or a count other than
// 4n + 12. n = 0 is well formed and gives no terms.
bool ParseLocalCorrection(std::string_view text, LocalCorrectionEnd end, LocalCorrection& out);

// Applies the correction to (X, Y): z = (X − x0)·s + i·(Y − y0)·s, then
// w = c0 + c1·z + c2·z² + c3·z⁴ + ... — a running power that starts at z and
// is squared after each term — and the result (X0 + re w, Y0 + im w). The
// catalogue files in use are written for this form. Without terms the point
// is left as it is.
void ApplyLocalCorrection(const LocalCorrection& correction, double& X, double& Y);

}  // namespace velmora
