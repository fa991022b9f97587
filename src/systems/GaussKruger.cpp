#include "systems/GaussKruger.h"

#include <cmath>
#include <limits>

// The elementary functions and the series sums run in double precision: the
// extended-precision library functions and x87 arithmetic cost several times
// as much, and the result differs from an all-extended evaluation of the same
// formulas by well under a micrometre (the sums are corrections of order 1e-3,
// so double leaves them exact to 1e-19; the main angles carry 1e-16 relative,
// a nanometre). Only the final scaling by A is done in extended precision.
namespace velmora {
namespace {

// The base of the logarithm in the isometric-latitude step, as the program
// has always used it (e rounded to 12 significant digits).
constexpr double kLogarithmBase = 2.71828182846;
// The transverse Mercator plane covers the hemisphere around the central
// meridian, from the equator to the poles: |ξ| <= π/2 and |Δλ| < π/2.
constexpr double kQuarterTurn = 1.57079632679489661923;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// 1 / ln(kLogarithmBase): η′ = ½·ln(r) / ln(base) = ½·ln(r)·k.
double LogBaseFactor() {
  static const double factor = 1.0 / std::log(kLogarithmBase);
  return factor;
}

// The series coefficients of an ellipsoid as doubles.
struct Series {
  double c[kKrugerTerms];
};
Series AsDouble(const long double (&c)[kKrugerTerms]) {
  Series s{};
  for (int k = 0; k < kKrugerTerms; ++k) s.c[k] = static_cast<double>(c[k]);
  return s;
}

// Σ(j=1..4) c_j·sin(2j·ζ) for complex ζ = ξ + iη, by Clenshaw summation
// (Karney 2011 eq. 56), given sin 2ξ, cos 2ξ, sinh 2η, cosh 2η. Returns the
// real part (the ξ correction: Σ c_j·sin 2jξ·cosh 2jη) and the imaginary part
// (the η correction: Σ c_j·cos 2jξ·sinh 2jη).
void KrugerSum(const Series& series, double sin2Xi, double cos2Xi, double sinh2Eta, double cosh2Eta,
               double& re, double& im) {
  // w = 2·cos 2ζ = 2(cos 2ξ·cosh 2η − i·sin 2ξ·sinh 2η)
  const double wr = 2.0 * cos2Xi * cosh2Eta;
  const double wi = -2.0 * sin2Xi * sinh2Eta;
  double b1r = 0, b1i = 0;  // b_{k+1}
  double b2r = 0, b2i = 0;  // b_{k+2}
  for (int k = kKrugerTerms - 1; k >= 0; --k) {
    const double br = series.c[k] + wr * b1r - wi * b1i - b2r;
    const double bi = wr * b1i + wi * b1r - b2i;
    b2r = b1r;
    b2i = b1i;
    b1r = br;
    b1i = bi;
  }
  // Σ = b_1·sin 2ζ, sin 2ζ = sin 2ξ·cosh 2η + i·cos 2ξ·sinh 2η.
  const double sr = sin2Xi * cosh2Eta;
  const double si = cos2Xi * sinh2Eta;
  re = b1r * sr - b1i * si;
  im = b1r * si + b1i * sr;
}

// Σ(j=1..4) c_j·sin(2j·χ) for real χ by Clenshaw summation.
double LatitudeSum(const Series& series, double sin2Chi, double cos2Chi) {
  const double w = 2.0 * cos2Chi;
  double b1 = 0, b2 = 0;
  for (int k = kKrugerTerms - 1; k >= 0; --k) {
    const double b = series.c[k] + w * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return b1 * sin2Chi;
}

// sin d, cos d and e^d for a small step d (the series corrections, below
// 2e-3 inside any zone) by Taylor polynomials exact to 1e-20 relative for
// |d| <= kSmallStep; larger steps call the library.
constexpr double kSmallStep = 1e-2;

void SinCosOfSum(double sinA, double cosA, double a, double d, double& sinSum, double& cosSum) {
  if (std::fabs(d) > kSmallStep) {
    sinSum = std::sin(a + d);
    cosSum = std::cos(a + d);
    return;
  }
  const double d2 = d * d;
  const double sinD =
      d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0 * (1.0 - d2 / 72.0))));
  const double cosD = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0 * (1.0 - d2 / 56.0)));
  sinSum = sinA * cosD + cosA * sinD;
  cosSum = cosA * cosD - sinA * sinD;
}

double ExpOfSum(double expA, double a, double d) {
  if (std::fabs(d) > kSmallStep) return std::exp(a + d);
  const double expD =
      1.0 +
      d * (1.0 +
           d / 2.0 *
               (1.0 +
                d / 3.0 * (1.0 + d / 4.0 * (1.0 + d / 5.0 * (1.0 + d / 6.0 * (1.0 + d / 7.0))))));
  return expA * expD;
}

// atanh y = ½·ln((1 + y)/(1 − y)); for |y| <= kSmallArgument by its series
// y + y³/3 + … + y²¹/21 (exact to 1e-21 relative), otherwise by log1p.
constexpr double kSmallArgument = 0.1;

double Atanh(double y) {
  if (std::fabs(y) > kSmallArgument) return 0.5 * std::log1p(2.0 * y / (1.0 - y));
  const double y2 = y * y;
  double sum = 1.0 / 21.0;
  for (int odd = 19; odd >= 1; odd -= 2) sum = 1.0 / odd + y2 * sum;
  return y * sum;
}

// e^x for |x| <= kSmallStep (Taylor to x⁷), else the library.
double ExpSmall(double x) { return ExpOfSum(1.0, 0.0, x); }

}  // namespace

Latitude MakeLatitude(long double radians) {
  const double phi = static_cast<double>(radians);
  return {radians, std::sin(phi), std::cos(phi)};
}

void GaussKrugerForward(const EllipsoidConstants& ell, const Latitude& phi,
                        long double deltaLambdaIn, long double& u, long double& v) {
  const double deltaLambda = static_cast<double>(deltaLambdaIn);
  const double e = static_cast<double>(ell.e);
  const double sinPhi = phi.sin;
  const double cosPhi = phi.cos;
  // Conformal latitude: T = tan(π/4 + χ/2) = tan(π/4 + φ/2)·((1 − e·sinφ)/(1 + e·sinφ))^(e/2),
  // with tan(π/4 + φ/2) = (1 + sinφ)/cosφ and the power as exp(−e·atanh(e·sinφ))
  // (|e·atanh(e·sinφ)| < 0.007 for every φ).
  const double power = ExpSmall(-e * Atanh(e * sinPhi));
  const double t = (1.0 + sinPhi) / cosPhi * power;
  // χ = 2·atan T − π/2: sinχ = (T² − 1)/(T² + 1), cosχ = 2T/(T² + 1).
  const double t2 = t * t;
  const double inverse = 1.0 / (t2 + 1.0);
  const double sinChi = (t2 - 1.0) * inverse;
  const double cosChi = 2.0 * t * inverse;

  const double sinLambda = std::sin(deltaLambda);
  const double cosLambda = std::cos(deltaLambda);
  if (!(cosLambda > 0.0)) {  // beyond the quarter turn from the central meridian: no plane point
    u = v = kNotANumber;
    return;
  }
  // ξ′ = atan(sinχ / (cosχ·cosΔλ)); from the tangent τ: sin ξ′ = τ/√(1+τ²), cos ξ′ = 1/√(1+τ²).
  const double tau = sinChi / (cosChi * cosLambda);
  const double xiPrime = std::atan(tau);
  const double cosXi = 1.0 / std::sqrt(1.0 + tau * tau);
  const double sinXi = tau * cosXi;
  // η′ = ½·ln r / ln(base), r = (1 + s)/(1 − s), s = cosχ·sinΔλ.
  const double s = cosChi * sinLambda;
  const double r = (1.0 + s) / (1.0 - s);
  const double lnR = 2.0 * Atanh(s);
  const double k = LogBaseFactor();
  const double etaPrime = 0.5 * lnR * k;
  // e^(2η′) = r^k = r·exp((k − 1)·ln r); |(k − 1)·ln r| < 1e-12, so exp(x) = 1 + x.
  const double e2Eta = r * (1.0 + (k - 1.0) * lnR);
  const double sinh2Eta = 0.5 * (e2Eta - 1.0 / e2Eta);
  const double cosh2Eta = 0.5 * (e2Eta + 1.0 / e2Eta);

  double dXi = 0, dEta = 0;
  KrugerSum(AsDouble(ell.alpha), 2.0 * sinXi * cosXi, (cosXi - sinXi) * (cosXi + sinXi), sinh2Eta,
            cosh2Eta, dXi, dEta);
  u = ell.A * (static_cast<long double>(xiPrime) + dXi);
  v = ell.A * (static_cast<long double>(etaPrime) + dEta);
}

void GaussKrugerInverse(const EllipsoidConstants& ell, long double u, long double v,
                        Latitude& phiOut, long double& deltaLambdaOut) {
  const double rectifyingRadius = static_cast<double>(ell.A);
  const double xi = static_cast<double>(u) / rectifyingRadius;
  const double eta = static_cast<double>(v) / rectifyingRadius;
  if (!(std::fabs(xi) <= kQuarterTurn)) {  // past a pole: no point of the ellipsoid
    phiOut.radians = phiOut.sin = phiOut.cos = kNotANumber;
    deltaLambdaOut = kNotANumber;
    return;
  }
  const double sinXi0 = std::sin(xi);
  const double cosXi0 = std::cos(xi);
  const double eEta0 = std::exp(eta);
  const double e2Eta = eEta0 * eEta0;
  double dXi = 0, dEta = 0;
  KrugerSum(AsDouble(ell.beta), 2.0 * sinXi0 * cosXi0, (cosXi0 - sinXi0) * (cosXi0 + sinXi0),
            0.5 * (e2Eta - 1.0 / e2Eta), 0.5 * (e2Eta + 1.0 / e2Eta), dXi, dEta);

  // g = 2·atan(e^η′) − π/2, the Gudermannian: cos g = 1/cosh η′, tan g = sinh η′.
  // sin ξ′, cos ξ′ and e^η′ follow from those of ξ and η and the small steps.
  const double eEta = ExpOfSum(eEta0, eta, dEta);
  const double sinhEta = 0.5 * (eEta - 1.0 / eEta);
  const double coshEta = 0.5 * (eEta + 1.0 / eEta);
  double sinXi = 0, cosXi = 0;
  SinCosOfSum(sinXi0, cosXi0, xi, dXi, sinXi, cosXi);
  // χ = asin(cos g·sin ξ′); cos χ = √(cos²ξ′ + sinh²η′)/cosh η′ ≥ 0.
  const double sinChi = sinXi / coshEta;
  const double cosChi = std::sqrt(cosXi * cosXi + sinhEta * sinhEta) / coshEta;
  const double chi = std::atan(sinChi / cosChi);  // cos χ >= 0
  const double dPhi = LatitudeSum(AsDouble(ell.delta), 2.0 * sinChi * cosChi,
                                  (cosChi - sinChi) * (cosChi + sinChi));
  phiOut.radians = static_cast<long double>(chi) + dPhi;
  SinCosOfSum(sinChi, cosChi, chi, dPhi, phiOut.sin, phiOut.cos);
  deltaLambdaOut = std::atan(sinhEta / cosXi);
}

}  // namespace velmora
