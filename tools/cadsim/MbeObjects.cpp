#include "MbeObjects.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <map>

#include "BasicMacro.h"
#include "MbeTransform.h"

namespace cadsim {
namespace {

// MbeState.InputType values and the status of the Mbe functions.
enum MbeInput { kSuccess = 0, kDataPointInput = 1, kKeyinInput = 2, kResetInput = 3, kCommandInput = 4 };

class MbeHost : public BasicHost {
 public:
  explicit MbeHost(CadSession& s) : s_(s) {}

  std::optional<BasicValue> Call(const std::string& name, std::vector<BasicValue>& args) override {
    if (auto edit = edits_.Call(name, args, ElementIndex(args))) return edit;
    const auto text = [&args](std::size_t i) { return i < args.size() ? args[i].text : std::string(); };
    if (name == "MBESENDCOMMAND" || name == "MBESENDKEYIN") {
      s_.Type(text(0) + "\r");
      return BasicValue{};
    }
    if (name == "MBEWRITEPROMPT") {
      prompt_ = text(0);
      return BasicValue{};
    }
    if (name == "MBEWRITESTATUS" || name == "MBEWRITEMESSAGE" || name == "MBEWRITEERROR" ||
        name == "MBEWRITECOMMAND") {
      if (!text(0).empty()) s_.Write(text(0) + "\n");
      return BasicValue{};
    }
    if (name == "MBESTARTLOCATE") {
      locating_ = true;
      return BasicValue{};
    }
    if (name == "MBEGETINPUT") {
      // a data point, or with a locate running the element picked and its point
      located_.clear();
      std::optional<Point3> point;
      if (locating_) {
        if (const auto picked = s_.PickEntity(prompt_)) {
          located_ = picked->first;
          point = picked->second;
        }
      } else {
        point = s_.GetPoint(prompt_, std::nullopt);
      }
      inputType_ = point ? kDataPointInput : kResetInput;
      if (point) input_ = *point;
      return BasicValue{};
    }
    if (name == "MBESTATE.GETINPUTCOMMAND") return BasicValue::Of(static_cast<double>(kResetInput));
    // Elements: an element's file position is its place in the drawing.
    if (name == "MBEELEMENT.FROMLOCATE") {
      const int index = located_.empty() ? -1 : s_.Document().IndexOf(located_);
      return Load(args, index);
    }
    if (name == "MBEELEMENT.FROMFILE") {
      const int index = args.size() > 1 ? static_cast<int>(args[1].number) : -1;
      return Load(args, index >= 0 && index < static_cast<int>(s_.Document().entities.size()) ? index : -1);
    }
    if (name == "MBEELEMENT.FILESIZE") return BasicValue::Of(static_cast<double>(FamilySize(args)));
    if (name == "MBEELEMENT.GETPOINTS") {
      const Entity* e = Loaded(args);
      std::vector<Vertex> vertices = e ? e->points : std::vector<Vertex>{};
      // A raster's u and v are directions, not places: only its origin lies in the drawing;
      // a text without an alignment point has only its insertion point.
      if (e && e->type == "IMAGE" && vertices.size() > 1) vertices.resize(1);
      std::erase_if(vertices, [](const Vertex& v) { return !std::isfinite(v.x) || !std::isfinite(v.y); });
      if (e && e->type == "POINT" && vertices.size() == 1) vertices.push_back(vertices[0]);  // a zero-length line
      if (e && e->closed && !vertices.empty()) vertices.push_back(vertices.front());  // a shape ends where it began
      if (e && e->type == "POLYLINE") {  // a line string: the VERTEX records after it
        const auto& entities = s_.Document().entities;
        for (std::size_t i = static_cast<std::size_t>(s_.Document().IndexOf(e->handle)) + 1;
             i < entities.size() && entities[i].type == "VERTEX"; ++i)
          vertices.insert(vertices.end(), entities[i].points.begin(), entities[i].points.end());
      }
      if (vertices.empty() || args.size() < 2) return BasicValue::Of(static_cast<double>(kResetInput));
      BasicValue points{BasicValue::Kind::Array, 0, {}, {}, {}};
      for (const Vertex& v : vertices) points.items.push_back(BasicValue::Of(Point3{v.x, v.y, v.z}));
      args[1] = points;
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBEELEMENT.ISFROMACTIVEMODEL") return BasicValue::Of(-1.0);
    if (auto member = ElementMember(name, args)) return member;
    if (name == "MBEELEMENT.FILENUM") return BasicValue::Of(0.0);
    if (name == "MBEELEMENT.DISPLAY" || name == "MBEELEMENTSET.CLEAR" || name == "MBESENDLASTINPUT") {
      return BasicValue{};
    }
    if (name == "MBEELEMENTSET.FROMSELECTIONSET" || name == "MBEELEMENTSET.FROMFENCE") {
      return BasicValue::Of(static_cast<double>(kResetInput));  // nothing selected
    }
    if (name == "MBESTATE.GETINPUTDATAPOINT") {
      if (inputType_ != kDataPointInput || args.empty()) return BasicValue::Of(static_cast<double>(kResetInput));
      args[0] = BasicValue::Of(input_);
      if (args.size() > 1) args[1] = BasicValue::Of(1.0);  // the view
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBESENDDATAPOINT") {
      if (!args.empty() && args[0].kind == BasicValue::Kind::Point) s_.DataPoint(args[0].point);
      if (args.size() >= 3 && args[0].kind == BasicValue::Kind::Number)
        s_.DataPoint({args[0].number, args[1].number, args[2].number});
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBESTARTDEFAULTCOMMAND" || name == "MBESENDRESET" || name == "MBESETAPPVARIABLE") {
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    return std::nullopt;
  }

  std::optional<BasicValue> Property(const std::string& name) override {
    if (auto edit = edits_.Property(name)) return edit;
    if (name == "MBESESSION.MSVERSION") return BasicValue::Of(s_.productVersion);
    if (name == "MBESESSION.MSPRODUCT") return BasicValue::Of(1.0);
    if (name == "MBEDGNINFO.DGNFILENAME") {
      if (s_.Document().path.empty()) return std::nullopt;  // no design file: an error
      return BasicValue::Of(s_.Document().path);
    }
    if (name == "MBESTATE.LOCATEHEADERFILEPOS" || name == "MBESTATE.LOCATECOMPONENTFILEPOS") {
      return BasicValue::Of(static_cast<double>(located_.empty() ? -1 : s_.Document().IndexOf(located_)));
    }
    if (name == "MBESTATE.LOCATEFILENUM") return BasicValue::Of(0.0);
    if (name == "MBE_NORMALDRAW") return BasicValue::Of(0.0);
    if (name == "MBESTATE.INPUTTYPE") return BasicValue::Of(static_cast<double>(inputType_));
    if (name == "MBESTATE.MESSAGES") return BasicValue::Of(static_cast<double>(messages_));
    if (name == "MBE_SUCCESS") return BasicValue::Of(static_cast<double>(kSuccess));
    if (name == "MBE_DATAPOINTINPUT") return BasicValue::Of(static_cast<double>(kDataPointInput));
    if (name == "MBE_KEYININPUT") return BasicValue::Of(static_cast<double>(kKeyinInput));
    if (name == "MBE_RESETINPUT") return BasicValue::Of(static_cast<double>(kResetInput));
    if (name == "MBE_COMMANDINPUT") return BasicValue::Of(static_cast<double>(kCommandInput));
    return std::nullopt;
  }

  bool SetProperty(const std::string& name, const BasicValue& value) override {
    if (name != "MBESTATE.MESSAGES") return false;
    messages_ = static_cast<int>(value.number);
    return true;
  }

 private:
  // The drawing's records as MicroStation elements: LINE and POINT (a line of
  // one point) 3, LWPOLYLINE and POLYLINE 4 (closed: 6), TEXT and MTEXT 17,
  // INSERT 2, CIRCLE 15, ARC 16, IMAGE 87; the level is the layer's name read
  // as a number (0 when it is not one).
  std::optional<BasicValue> ElementMember(const std::string& name, std::vector<BasicValue>& args) {
    const Entity* e = Loaded(args);
    if (name == "MBEELEMENT.TYPE") {
      static const std::map<std::string, int> kTypes = {{"LINE", 3},    {"POINT", 3},  {"LWPOLYLINE", 4},
                                                        {"POLYLINE", 4}, {"TEXT", 17},  {"MTEXT", 17},
                                                        {"INSERT", 2},  {"CIRCLE", 15}, {"ARC", 16},
                                                        {"IMAGE", 87}};
      const auto type = e ? kTypes.find(e->type) : kTypes.end();
      const int number = type == kTypes.end() ? 0 : (type->second == 4 && e->closed ? 6 : type->second);
      return BasicValue::Of(static_cast<double>(number));
    }
    if (name == "MBEELEMENT.LEVEL") {
      char* end = nullptr;
      const long level = e ? std::strtol(e->layer.c_str(), &end, 10) : 0;
      return BasicValue::Of(e && end && *end == '\0' && !e->layer.empty() ? static_cast<double>(level) : 0.0);
    }
    const bool hasOrigin = e && !e->points.empty() && e->type != "LINE" && e->type != "LWPOLYLINE";
    if (name == "MBEELEMENT.GETORIGIN") {
      if (!hasOrigin || args.size() < 2) return BasicValue::Of(static_cast<double>(kResetInput));
      const Vertex& v = e->points[0];
      args[1] = BasicValue::Of(Point3{v.x, v.y, v.z});
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (auto value = ElementProperty(name, e, args)) return value;
    if (name == "MBEELEMENT.GETRANGE") {
      const auto box = e ? s_.Document().ExtentsOf(e->handle) : std::nullopt;
      if (!box || args.size() < 3) return BasicValue::Of(static_cast<double>(kResetInput));
      args[1] = BasicValue::Of(box->min);
      args[2] = BasicValue::Of(box->max);
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBEELEMENT.GETROTATION") {
      // blocks and texts: the rotation matrix of the drawing's counter-clockwise
      // angle, row by row, whose Atn2(m11, m12) is the element dump's rotation
      if (!e || args.size() < 2 || (e->type != "INSERT" && e->type != "TEXT" && e->type != "MTEXT" && e->type != "ARC"))
        return BasicValue::Of(static_cast<double>(kResetInput));
      const double r = e->type == "ARC" ? 0 : e->rotation;
      BasicValue matrix{BasicValue::Kind::Array, 0, {}, {}, {}};
      for (double m : {std::cos(r), -std::sin(r), 0.0, std::sin(r), std::cos(r), 0.0, 0.0, 0.0, 1.0})
        matrix.items.push_back(BasicValue::Of(m));
      args[1] = matrix;
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBEELEMENT.NEXTCOMPONENT") return NextComponent(args);
    if (name == "MBEELEMENT.NEXTELEMENT") return BasicValue::Of(static_cast<double>(kResetInput));
    if (name == "MBEELEMENT.GETSTRING" || name == "MBEELEMENT.GETCELLNAME") {
      const bool text = name == "MBEELEMENT.GETSTRING";
      const bool has = e && (text ? e->type == "TEXT" || e->type == "MTEXT" : e->type == "INSERT");
      if (!has || args.size() < 2) return BasicValue::Of(static_cast<double>(kResetInput));
      args[1] = BasicValue::Of(text ? e->text : e->name);
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    return std::nullopt;
  }

  // Properties of the loaded element the element dump macro prints; nullopt
  // for other names (and an error for them when no element is loaded).
  std::optional<BasicValue> ElementProperty(const std::string& name, const Entity* e, const std::vector<BasicValue>& args) {
    const int object = args.empty() ? -1 : static_cast<int>(args[0].number);
    const bool header = e && component_[object] < 0 && BlockOf(*e) && !BlockOf(*e)->entities.empty();
    if (name == "MBEELEMENT.ISHEADER") return BasicValue::Of(header ? 1.0 : 0.0);
    // an anonymous block is a cell whose components are its own elements
    if (name == "MBEELEMENT.PROPERTIES" && header && e->name.rfind('*', 0) == 0) return BasicValue::Of(128.0);
    static const std::map<std::string, int> kZero = {{"MBEELEMENT.PROPERTIES", 0}, {"MBEELEMENT.CLASS", 0},
                                                     {"MBEELEMENT.GRAPHICGROUP", 0}, {"MBEELEMENT.WEIGHT", 0},
                                                     {"MBEELEMENT.ISCOMPLEX", 0},   {"MBEELEMENT.ISHEADER", 0},
                                                     {"MBEELEMENT.LEVELCODE", 0},   {"MBEELEMENT.FONT", 1}};
    if (const auto zero = kZero.find(name); zero != kZero.end() && e) return BasicValue::Of(static_cast<double>(zero->second));
    if (!e) return std::nullopt;
    const bool text = e->type == "TEXT" || e->type == "MTEXT";
    const bool round = e->type == "CIRCLE" || e->type == "ARC";
    if (name == "MBEELEMENT.FILEPOS") return BasicValue::Of(static_cast<double>(s_.Document().IndexOf(e->handle)));
    if (name == "MBEELEMENT.LEVELNAME") return BasicValue::Of(e->layer);
    if (name == "MBEELEMENT.COLOR") return BasicValue::Of(static_cast<double>(e->color));
    if (name == "MBEELEMENT.STYLE") return BasicValue::Of(e->linetype);
    if (text && name == "MBEELEMENT.CHARACTERHEIGHT") return BasicValue::Of(e->height);
    if (text && name == "MBEELEMENT.CHARACTERWIDTH") return BasicValue::Of(e->height * e->widthFactor);
    if (text && name == "MBEELEMENT.FONTNAME") return BasicValue::Of(std::string("Arial"));
    if (text && name == "MBEELEMENT.JUSTIFICATION") {
      // MicroStation's numbers of the drawing's left, centre and right (72)
      // on the baseline, bottom, middle and top (73); left-baseline otherwise
      static const int kNumbers[3][4] = {{2, 16, 1, 0}, {8, 20, 7, 6}, {11, 24, 10, 9}};
      const bool known = e->type == "TEXT" && e->hJust >= 0 && e->hJust < 3 && e->vJust >= 0 && e->vJust < 4;
      return BasicValue::Of(static_cast<double>(known ? kNumbers[e->hJust][e->vJust] : 2));
    }
    if (round && (name == "MBEELEMENT.PRIMARYAXIS" || name == "MBEELEMENT.SECONDARYAXIS")) return BasicValue::Of(e->radius);
    if (e->type == "ARC" && name == "MBEELEMENT.STARTANGLE") return BasicValue::Of(e->startAngle);
    if (e->type == "ARC" && name == "MBEELEMENT.SWEEPANGLE") {
      double sweep = e->endAngle - e->startAngle;
      if (sweep < 0) sweep += 2 * std::numbers::pi;
      return BasicValue::Of(sweep);
    }
    return std::nullopt;
  }

  // The records of the loaded element: a POLYLINE's or INSERT's sub-records
  // belong to it, as a complex element's components follow its header.
  int FamilySize(const std::vector<BasicValue>& args) {
    const auto it = args.empty() ? loaded_.end() : loaded_.find(static_cast<int>(args[0].number));
    if (it == loaded_.end() || it->second < 0) return 1;
    const auto& entities = s_.Document().entities;
    std::size_t next = static_cast<std::size_t>(it->second) + 1;
    while (next < entities.size() && IsSubEntity(entities[next])) ++next;
    return static_cast<int>(next) - it->second;
  }

  // The block an INSERT shows; nullptr for any other record.
  const Block* BlockOf(const Entity& e) const {
    if (e.type != "INSERT") return nullptr;
    for (const Block& b : s_.Document().blocks)
      if (b.name == e.name) return &b;
    return nullptr;
  }

  // A cell's next component: the next element of its block, moved to the
  // insertion point (rotation and scale are not applied).
  BasicValue NextComponent(const std::vector<BasicValue>& args) {
    const int object = args.empty() ? -1 : static_cast<int>(args[0].number);
    const auto it = loaded_.find(object);
    const auto& entities = s_.Document().entities;
    if (it == loaded_.end() || it->second < 0 || it->second >= static_cast<int>(entities.size()))
      return BasicValue::Of(static_cast<double>(kResetInput));
    const Entity& header = entities[static_cast<std::size_t>(it->second)];
    const Block* block = BlockOf(header);
    const int next = component_[object] + 1;
    if (!block || next >= static_cast<int>(block->entities.size()) || header.points.empty())
      return BasicValue::Of(static_cast<double>(kResetInput));
    Entity part = block->entities[static_cast<std::size_t>(next)];
    for (Vertex& v : part.points) {
      v.x += header.points[0].x - block->base.x;
      v.y += header.points[0].y - block->base.y;
      v.z += header.points[0].z - block->base.z;
    }
    part.handle = header.handle;
    components_[object] = part;
    component_[object] = next;
    return BasicValue::Of(static_cast<double>(kSuccess));
  }

  // Loads the element at `index` into the object: its file position, -1 when none.
  BasicValue Load(const std::vector<BasicValue>& args, int index) {
    if (!args.empty()) {
      loaded_[static_cast<int>(args[0].number)] = index;
      component_[static_cast<int>(args[0].number)] = -1;
    }
    return BasicValue::Of(static_cast<double>(index));
  }
  // The loaded element, or the component of it the object stands on.
  const Entity* Loaded(const std::vector<BasicValue>& args) {
    const int object = args.empty() ? -1 : static_cast<int>(args[0].number);
    const auto it = loaded_.find(object);
    if (it == loaded_.end() || it->second < 0 || it->second >= static_cast<int>(s_.Document().entities.size())) {
      return nullptr;
    }
    if (component_[object] >= 0) return &components_[object];
    return &s_.Document().entities[static_cast<std::size_t>(it->second)];
  }

  // The file position of the element the object holds (not of a component);
  // -1 when it holds none.
  int ElementIndex(const std::vector<BasicValue>& args) {
    const int object = args.empty() ? -1 : static_cast<int>(args[0].number);
    const auto it = loaded_.find(object);
    if (it == loaded_.end() || component_[object] >= 0) return -1;
    return it->second;
  }

  CadSession& s_;
  MbeEdits edits_{s_};
  bool locating_ = false;
  std::string located_;
  std::map<int, int> loaded_;  // element object -> file position
  std::map<int, int> component_;  // element object -> the component it stands on, -1 the element
  std::map<int, Entity> components_;
  std::string prompt_;
  int inputType_ = kResetInput;
  Point3 input_;
  int messages_ = 1;
};

}  // namespace

std::string RunMicroStationMacro(CadSession& session, const std::string& source) {
  MbeHost host(session);
  return RunBasicMacro(source, host);
}

}  // namespace cadsim
