#pragma once
// The drawing's entities as the TurboCAD, DesignCAD and CorelDRAW object
// models list them, for the link's points dump:
//   TurboCAD   Drawing.Graphics / Drawing.Selection (0-based Item, Count), a
//              graphic's Type name ("GRAPHIC", "TEXT", "INSERT", "TCW30POINT",
//              "ARC", "CIRCLE"), Layer.Name, Vertices (0-based) with X, Y, Z,
//              Name (a text's string), Block.Name, Selected
//   DesignCAD  Document.Entities (1-based Item, Count), an entity's Type (10
//              lines, 400/401 texts, 300 symbols, 1 points, 20 circles, 30 arcs),
//              Layer (a number), PointCount, Point(i) (1-based) with X, Y, Z,
//              Text, Name, Selected
//   CorelDRAW  Document.ActiveLayer, ActivePage.Layers (1-based), a layer's
//              Name and Shapes (1-based), a shape's Type (3 curves, 19
//              connectors = drawn LINEs, 6 texts, 7 groups = inserts), Selected,
//              Curve.Nodes (1-based) with PositionX, PositionY,
//              Connector.StartPoint / EndPoint, a text's PositionX, PositionY
//              and Text.Story.Text (paragraphs ended by a carriage return)
// Layers are the DXF layers; a page's layers come in the order they are first
// used, the active layer is the last entity's. `Selected` may be set, which is
// how tests (and the user, by script) select.
#include <optional>

#include "AutomationModel.h"

namespace cadsim {

// Document members of those platforms; nothing for any other name or platform.
std::optional<velmora::cadlink::LinkResult> OtherCadDocumentGet(SimContext& c, const QString& name);

}  // namespace cadsim
