#pragma once
// The ActiveX walk's calls in batches, so that a window of model space costs
// three exchanges with the CAD program rather than several per entity: the
// entities and their names come in one batch, what the walk reads of each
// entity by its kind in a second, and the writes of the window in a third,
// each entity's steps chained so that a step runs only after the one before it
// worked. Reads change nothing, so reading them ahead gives what reading them
// one by one gives; each entity's writes keep their order.
#include <QString>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "cadlink/Automation.h"
#include "drawing/DrawingTransformOptions.h"
#include "drawing/EntityRules.h"

namespace velmora::cadtransform {

// What was read of one entity of the window.
struct EntityReads {
  cadlink::LinkResult item;  // the entity from model space's Item
  // By member name ("ObjectName", "GetBoundingBox"...): a few at most.
  std::vector<std::pair<QString, cadlink::LinkResult>> members;
  // The result read ahead for `name`, if it was.
  const cadlink::LinkResult* Find(const QString& name) const;
};

// The kind of an entity by its object name (ClassifyObjectName), the name
// looked at where it is.
WalkEntityKind KindOfObjectName(const QString& name);

// Reads the entities at indexes [first, end) of model space (a collection
// counted from `base`): first their Item and ObjectName, then by kind the
// members the walk takes (Rotation, the text and insertion points, the name of
// a block that may be an external reference, GetBoundingBox). `releases` (the
// entities of the window before) go in the first batch.
std::vector<EntityReads> ReadEntities(cadlink::Automation& automation, const cadlink::Variant& space,
                                      qint64 base, qint64 first, qint64 end,
                                      const DrawingTransformOptions& options,
                                      std::vector<cadlink::BatchCall> releases);

// Writes gathered for one batch. Each group is a chain of calls on one entity
// (a step runs only when the one before it worked) and a continuation that
// gets the chain's results once the batch has been sent.
class WriteBatch {
 public:
  using Done = std::function<void(std::span<const cadlink::LinkResult> chain)>;
  explicit WriteBatch(cadlink::Automation& automation) : automation_(automation) {}
  void AddChain(std::vector<cadlink::BatchCall> chain, Done done);
  // Sends what was gathered and runs the continuations in the order added.
  void Flush();
  bool Empty() const { return calls_.empty(); }

 private:
  struct Group {
    std::size_t first, count;
    Done done;
  };
  cadlink::Automation& automation_;
  std::vector<cadlink::BatchCall> calls_;
  std::vector<Group> groups_;
};

}  // namespace velmora::cadtransform
