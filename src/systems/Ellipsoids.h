#pragma once
// The two reference ellipsoids of the built-in Polish systems, with the
// precomputed Krüger series coefficients of each. The values are the
// program's own constants and are used exactly as written here (they are not
// re-derived from a and f at run time).
namespace velmora {

// Number of terms kept in each Krüger / conformal-latitude series.
inline constexpr int kKrugerTerms = 4;

struct EllipsoidConstants {
  long double a;                    // semi-major axis, metres
  long double e;                    // first eccentricity
  long double A;                    // rectifying radius, metres
  long double alpha[kKrugerTerms];  // forward series (Krüger α1..α4)
  long double beta[kKrugerTerms];   // inverse series (Krüger β1..β4)
  long double delta[kKrugerTerms];  // conformal -> geodetic latitude (δ1..δ4)
};

// Krassowski 1940: the ellipsoid of the 1942, 1965 and GUGiK-80 systems.
inline constexpr EllipsoidConstants kKrassowski = {
    6378245.0L,
    0.0818133340169L,
    6367558.49687L,
    {8.376117571403e-4L, 7.606346141534e-7L, 1.197122824063e-9L, 2.441972616146e-12L},
    {-8.376121004223e-4L, -5.904168570212e-8L, -1.672768339465e-10L, -2.16649252299e-13L},
    {3.356069601754e-3L, 6.569986331658e-6L, 1.763896519657e-8L, 5.39737981693e-11L},
};

// GRS 80: the ellipsoid of the 2000 and 1992 systems (both frames).
inline constexpr EllipsoidConstants kGrs80 = {
    6378137.0L,
    0.0818191910428L,
    6367449.14577L,
    {8.377318247344e-4L, 7.608527788826e-7L, 1.197638019173e-9L, 2.44337624251e-12L},
    {-8.377321681641e-4L, -5.905869626083e-8L, -1.673488904988e-10L, -2.167737805597e-13L},
    {3.356551485597e-3L, 6.571873148459e-6L, 1.764656426454e-8L, 5.40048218776e-11L},
};

}  // namespace velmora
