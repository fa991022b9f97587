#pragma once
// Shared pieces of the dump-reader fuzz targets: the model written out as
// text, so that two readings can be compared, and the dump read back through
// a stream in small chunks.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "drawing/CmEntity.h"
#include "drawing/DumpLines.h"

namespace velmora::fuzz {

inline void Describe(const CmEntity& e, std::string& out) {
  out += std::to_string(static_cast<int>(e.Kind())) + "|" + e.LevelName + "|" + std::to_string(e.Color) + "|" +
         e.ElementId + "|" + e.XData + "|";
  const auto point = [&out](const CadPoint3& p) {
    out += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ";";
  };
  switch (e.Kind()) {
    case CmKind::Group:
      for (const auto& member : static_cast<const CmEntities&>(e).Items) Describe(*member, out);
      break;
    case CmKind::Polyarc:
      if (static_cast<const CmPolyarcEntity&>(e).Bulges.size() != static_cast<const CmPolyarcEntity&>(e).Vertices.size())
        std::abort();  // the lists must stay parallel
      for (double b : static_cast<const CmPolyarcEntity&>(e).Bulges) out += std::to_string(b) + ",";
      [[fallthrough]];
    case CmKind::Polyline:
      for (const auto& p : static_cast<const CmPolylineEntity&>(e).Vertices) point(p);
      break;
    case CmKind::Symbol: {
      const auto& s = static_cast<const CmSymbolEntity&>(e);
      out += s.SymbolName;
      point(s.Origin);
      Describe(s.Attributes, out);
      break;
    }
    case CmKind::Circle:
    case CmKind::Arc:
      point(static_cast<const CmCircleEntity&>(e).Centre);
      break;
    case CmKind::Text: {
      const auto& t = static_cast<const CmTextEntity&>(e);
      out += t.TextString + std::to_string(t.Justification);
      point(t.Origin);
      break;
    }
  }
  out += "\n";
}

inline std::string Describe(const std::unique_ptr<CmEntities>& entities) {
  std::string out = entities ? "" : "none";
  if (entities) Describe(*entities, out);
  return out;
}

// The dump read through a stream over a copy of the bytes, `chunk` bytes at a time.
template <typename Reader>
std::unique_ptr<CmEntities> ReadInChunks(std::string_view bytes, std::size_t chunk, Reader read) {
  std::string copy(bytes);
  std::FILE* stream = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
  if (!stream) return nullptr;
  DumpLines lines(stream, chunk);
  return read(lines);
}

}  // namespace velmora::fuzz
