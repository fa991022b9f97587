#pragma once
// The drawing model: elements read out of the drawing open in a CAD program.
// A small class tree; every list owns its members by value or by unique
// pointer, so nothing can leak or be freed twice. Angles are radians.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/CadPoint3.h"

namespace velmora {

// The exact class of an entity (a polyarc is also a polyline by inheritance;
// code that must tell them apart asks Kind()).
enum class CmKind { Group, Polyline, Polyarc, Symbol, Circle, Arc, Text };

class CmEntity {
 public:
  virtual ~CmEntity() = default;
  virtual CmKind Kind() const = 0;

  std::string LevelName;  // MicroStation level name or AutoCAD layer name
  std::int32_t Color = 0;  // 0 when not read, -1 when the dump's value is not a number
  std::string ElementId;  // file position or element ID; AutoCAD entity handle
  std::string XData;      // attached data of the program's own application

 protected:
  CmEntity() = default;
  CmEntity(const CmEntity&) = default;
  CmEntity& operator=(const CmEntity&) = default;
};

// An owning, ordered group of entities.
class CmEntities : public CmEntity {
 public:
  CmEntities() = default;
  CmEntities(CmEntities&&) = default;
  CmEntities& operator=(CmEntities&&) = default;
  // Members are freed last first.
  ~CmEntities() override;
  CmKind Kind() const override { return CmKind::Group; }

  // The member at 0-based `id`, or nullptr when out of range.
  CmEntity* GetEntity(std::size_t id) const;
  std::size_t Count() const { return Items.size(); }
  // Appends and takes ownership; returns the new member's index.
  std::size_t Add(std::unique_ptr<CmEntity> entity);
  // Takes the member at `id` out of the group (its place is removed).
  std::unique_ptr<CmEntity> Take(std::size_t id);

  std::vector<std::unique_ptr<CmEntity>> Items;
};

class CmGraphicEntity : public CmEntity {
 public:
  std::string LineStyle;  // MicroStation style, AutoCAD linetype or multiline style

 protected:
  CmGraphicEntity() = default;
};

class CmPolylineEntity : public CmGraphicEntity {
 public:
  CmKind Kind() const override { return CmKind::Polyline; }
  virtual void AddVertex(double x, double y, double z);

  bool Closed = false;  // the last vertex joins the first; the first is not repeated
  std::vector<CadPoint3> Vertices;
};

// A polyline with circular arc segments: Bulges[i] = tan(sweep / 4) of the
// segment from vertex i to i + 1 (0 straight, positive counter-clockwise);
// the last bulge belongs to the closing segment of a closed polyarc.
class CmPolyarcEntity : public CmPolylineEntity {
 public:
  CmKind Kind() const override { return CmKind::Polyarc; }
  // Appends a bulge 0 and the vertex, so both lists stay parallel.
  void AddVertex(double x, double y, double z) override;
  void AddArcVertex(double x, double y, double z, double bulge);

  std::vector<double> Bulges;
};

class CmSymbolEntity : public CmGraphicEntity {
 public:
  CmKind Kind() const override { return CmKind::Symbol; }

  std::string SymbolName;  // cell or block name; empty for a point marker
  CadPoint3 Origin;
  double SymbolRotation = 0;
  double SymbolScale = 1.0;
  CmEntities Attributes;
};

class CmCircleEntity : public CmGraphicEntity {
 public:
  CmKind Kind() const override { return CmKind::Circle; }

  CadPoint3 Centre;
  double Radius = 0;
};

// Runs from StartAngle (counter-clockwise from +x) to StartAngle + SweepAngle.
class CmArcEntity : public CmCircleEntity {
 public:
  CmKind Kind() const override { return CmKind::Arc; }

  double StartAngle = 0;
  double SweepAngle = 0;  // negative: clockwise
};

// Not graphic: a text has no line style.
class CmTextEntity : public CmEntity {
 public:
  CmKind Kind() const override { return CmKind::Text; }

  std::string TextString;
  CadPoint3 Origin;
  double TextRotation = 0;
  double TextHeight = 1.0;
  double TextWidth = 1.0;     // character width
  std::int32_t Justification = 0;  // see drawing/Justification.h
};

// True for a polyline, and for a polyarc with no bulge other than 0.
bool IsStraight(const CmEntity& entity);
// False for texts and groups: only graphic entities have a LineStyle.
bool IsGraphic(const CmEntity& entity);
// The line style of a graphic entity, nullptr for any other.
std::string* LineStyleOf(CmEntity& entity);

// The arc as a two-vertex polyarc: the start point with bulge tan(sweep / 4),
// then the end point with bulge 0; z of both is the centre's.
std::unique_ptr<CmPolyarcEntity> ArcToPolyarc(const CmArcEntity& arc);

}  // namespace velmora
