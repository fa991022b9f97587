#include "MbeObjects.h"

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
    if (name == "MBEGETINPUT") {
      const auto point = s_.GetPoint(prompt_, std::nullopt);
      inputType_ = point ? kDataPointInput : kResetInput;
      if (point) input_ = *point;
      return BasicValue{};
    }
    if (name == "MBESTATE.GETINPUTDATAPOINT") {
      if (inputType_ != kDataPointInput || args.empty()) return BasicValue::Of(static_cast<double>(kResetInput));
      args[0] = BasicValue::Of(input_);
      if (args.size() > 1) args[1] = BasicValue::Of(1.0);  // the view
      return BasicValue::Of(static_cast<double>(kSuccess));
    }
    if (name == "MBESTARTDEFAULTCOMMAND" || name == "MBESENDRESET" || name == "MBESENDDATAPOINT" ||
        name == "MBESETAPPVARIABLE") {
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
  CadSession& s_;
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
