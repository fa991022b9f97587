#pragma once
// The stereographic planes of the 1965 zones 1-4 and GUGiK-80, obtained from
// the Gauss–Krüger plane by the conformal map z = 2R·tan(w / 2R), where
// w = (u − x0) + i·v is the Gauss–Krüger point relative to the zone centre.
namespace velmora {

// Gauss–Krüger (u, v) -> stereographic (u, v) relative to the centre.
void StereographicFromGaussKruger(long double radius, long double centreNorthing, long double& u,
                                  long double& v);

// Stereographic (u, v) -> Gauss–Krüger (u, v): w = 2R·atan(z / 2R) by its
// power series, truncated (real part to the 3rd order, imaginary part with
// the 5th-order terms and the leading 7th-order term). The truncation leaves
// a few millimetres at the far corners of a zone.
void GaussKrugerFromStereographic(long double radius, long double centreNorthing, long double& u,
                                  long double& v);

}  // namespace velmora
