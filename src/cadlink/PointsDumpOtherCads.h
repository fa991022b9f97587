#pragma once
// The points dump of TurboCAD, DesignCAD and CorelDRAW, read entity by entity
// over their object models (the kind has been checked for the platform):
//   TurboCAD   the drawing's Graphics (0-based) or its Selection, by type name:
//              "GRAPHIC" vertices (kinds 1, 4), "TEXT" first vertex and Name
//              (kind 2), "INSERT" first vertex and Block.Name (kind 3),
//              "TCW30POINT" first vertex (kind 0)
//   DesignCAD  the document's Entities, by Type: 10 points (kinds 1, 4),
//              400-402 first point and Text (kind 2), 300 first point and Name
//              (kind 3); scope 1 takes the Selected entities
//   CorelDRAW  the shapes of the active layer (scope 2) or of every layer of
//              the active page (scope 1: the Selected ones): curves (type 3)
//              their nodes, connectors (type 19) start and end point as
//              "i x y 0 0" (kinds 1, 4); texts (type 6, kind 2) "x y 0 0" and
//              the story with every carriage return as ";" ("?" when it cannot
//              be read); coordinates with 10 decimals
// Scope 2 on TurboCAD and DesignCAD is the trailing run of entities on the
// layer of the last one. An entity that cannot be read is left out; nullopt
// when the drawing's collections cannot be read.
#include <optional>
#include <string>

namespace velmora::cadlink {

class CadLink;

std::optional<std::string> TurboCadPointsDump(CadLink& link, int kind, int scope);
std::optional<std::string> DesignCadPointsDump(CadLink& link, int kind, int scope);
std::optional<std::string> CorelDrawPointsDump(CadLink& link, int kind, int scope);

}  // namespace velmora::cadlink
