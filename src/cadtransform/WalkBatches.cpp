/*
 * Batches the ActiveX walk's reads and writes. ReadEntities sends two batches. The first holds any
 * release calls, then each entity's Item with its ObjectName read on that Item. The second holds
 * the property gets and method calls that MembersOf picks by kind, and each result is paired with
 * its entity by the order it was asked. WriteBatch gathers chains of writes, linking each step to
 * the one before through `after`. Flush sends them as one batch and hands each continuation its
 * slice of the results.
 */
#include "cadtransform/WalkBatches.h"

#include <array>
#include <string_view>

#include "drawing/EntityRules.h"

namespace velmora::cadtransform {

using cadlink::BatchCall;
using cadlink::Variant;

// Linear search over the few members read; returns the first match, or null when the member was
// not read ahead.
const cadlink::LinkResult* EntityReads::Find(const QString& name) const {
  for (const auto& [member, result] : members)
    if (member == name) return &result;
  return nullptr;
}

namespace {

// The members the walk reads of an entity of this kind before it moves it.
const std::vector<QString>& MembersOf(WalkEntityKind kind, const DrawingTransformOptions& options) {
  // The lists are function statics, so the references returned stay valid for the program's life.
  static const std::vector<QString> kText{QStringLiteral("Rotation"), QStringLiteral("TextAlignmentPoint"),
                                          QStringLiteral("InsertionPoint"), QStringLiteral("GetBoundingBox")};
  static const std::vector<QString> kBlock{QStringLiteral("Rotation"), QStringLiteral("InsertionPoint")};
  static const std::vector<QString> kSkippedReference{QStringLiteral("Name"), QStringLiteral("GetBoundingBox")};
  static const std::vector<QString> kBox{QStringLiteral("GetBoundingBox")};
  static const std::vector<QString> kNone;
  switch (kind) {
    case WalkEntityKind::Text:
      return kText;
    case WalkEntityKind::Block:
      return kBlock;
    case WalkEntityKind::Image:
      // Images and references that are processed fall through to the bounding box alone. A skipped
      // image reads nothing, and a skipped reference reads its Name and bounding box.
      if (!options.processImages) return kNone;
      break;
    case WalkEntityKind::Reference:
      if (!options.processXrefs) return kSkippedReference;
      break;
    case WalkEntityKind::Generic:
      break;
  }
  return kBox;
}

// Only GetBoundingBox is sent as a method call; every other member is read as a property.
bool IsMethod(const QString& name) { return name == u"GetBoundingBox"; }

}  // namespace

// The kind of an entity by its object name, the name looked at where it is
// (object names are short ASCII): a character beyond ASCII stands as a byte
// no ASCII word holds, as in its UTF-8.
WalkEntityKind KindOfObjectName(const QString& name) {
  // Names of up to 64 characters are copied into a stack buffer with no allocation; longer ones go
  // through toStdString. For example, "AcDbText" keeps each character, while "é" (0xE9) becomes
  // byte 0x80.
  constexpr qsizetype kShortName = 64;
  if (name.size() > kShortName) return ClassifyObjectName(name.toStdString());
  std::array<char, kShortName> text;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    text[static_cast<std::size_t>(i)] = c < 0x80 ? static_cast<char>(c) : '\x80';
  }
  return ClassifyObjectName(std::string_view(text.data(), static_cast<std::size_t>(name.size())));
}

std::vector<EntityReads> ReadEntities(cadlink::Automation& automation, const Variant& space,
                                      qint64 base, qint64 first, qint64 end,
                                      const DrawingTransformOptions& options,
                                      std::vector<BatchCall> releases) {
  // Release calls lead the first batch, so entity e's Item result is at head + 2e and its
  // ObjectName at head + 2e + 1; with 3 releases, entity 1 reads results 5 and 6.
  std::vector<BatchCall> calls = std::move(releases);
  const std::size_t head = calls.size();
  calls.reserve(head + 2 * static_cast<std::size_t>(end - first));
  for (qint64 i = first; i < end; ++i) {
    const int item = static_cast<int>(calls.size());
    calls.push_back(BatchCall::Call(space, QStringLiteral("Item"), {Variant(base + i)}));
    // GetOn names the Item call's index in this batch, so ObjectName is read on the object that
    // call returns.
    calls.push_back(BatchCall::GetOn(item, QStringLiteral("ObjectName")));
  }
  cadlink::BatchResults named = automation.Batch(calls);

  std::vector<EntityReads> entities(static_cast<std::size_t>(end - first));
  calls.clear();
  std::vector<std::pair<std::size_t, QString>> asked;  // entity and member of each call
  for (std::size_t e = 0; e < entities.size(); ++e) {
    EntityReads& reads = entities[e];
    reads.item = std::move(named[head + 2 * e]);
    // An entity whose Item failed keeps no members and queues no reads.
    if (!reads.item.ok()) continue;
    const cadlink::LinkResult& name = named[head + 2 * e + 1];
    // A nameless entity is asked for its other name one call at a time.
    if (!name.ok() || name.value.ToString().isEmpty()) {
      // The failed or empty name result is kept as it came, and no member reads are queued for
      // this entity.
      reads.members.emplace_back(QStringLiteral("ObjectName"), name);
      continue;
    }
    const std::vector<QString>& members =
        MembersOf(KindOfObjectName(name.value.ToString()), options);
    reads.members.reserve(1 + members.size());
    reads.members.emplace_back(QStringLiteral("ObjectName"), std::move(named[head + 2 * e + 1]));
    for (const QString& member : members) {
      calls.push_back(IsMethod(member) ? BatchCall::Call(reads.item.value, member)
                                       : BatchCall::Get(reads.item.value, member));
      asked.emplace_back(e, member);
    }
  }
  // When no entity had a usable name, the second batch is not sent.
  if (calls.empty()) return entities;
  cadlink::BatchResults read = automation.Batch(calls);
  // Results come back in the order asked, so asked[c] names the entity and member that result c
  // belongs to.
  for (std::size_t c = 0; c < asked.size(); ++c)
    entities[asked[c].first].members.emplace_back(asked[c].second, std::move(read[c]));
  return entities;
}

void WriteBatch::AddChain(std::vector<BatchCall> chain, Done done) {
  const std::size_t first = calls_.size();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    BatchCall& call = chain[i];
    // Each step after the first points at its predecessor's index in calls_, offset by `first`
    // because chains accumulate. A chain of 3 added when calls_ holds 5 takes slots 5 to 7, with
    // after = 5 and 6 for its last two steps.
    if (i > 0) call.after = static_cast<int>(first + i - 1);
    calls_.push_back(std::move(call));
  }
  // The group's start and length let Flush cut this chain's results out of the batch.
  groups_.push_back({first, chain.size(), std::move(done)});
}

void WriteBatch::Flush() {
  if (calls_.empty()) return;
  const cadlink::BatchResults results = automation_.Batch(calls_);
  std::vector<Group> groups;
  // groups_ and calls_ are emptied before the continuations run, so a continuation that adds
  // chains starts the next batch rather than the one being reported.
  groups.swap(groups_);
  calls_.clear();
  const std::span<const cadlink::LinkResult> all(results);
  for (const Group& group : groups) group.done(all.subspan(group.first, group.count));
  // Only when no continuation added groups is the emptied vector's capacity handed back.
  if (groups_.empty()) {  // the next window's groups reuse the room
    groups.clear();
    groups_.swap(groups);
  }
}

}  // namespace velmora::cadtransform
