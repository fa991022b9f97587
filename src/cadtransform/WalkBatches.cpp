#include "cadtransform/WalkBatches.h"

#include "drawing/EntityRules.h"

namespace velmora::cadtransform {

using cadlink::BatchCall;
using cadlink::Variant;

const cadlink::LinkResult* EntityReads::Find(const QString& name) const {
  const auto found = members.find(name);
  return found == members.end() ? nullptr : &found->second;
}

namespace {

// The members the walk reads of an entity of this kind before it moves it.
std::vector<QString> MembersOf(WalkEntityKind kind, const DrawingTransformOptions& options) {
  switch (kind) {
    case WalkEntityKind::Text:
      return {QStringLiteral("Rotation"), QStringLiteral("TextAlignmentPoint"),
              QStringLiteral("InsertionPoint"), QStringLiteral("GetBoundingBox")};
    case WalkEntityKind::Block:
      return {QStringLiteral("Rotation"), QStringLiteral("InsertionPoint")};
    case WalkEntityKind::Image:
      if (!options.processImages) return {};
      break;
    case WalkEntityKind::Reference:
      if (!options.processXrefs) return {QStringLiteral("Name"), QStringLiteral("GetBoundingBox")};
      break;
    case WalkEntityKind::Generic:
      break;
  }
  return {QStringLiteral("GetBoundingBox")};
}

bool IsMethod(const QString& name) { return name == u"GetBoundingBox"; }

}  // namespace

std::vector<EntityReads> ReadEntities(cadlink::Automation& automation, const Variant& space,
                                      qint64 base, qint64 first, qint64 end,
                                      const DrawingTransformOptions& options,
                                      std::vector<BatchCall> releases) {
  std::vector<BatchCall> calls = std::move(releases);
  const std::size_t head = calls.size();
  for (qint64 i = first; i < end; ++i) {
    const int item = static_cast<int>(calls.size());
    calls.push_back(BatchCall::Call(space, QStringLiteral("Item"), {Variant(base + i)}));
    calls.push_back(BatchCall::GetOn(item, QStringLiteral("ObjectName")));
  }
  const cadlink::BatchResults named = automation.Batch(calls);

  std::vector<EntityReads> entities(static_cast<std::size_t>(end - first));
  calls.clear();
  std::vector<std::pair<std::size_t, QString>> asked;  // entity and member of each call
  for (std::size_t e = 0; e < entities.size(); ++e) {
    EntityReads& reads = entities[e];
    reads.item = named[head + 2 * e];
    if (!reads.item.ok()) continue;
    const cadlink::LinkResult& name = named[head + 2 * e + 1];
    reads.members.emplace(QStringLiteral("ObjectName"), name);
    // A nameless entity is asked for its other name one call at a time.
    if (!name.ok() || name.value.ToString().isEmpty()) continue;
    for (const QString& member : MembersOf(ClassifyObjectName(name.value.ToString().toStdString()), options)) {
      calls.push_back(IsMethod(member) ? BatchCall::Call(reads.item.value, member)
                                       : BatchCall::Get(reads.item.value, member));
      asked.emplace_back(e, member);
    }
  }
  if (calls.empty()) return entities;
  const cadlink::BatchResults read = automation.Batch(calls);
  for (std::size_t c = 0; c < asked.size(); ++c)
    entities[asked[c].first].members.emplace(asked[c].second, read[c]);
  return entities;
}

void WriteBatch::AddChain(std::vector<BatchCall> chain, Done done) {
  const std::size_t first = calls_.size();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    BatchCall& call = chain[i];
    if (i > 0) call.after = static_cast<int>(first + i - 1);
    calls_.push_back(std::move(call));
  }
  groups_.push_back({first, chain.size(), std::move(done)});
}

void WriteBatch::Flush() {
  if (calls_.empty()) return;
  const cadlink::BatchResults results = automation_.Batch(calls_);
  const std::vector<Group> groups = std::move(groups_);
  calls_.clear();
  groups_.clear();
  for (const Group& group : groups) {
    const auto from = results.begin() + static_cast<std::ptrdiff_t>(group.first);
    group.done(cadlink::BatchResults(from, from + static_cast<std::ptrdiff_t>(group.count)));
  }
}

}  // namespace velmora::cadtransform
