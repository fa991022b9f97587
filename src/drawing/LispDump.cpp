/*
 * Reads a dump of AutoLISP entget lists, one group code line then one value line per pair, into
 * CmEntities. A code 0 pair starts an entity whose type picks the model entity built; its pairs up
 * to a code -1 pair go through ReadPair and ReadPoint, then FinishEntity. POLYLINE and LWPOLYLINE
 * entities gather bulges beside them and become polyarcs in FinishArcs, which runs before the next
 * entity is appended and after the last. VERTEX pairs extend the entity appended last, and ATTRIBs
 * become attributes of the last INSERT or POINT.
 */
#include "drawing/LispDump.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/Numbers.h"
#include "drawing/DumpLines.h"
#include "drawing/DumpValues.h"
#include "drawing/Justification.h"
#include "drawing/SimplifyEntity.h"

namespace velmora {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Entity types of the dump and how each is read.
enum class LispType { Line, Mline, Polyline, Lwpolyline, Insert, Point, Circle, Arc, Text, Mtext, Attrib, Vertex, Other };

// Exact, case-sensitive match; any other name is Other, and its pairs are read and dropped.
LispType TypeOf(std::string_view name) {
  struct Named { std::string_view name; LispType type; };
  static constexpr Named kTypes[] = {
      {"LINE", LispType::Line},       {"MLINE", LispType::Mline},   {"POLYLINE", LispType::Polyline},
      {"LWPOLYLINE", LispType::Lwpolyline}, {"INSERT", LispType::Insert}, {"POINT", LispType::Point},
      {"CIRCLE", LispType::Circle},   {"ARC", LispType::Arc},       {"TEXT", LispType::Text},
      {"MTEXT", LispType::Mtext},     {"ATTRIB", LispType::Attrib}, {"VERTEX", LispType::Vertex},
  };
  for (const Named& t : kTypes)
    if (t.name == name) return t.type;
  return LispType::Other;
}

bool IsTextType(LispType t) { return t == LispType::Text || t == LispType::Mtext || t == LispType::Attrib; }

// Group codes the model reads.
enum GroupCode : int {
  kEntityName = -1,
  kXData = -3,
  kNotANumber = -1000,
  kEntityType = 0,
  kString = 1,
  kName = 2,
  kHandle = 5,
  kLinetype = 6,
  kLayer = 8,
  kPoint = 10,
  kSecondPoint = 11,
  kHeight = 40,
  kScale = 41,
  kBulge = 42,
  kRotation = 50,
  kEndAngle = 51,
  kColour = 62,
  kFlags = 70,
  kFlags71 = 71,
  kHorizontal = 72,
  kVertical = 73,
  kAttribVertical = 74,
  kExtrusion = 210,
  kVertexCount = 90,
};
// Vertices reserved at most from a light polyline's count (the count is only a hint).
constexpr std::int64_t kMostReservedVertices = 1 << 16;
// Bit 1 of code 70 closes a POLYLINE or LWPOLYLINE; bit 2 of code 71 closes an MLINE, so 71 = 3
// closes it and 71 = 1 does not.
constexpr std::int64_t kClosedPolylineBit = 1;
constexpr std::int64_t kClosedMlineBit = 2;
constexpr std::int32_t kNoColour = -1;
constexpr CadPoint3 kMirroredExtrusion{0, 0, -1};

// A drawing angle (counter-clockwise) in the model's rotation sense.
double ModelRotation(double angle) {
  // Negated, then wrapped once by 2π: π/2 becomes 3π/2, and -π/2 becomes π/2.
  const double r = -angle;
  return r < 0 ? r + kTwoPi : r;
}

// "(x y z)" or "(x y)"; nullopt for a value without the parentheses.
std::optional<CadPoint3> ParsePointValue(std::string_view value) {
  if (value.size() < 2 || value.front() != '(' || value.back() != ')') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  // Missing coordinates stay 0, so (4 5) gives (4, 5, 0); numbers past the third are ignored, and
  // fewer than two give nullopt.
  double numbers[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (value.empty()) break;
    std::size_t used = 0;
    // The plain decimal fast path counts only when it consumes the whole token; otherwise the
    // token up to the next blank goes to ParseDumpReal.
    if (const auto plain = PlainDecimalPrefix(value, used); plain && (used == value.size() || value[used] == ' ')) {
      numbers[count++] = *plain;
      value.remove_prefix(used);
      continue;
    }
    const std::size_t blank = value.find(' ');
    numbers[count++] = ParseDumpReal(value.substr(0, blank));
    value.remove_prefix(blank == std::string_view::npos ? value.size() : blank);
  }
  if (count < 2) return std::nullopt;
  return CadPoint3{numbers[0], numbers[1], numbers[2]};
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
  }
  return true;
}

// A group code line as an integer, kNotANumber when it is not one. Codes are
// short: the plain form is read directly, anything else the general way.
int GroupCode(std::string_view line) {
  // Six digits cannot overflow an int, so the direct loop needs no range check: -3 gives -3, while
  // 1234567 or a lone - go to ParseDumpInt32.
  constexpr std::size_t kPlainDigits = 6;
  const bool negative = !line.empty() && line.front() == '-';
  std::string_view digits = negative ? line.substr(1) : line;
  if (!digits.empty() && digits.size() <= kPlainDigits) {
    int value = 0;
    bool plain = true;
    for (char c : digits) {
      if (c < '0' || c > '9') {
        plain = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (plain) return negative ? -value : value;
  }
  return ParseDumpInt32(line).value_or(kNotANumber);
}

// A polyarc without arcs as the plain polyline SimplifyEntity makes of it;
// the lists are moved, not copied.
std::unique_ptr<CmEntity> StraightPolyline(CmPolyarcEntity&& polyarc) {
  // Bulges are not carried over; ReadAll calls this only for a polyarc that IsStraight accepts.
  auto line = std::make_unique<CmPolylineEntity>();
  line->Closed = polyarc.Closed;
  line->LineStyle = std::move(polyarc.LineStyle);
  line->ElementId = std::move(polyarc.ElementId);
  line->XData = std::move(polyarc.XData);
  line->Color = polyarc.Color;
  line->LevelName = std::move(polyarc.LevelName);
  line->Vertices = std::move(polyarc.Vertices);
  return line;
}

class LispDumpReader {
 public:
  explicit LispDumpReader(DumpLines& lines) : lines_(lines) {}

  std::unique_ptr<CmEntities> ReadAll() {
    auto result = std::make_unique<CmEntities>();
    result_ = result.get();
    int code = 0;
    std::string_view value;
    while (NextPair(code, value)) {
      // Pairs after an entity's closing -1 and before the next code 0 are skipped here.
      if (code != kEntityType) continue;
      ReadEntity(TypeOf(value));
    }
    // The last polyline has no later Append to settle it, so its bulges are checked here.
    FinishArcs();
    // Polyarcs go only through IsStraight; any other item is replaced by SimplifyEntity's result
    // when it gives one.
    for (auto& item : result->Items) {
      if (item->Kind() == CmKind::Polyarc) {
        auto& polyarc = static_cast<CmPolyarcEntity&>(*item);
        if (IsStraight(polyarc)) item = StraightPolyline(std::move(polyarc));
      } else if (auto simple = SimplifyEntity(*item)) {
        item = std::move(simple);
      }
    }
    if (result->Count() == 0) return nullptr;
    return result;
  }

 private:
  // The polyline read last becomes a polyarc when one of its bulges is not 0;
  // a polyline without arcs stays as it is, as SimplifyEntity would leave it.
  void FinishArcs() {
    if (!arcCapable_) return;
    // One nonzero bulge is enough: bulges 0, 0.5, 0 make a polyarc, while all zeros leave the
    // polyline.
    const bool arcs = std::any_of(bulges_.begin(), bulges_.end(), [](double b) { return b != 0; });
    if (arcs) {
      auto polyarc = std::make_unique<CmPolyarcEntity>();
      CmPolylineEntity& line = *arcCapable_;
      polyarc->Closed = line.Closed;
      polyarc->LineStyle = std::move(line.LineStyle);
      polyarc->ElementId = std::move(line.ElementId);
      polyarc->XData = std::move(line.XData);
      polyarc->Color = line.Color;
      polyarc->LevelName = std::move(line.LevelName);
      polyarc->Vertices = std::move(line.Vertices);
      polyarc->Bulges = bulges_;
      // Replacing the item below destroys the polyline, so VERTEX pairs reaching it through last_
      // must go to the polyarc instead; lastSymbol_ never points at a polyline.
      if (last_ == arcCapable_) last_ = polyarc.get();
      // The slot is found by the index saved at Append, since the raw pointer alone cannot locate
      // it.
      result_->Items[arcCapableIndex_] = std::move(polyarc);
    }
    arcCapable_ = nullptr;
    bulges_.clear();
  }

  // The next code line and value line, both trimmed; false when no code line is left.
  bool NextPair(int& code, std::string_view& value) {
    std::string_view codeLine;
    if (!lines_.Next(codeLine)) return false;
    code = GroupCode(codeLine);
    value = TrimDumpValue(lines_.NextOrEmpty());
    return true;
  }

  // What the pairs of one entity go to.
  struct Target {
    LispType type = LispType::Other;
    CmEntity* entity = nullptr;  // nullptr: the pairs are read and dropped
    CmKind kind = CmKind::Group;  // the entity's, asked once
    // Horizontal and vertical numbers arrive in separate pairs, so they are kept here and mapped
    // together in FinishEntity; 0 and 0 give left-baseline.
    std::int32_t horizontal = 0;
    std::int32_t vertical = 0;
    std::optional<std::int32_t> attachment;
    bool mirrored = false;
  };

  void ReadEntity(LispType type) {
    Target t;
    t.type = type;
    std::unique_ptr<CmEntity> attribute;
    switch (type) {
      case LispType::Line: {
        auto line = std::make_unique<CmPolylineEntity>();
        line->Vertices.reserve(2);
        t.entity = Append(std::move(line));
        break;
      }
      case LispType::Mline: t.entity = Append(std::make_unique<CmPolylineEntity>()); break;
      case LispType::Polyline:
      case LispType::Lwpolyline:
        t.entity = Append(std::make_unique<CmPolylineEntity>());
        // Append has already settled any earlier pending polyline, so this one starts with empty
        // bulges_; its index is that of the item just added.
        arcCapable_ = static_cast<CmPolylineEntity*>(t.entity);
        arcCapableIndex_ = result_->Count() - 1;
        break;
      case LispType::Insert:
      case LispType::Point:
        t.entity = Append(std::make_unique<CmSymbolEntity>());
        lastSymbol_ = static_cast<CmSymbolEntity*>(t.entity);
        break;
      case LispType::Circle: t.entity = Append(std::make_unique<CmCircleEntity>()); break;
      case LispType::Arc: t.entity = Append(std::make_unique<CmArcEntity>()); break;
      case LispType::Text:
      case LispType::Mtext: t.entity = Append(std::make_unique<CmTextEntity>()); break;
      case LispType::Attrib:
        // An ATTRIB before any INSERT or POINT has no owner, and its pairs are dropped; otherwise
        // it is built apart, not in the result list.
        if (lastSymbol_) {
          attribute = std::make_unique<CmTextEntity>();
          t.entity = attribute.get();
        }
        break;
      case LispType::Vertex: t.entity = last_; break;
      case LispType::Other: break;
    }
    if (t.entity) t.kind = t.entity->Kind();
    int code = 0;
    std::string_view value;
    while (NextPair(code, value)) {
      // Only a code -1 pair ends the entity; a code 0 pair before it goes to ReadPair, which
      // ignores it.
      if (code == kEntityName) break;
      if (t.entity) ReadPair(t, code, value);
    }
    if (!t.entity) return;
    FinishEntity(t);
    if (attribute) lastSymbol_->Attributes.Add(std::move(attribute));
  }

  CmEntity* Append(std::unique_ptr<CmEntity> entity) {
    // Runs before the new entity is added and before the caller repoints arcCapable_, so the
    // pending bulges stay with their own polyline.
    FinishArcs();
    last_ = entity.get();
    result_->Add(std::move(entity));
    return last_;
  }

  void ReadPair(Target& t, int code, std::string_view value) {
    CmEntity& e = *t.entity;
    const CmKind kind = t.kind;
    const bool vertex = t.type == LispType::Vertex;
    auto* text = IsTextType(t.type) ? static_cast<CmTextEntity*>(&e) : nullptr;
    // Text, circle and arc views follow the dump type; the symbol view follows the kind but is
    // withheld for VERTEX, whose target may be an INSERT or POINT.
    auto* symbol = kind == CmKind::Symbol && !vertex ? static_cast<CmSymbolEntity*>(&e) : nullptr;
    auto* circle = (t.type == LispType::Circle || t.type == LispType::Arc) ? static_cast<CmCircleEntity*>(&e) : nullptr;
    auto* arc = t.type == LispType::Arc ? static_cast<CmArcEntity*>(&e) : nullptr;

    switch (code) {
      case kString:
        if (text) text->TextString = ReplaceAll(DumpText(value), "%%u", "");
        break;
      case kName:
        // Code 2 fills a different field per type: the symbol name, the ATTRIB's tag kept as
        // XData, or the MLINE style kept as LineStyle.
        if (symbol) symbol->SymbolName = DumpText(value);
        else if (t.type == LispType::Attrib) e.XData = DumpText(value);
        else if (t.type == LispType::Mline) static_cast<CmGraphicEntity&>(e).LineStyle = DumpText(value);
        break;
      case kHandle:
        // A VERTEX does not overwrite the polyline's own handle, layer and colour.
        if (!vertex) e.ElementId = DumpText(value);
        break;
      case kLinetype:
        if (t.type == LispType::Line || t.type == LispType::Polyline || t.type == LispType::Lwpolyline ||
            t.type == LispType::Insert || circle)
          static_cast<CmGraphicEntity&>(e).LineStyle = DumpText(value);
        break;
      case kLayer:
        if (!vertex) e.LevelName = DumpText(value);
        break;
      case kPoint:
      case kSecondPoint:
        ReadPoint(t, code, value);
        break;
      case kHeight:
        if (text) text->TextHeight = ParseDumpReal(value);
        if (circle) circle->Radius = ParseDumpReal(value);
        break;
      case kScale:
        if (t.type == LispType::Insert) symbol->SymbolScale = ParseDumpReal(value);
        // Uses the height already read, so code 40 must come before 41: height 2.5 and factor 0.8
        // give width 2.
        if (text) text->TextWidth = ParseDumpReal(value) * text->TextHeight;
        break;
      case kBulge:
        // A bulge belongs to the vertex pushed just before it, so it overwrites the last entry;
        // one before any vertex, or for a polyline no longer pending, is ignored.
        if ((t.type == LispType::Lwpolyline || vertex) && &e == arcCapable_ && !bulges_.empty())
          bulges_.back() = ParseDumpReal(value);
        break;
      case kRotation:
        // Insert and text rotations flip to the model's sense; an arc's start angle stays as
        // given.
        if (t.type == LispType::Insert) symbol->SymbolRotation = ModelRotation(ParseDumpReal(value));
        if (text) text->TextRotation = ModelRotation(ParseDumpReal(value));
        if (arc) arc->StartAngle = ParseDumpReal(value);
        break;
      case kEndAngle:
        if (arc) {
          // Relies on code 50 coming first; a negative sweep wraps once: start 3π/2 and end π/2
          // give π, and equal angles give 0.
          double sweep = ParseDumpReal(value) - arc->StartAngle;
          if (sweep < 0) sweep += kTwoPi;
          arc->SweepAngle = sweep;
        }
        break;
      case kColour:
        if (!vertex) e.Color = ParseDumpInt32(value).value_or(kNoColour);
        break;
      case kVertexCount:
        if (t.type == LispType::Lwpolyline && &e == arcCapable_) {
          // The count only sizes the reservations and is clamped to [0, 65536]: 200000 reserves
          // 65536, and a negative or unparsable count reserves nothing.
          const std::int64_t count = std::clamp<std::int64_t>(ParseDumpInteger(value).value_or(0), 0, kMostReservedVertices);
          arcCapable_->Vertices.reserve(static_cast<std::size_t>(count));
          bulges_.reserve(static_cast<std::size_t>(count));
        }
        break;
      case kFlags:
        if ((t.type == LispType::Lwpolyline || t.type == LispType::Polyline) &&
            (ParseDumpInteger(value).value_or(0) & kClosedPolylineBit))
          static_cast<CmPolylineEntity&>(e).Closed = true;
        break;
      case kFlags71:
        if (t.type == LispType::Mline && (ParseDumpInteger(value).value_or(0) & kClosedMlineBit))
          static_cast<CmPolylineEntity&>(e).Closed = true;
        if (t.type == LispType::Mtext) t.attachment = ParseDumpInt32(value);
        break;
      case kHorizontal:
        // Code 72 is kept for every text type; TEXT takes its vertical from 73, ATTRIB from 74,
        // and MTEXT uses neither.
        if (text) t.horizontal = ParseDumpInt32(value).value_or(0);
        break;
      case kVertical:
        if (t.type == LispType::Text) t.vertical = ParseDumpInt32(value).value_or(0);
        break;
      case kAttribVertical:
        if (t.type == LispType::Attrib) t.vertical = ParseDumpInt32(value).value_or(0);
        break;
      case kExtrusion:
        if (arc) {
          const auto normal = ParsePointValue(value);
          t.mirrored = normal && *normal == kMirroredExtrusion;
        }
        break;
      case kXData:
        // Only XData in a form LispXDataText knows is kept; any other form leaves XData unchanged.
        if (auto xdata = LispXDataText(value)) e.XData = DumpText(*xdata);
        break;
      default:
        break;
    }
  }

  void ReadPoint(Target& t, int code, std::string_view value) {
    const auto p = ParsePointValue(value);
    if (!p) return;
    CmEntity& e = *t.entity;
    switch (t.type) {
      case LispType::Line:
      case LispType::Lwpolyline:
      case LispType::Mline:
      case LispType::Vertex: {
        // A LINE takes both codes; LWPOLYLINE and VERTEX take only code 10, MLINE only code 11.
        const bool used = t.type == LispType::Line || (t.type == LispType::Mline ? code == kSecondPoint : code == kPoint);
        // The kind check keeps a VERTEX from adding to an INSERT, text or other non-polyline
        // appended before it.
        if (used && (t.kind == CmKind::Polyline || t.kind == CmKind::Polyarc)) {
          static_cast<CmPolylineEntity&>(e).AddVertex(p->x, p->y, p->z);
          // One 0 per vertex keeps bulges_ as long as the pending polyline's vertex list, as code
          // 42 and FinishArcs need.
          if (&e == arcCapable_) bulges_.push_back(0);
        }
        break;
      }
      case LispType::Insert:
      case LispType::Point:
        static_cast<CmSymbolEntity&>(e).Origin = *p;
        break;
      case LispType::Text:
      case LispType::Attrib:
      case LispType::Mtext:
        // MTEXT takes only code 10; a point with x and y both 0 is skipped, so an all-zero code 11
        // keeps the code 10 origin.
        if (t.type == LispType::Mtext && code != kPoint) break;
        if (p->x != 0 || p->y != 0) static_cast<CmTextEntity&>(e).Origin = *p;
        break;
      case LispType::Circle:
      case LispType::Arc:
        static_cast<CmCircleEntity&>(e).Centre = *p;
        break;
      default:
        break;
    }
  }

  static void FinishEntity(const Target& t) {
    if (t.type == LispType::Mtext) {
      if (t.attachment)
        if (auto code = MapMTextAttachment(*t.attachment)) static_cast<CmTextEntity*>(t.entity)->Justification = *code;
    } else if (t.type == LispType::Text || t.type == LispType::Attrib) {
      // Horizontal 1 with vertical 2 gives centre plus middle, code 30; horizontal 4 gives
      // centre-middle whatever the vertical.
      if (auto code = MapTextJustification(t.horizontal, t.vertical))
        static_cast<CmTextEntity*>(t.entity)->Justification = *code;
    } else if (t.type == LispType::Arc && t.mirrored) {
      // Seen from below: the same arc run the other way round. Applied at the
      // end because entget lists the extrusion before the angles.
      auto* arc = static_cast<CmArcEntity*>(t.entity);
      // Start 0 with sweep π/2 becomes start π/2 with sweep -π/2.
      arc->StartAngle += arc->SweepAngle;
      arc->SweepAngle = -arc->SweepAngle;
    }
  }

  DumpLines& lines_;
  CmEntities* result_ = nullptr;
  CmEntity* last_ = nullptr;
  // The POLYLINE or LWPOLYLINE read last, built as a plain polyline with its
  // bulges beside it: only one with an arc becomes a polyarc (FinishArcs).
  CmPolylineEntity* arcCapable_ = nullptr;
  std::size_t arcCapableIndex_ = 0;
  std::vector<double> bulges_;
  // The last INSERT or POINT; it is never reset, so every later ATTRIB attaches to it.
  CmSymbolEntity* lastSymbol_ = nullptr;
};

}  // namespace

std::optional<std::string> LispXDataText(std::string_view value) {
  static constexpr std::string_view kZelmat = "((ZELMAT (1000 . ";
  static constexpr std::string_view kMsg40 = "((MSG40 (1002 . {) (1000 . ";
  if (StartsWithNoCase(value, kZelmat)) {
    // 1005 items are read as 1000 strings and the joins between strings are dropped: ((ZELMAT
    // (1000 . abc) (1000 . def))) gives abcdef.
    std::string text = ReplaceAll(value.substr(kZelmat.size()), "(1005 . ", "(1000 . ");
    text = ReplaceAll(text, ") (1000 . ", "");
    const std::size_t end = text.find("))) ");
    if (end != std::string::npos) text.resize(end);
    else text.resize(text.size() >= 3 ? text.size() - 3 : 0);
    return text;
  }
  if (value.starts_with(kMsg40)) {
    std::string text = ReplaceAll(value.substr(kMsg40.size()), "(1005 . ", "(1000 . ");
    // Braced groups are joined by ; and the strings inside one group by =: ((MSG40 (1002 . {)
    // (1000 . a) (1000 . 1) (1002 . }) (1002 . {) (1000 . b) (1000 . 2) (1002 . }))) gives
    // a=1;b=2.
    text = ReplaceAll(text, ") (1002 . }) (1002 . {) (1000 . ", ";");
    text = ReplaceAll(text, ") (1000 . ", "=");
    return ReplaceAll(text, ") (1002 . })))", "");
  }
  return std::nullopt;
}

std::unique_ptr<CmEntities> ReadLispDump(const std::string& path) {
  DumpLines lines{std::filesystem::path(path)};
  if (!lines.Opened()) return nullptr;
  return LispDumpReader(lines).ReadAll();
}

std::unique_ptr<CmEntities> ReadLispDump(DumpLines& lines) { return LispDumpReader(lines).ReadAll(); }

std::unique_ptr<CmEntities> ReadLispDumpText(std::string_view text) {
  DumpLines lines(text);
  return LispDumpReader(lines).ReadAll();
}

}  // namespace velmora
