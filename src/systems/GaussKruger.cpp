#include "systems/GaussKruger.h"

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// The base of the logarithm in the isometric-latitude step, as the program
// has always used it (e rounded to 12 significant digits).
constexpr long double kLogarithmBase = 2.71828182846L;

}  // namespace

void GaussKrugerForward(const EllipsoidConstants& ell, long double phi, long double deltaLambda,
                        long double& u, long double& v) {
  const long double e = ell.e;
  const long double eSinPhi = e * std::sin(phi);
  // Conformal latitude χ.
  const long double chi =
      2.0L * std::atan(std::tan(kPi / 4.0L + phi / 2.0L) *
                       std::pow((1.0L - eSinPhi) / (1.0L + eSinPhi), e / 2.0L)) -
      kPi / 2.0L;
  const long double sinChi = std::sin(chi);
  const long double cosChi = std::cos(chi);
  // Spherical transverse Mercator on the conformal sphere.
  const long double xiPrime = std::atan(sinChi / (cosChi * std::cos(deltaLambda)));
  const long double s = cosChi * std::sin(deltaLambda);
  const long double etaPrime = 0.5L * std::log((1.0L + s) / (1.0L - s)) / std::log(kLogarithmBase);
  // Krüger series to the ellipsoid.
  long double xi = xiPrime;
  long double eta = etaPrime;
  for (int j = 1; j <= kKrugerTerms; ++j) {
    const long double k = 2.0L * j;
    xi += ell.alpha[j - 1] * std::sin(k * xiPrime) * std::cosh(k * etaPrime);
    eta += ell.alpha[j - 1] * std::cos(k * xiPrime) * std::sinh(k * etaPrime);
  }
  u = ell.A * xi;
  v = ell.A * eta;
}

void GaussKrugerInverse(const EllipsoidConstants& ell, long double u, long double v,
                        long double& phi, long double& deltaLambda) {
  const long double xi = u / ell.A;
  const long double eta = v / ell.A;
  long double xiPrime = xi;
  long double etaPrime = eta;
  for (int j = 1; j <= kKrugerTerms; ++j) {
    const long double k = 2.0L * j;
    xiPrime += ell.beta[j - 1] * std::sin(k * xi) * std::cosh(k * eta);
    etaPrime += ell.beta[j - 1] * std::cos(k * xi) * std::sinh(k * eta);
  }
  // Gudermannian of η′.
  const long double g = 2.0L * std::atan(std::exp(etaPrime)) - kPi / 2.0L;
  const long double chi = std::asin(std::cos(g) * std::sin(xiPrime));
  phi = chi;
  for (int j = 1; j <= kKrugerTerms; ++j) {
    phi += ell.delta[j - 1] * std::sin(2.0L * j * chi);
  }
  deltaLambda = std::atan(std::tan(g) / std::cos(xiPrime));
}

}  // namespace velmora
