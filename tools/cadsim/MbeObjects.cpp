#include "MbeObjects.h"

#include <map>

#include "BasicMacro.h"

namespace cadsim {
namespace {

// MbeState.InputType values and the status of the Mbe functions.
enum MbeInput { kSuccess = 0, kDataPointInput = 1, kKeyinInput = 2, kResetInput = 3, kCommandInput = 4 };

class MbeHost : public BasicHost {
 public:
  explicit MbeHost(CadSession& s) : s_(s) {}

  std::optional<BasicValue> Call(const std::string& name, std::vector<BasicValue>& args) override {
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
    if (name == "MBEELEMENT.FILESIZE") return BasicValue::Of(1.0);  // the next element is at +1
    if (name == "MBEELEMENT.GETPOINTS") {
      const Entity* e = Loaded(args);
      if (!e || e->points.empty() || args.size() < 2) return BasicValue::Of(static_cast<double>(kResetInput));
      BasicValue points{BasicValue::Kind::Array, 0, {}, {}, {}};
      for (const Vertex& v : e->points) points.items.push_back(BasicValue::Of(Point3{v.x, v.y, v.z}));
      args[1] = points;
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBEELEMENT.ISFROMACTIVEMODEL") return BasicValue::Of(-1.0);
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
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBESTARTDEFAULTCOMMAND" || name == "MBESENDRESET" || name == "MBESETAPPVARIABLE") {
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    return std::nullopt;
  }

  std::optional<BasicValue> Property(const std::string& name) override {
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
  // Loads the element at `index` into the object: its file position, -1 when none.
  BasicValue Load(const std::vector<BasicValue>& args, int index) {
    if (!args.empty()) loaded_[static_cast<int>(args[0].number)] = index;
    return BasicValue::Of(static_cast<double>(index));
  }
  const Entity* Loaded(const std::vector<BasicValue>& args) {
    const auto it = args.empty() ? loaded_.end() : loaded_.find(static_cast<int>(args[0].number));
    if (it == loaded_.end() || it->second < 0 || it->second >= static_cast<int>(s_.Document().entities.size())) {
      return nullptr;
    }
    return &s_.Document().entities[static_cast<std::size_t>(it->second)];
  }

  CadSession& s_;
  bool locating_ = false;
  std::string located_;
  std::map<int, int> loaded_;  // element object -> file position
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
