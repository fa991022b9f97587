#pragma once
// The options and operands of one command: "--name VALUE", "--name=VALUE",
// switches, and everything else as operands in order. "--" ends the options;
// "-" alone and negative numbers ("-12.5") are operands.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct OptionSpec {
  std::string_view name;  // "--from", "-o"
  bool takesValue = false;
};

struct CommandOptions {
  std::map<std::string, std::string, std::less<>> values;  // options with a value
  std::vector<std::string> switches;                       // switches given
  std::vector<std::string> operands;

  bool Has(std::string_view name) const;
  // The value of an option (empty when not given).
  std::string Value(std::string_view name) const;
};

// Splits `args` by `allowed`. On a usage error (an unknown option, a missing
// value, an option given twice) returns its text and leaves `options` partly
// filled.
std::optional<std::string> ParseCommandOptions(const std::vector<std::string>& args,
                                               std::span<const OptionSpec> allowed,
                                               CommandOptions& options);

// True when an operand is a whole number in plain or exponent notation, with
// "." or "," as its decimal mark; the text itself is read with ParseNumber. A
// typo ("1x2", "7500000.O0") is refused rather than read as part of itself.
bool LooksLikeNumber(std::string_view text);

}  // namespace velmora
