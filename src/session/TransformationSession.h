#pragma once
// One transformation set-up, shared by the desktop window and the
// command-line tool: PrepareTransformation once before a piece of work, then
// TransformPoint for every point. Between systems it drives the engine; with
// control points it hands over to the control-point fit.
#include <memory>
#include <string>

#include "common/PointTransform.h"
#include "session/ControlPointTransformation.h"
#include "session/TransformationKind.h"

namespace velmora {

class Catalogue;
class TransformationEngine;
class UserDialogs;

// What the main window's first page holds at preparation time.
struct TransformationSettings {
  int kind = kKindBetweenSystems;  // 0..5, see TransformationKind.h
  std::string sourceName;          // "Układ pierwotny:"
  std::string targetName;          // "Układ wtórny:"
  bool globalCorrections = false;  // "Korekty globalne"
  bool hausbrandt = false;         // "Poprawki Hausbrandta"
};

inline constexpr const char* kInvalidSystemsText = "Nieprawidłowe określenie układów";
// How far the extent window of a control-point kind reaches beyond the box of
// the control points the fit used, on every side.
inline constexpr double kControlPointWindowMargin = 10000;
// Decimals of results: projected coordinates, and latitude/longitude in degrees.
inline constexpr int kProjectedDecimals = 3;
inline constexpr int kDegreeDecimals = 8;

class TransformationSession : public PointTransform {
 public:
  TransformationSession(TransformationEngine& engine, Catalogue& catalogue, UserDialogs& dialogs);

  // The control-point fit used for kinds 1..5 (none: those kinds fail).
  void SetControlPoints(ControlPointTransformation* controlPoints) {
    controlPoints_ = controlPoints;
  }

  // Prepares a piece of work. Clears ResultInDegrees and the summary, then
  // fits the control points (kinds 1..5) or reads the catalogue once and
  // prepares the engine between the two systems, and sets the extent window
  // and the target area. Shows the messages of the fit or of the engine; on
  // a failure between systems then "Nieprawidłowe określenie układów" as an
  // error box. True when prepared.
  bool PrepareTransformation(const TransformationSettings& settings);

  // The prepared transformation on its own (its own PROJ objects, a copy of
  // the fit): a point service or a background run uses it while this session
  // is prepared again. Null when nothing is prepared.
  std::unique_ptr<PointTransform> Freeze() const;

  // One point (X northing/latitude, Y easting/longitude). A point that cannot
  // be transformed (not prepared, an arithmetic fault, a non-finite result,
  // a point PROJ refuses) gives (0, 0) with ok false. Never shows anything.
  TransformedPoint TransformPoint(double X, double Y);

  // PointTransform.
  ExtentWindow Window() const override { return window_; }
  // The target system's catalogue extent (empty for control points and for a
  // system without one).
  ExtentWindow TargetArea() const override { return targetArea_; }
  bool ResultInDegrees() const override { return resultInDegrees_; }
  TransformedPoint Transform(double x, double y) override { return TransformPoint(x, y); }

  bool IsPrepared() const { return prepared_; }
  int Kind() const { return kind_; }
  // The summary of the latest successful preparation (empty before one).
  const std::string& Summary() const { return summary_; }
  // Decimals to write results with: 8 for degrees, else 3.
  int ResultDecimals() const { return resultInDegrees_ ? kDegreeDecimals : kProjectedDecimals; }
  // A result written with FormatFixed and ResultDecimals().
  std::string FormatResult(double value) const;

 private:
  void Reset();

  TransformationEngine* engine_;
  Catalogue* catalogue_;
  UserDialogs* dialogs_;
  ControlPointTransformation* controlPoints_ = nullptr;

  bool prepared_ = false;
  int kind_ = kKindBetweenSystems;
  bool resultInDegrees_ = false;
  ExtentWindow window_;
  ExtentWindow targetArea_;
  std::string summary_;
};

}  // namespace velmora
