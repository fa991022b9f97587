#pragma once
// The Helmert (similarity) fit: rotation, one scale and a shift, by least
// squares on coordinates reduced to their centroids.
#include <span>

#include "controlpoints/ControlPoint.h"

namespace velmora {

struct HelmertResult {
  bool ok = false;             // false for fewer than 2 points or coinciding source points
  long double mXp = 0, mYp = 0;  // source centroid
  long double a0 = 0, b0 = 0;    // target centroid
  long double U = 0, V = 0;      // U = m·sin α, V = m·cos α
  long double Scale = 0;         // m
  long double Angle = 0;         // α in degrees
  ResidualSummary accuracy;
};

// Fits the points and writes their residuals vX, vY. The program-wide fit is
// not touched (the drawing transformation calls it for local rotation and scale).
HelmertResult FitHelmert(std::span<ControlPoint> points);

// X' = a0 + V·(X − mXp) − U·(Y − mYp); Y' = b0 + U·(X − mXp) + V·(Y − mYp).
void ApplyHelmert(const HelmertResult& fit, long double x, long double y, long double& xOut,
                  long double& yOut);

}  // namespace velmora
