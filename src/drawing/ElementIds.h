#pragma once
// Identities of elements read from a MicroStation V8 dump: the dump names each
// element by its file position; the drawing knows it by its element ID, and
// the program's attached data hang on that ID.
#include <cstdint>
#include <optional>
#include <string>

#include "drawing/CmEntity.h"

namespace velmora {

// What the open drawing answers about its elements (the CAD link provides it).
class ElementLookup {
 public:
  virtual ~ElementLookup() = default;
  // The element ID of the element at `filePosition` in the active model;
  // nullopt when there is none or the CAD program fails.
  virtual std::optional<std::string> IdAtFilePosition(std::int64_t filePosition) = 0;
  // The program's attached data of the element with `elementId`; nullopt when
  // none is found or the CAD program fails.
  virtual std::optional<std::string> XDataOf(const std::string& elementId) = 0;
};

// For each top-level entity named by a file position (a non-negative integer):
// ElementId becomes the element's ID and XData its attached data. An entity
// whose element cannot be found or read keeps what it had.
void ResolveElementIds(CmEntities& group, ElementLookup& drawing);

}  // namespace velmora
