/*
 * Splits a command's arguments into options and operands. ParseCommandOptions walks the arguments
 * once and checks each option against the allowed specs. It fills a CommandOptions, whose Has and
 * Value the commands query afterwards. LooksLikeNumber separately checks an operand's text before
 * it is read as a number.
 */
#include "cli/CommandOptions.h"

#include <algorithm>
#include <cctype>

namespace velmora {
namespace {

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kStandardStream = "-";

// "-" alone, or a leading "-" before a digit or a decimal mark: a value.
bool IsOperand(std::string_view arg) {
  // "-", "-12.5", "-.5" and "-,5" are operands, while "-x" and "--from" go on to be parsed as
  // options.
  if (arg == kStandardStream || !arg.starts_with('-')) return true;
  const char next = arg.size() > 1 ? arg[1] : '\0';
  return std::isdigit(static_cast<unsigned char>(next)) != 0 || next == '.' || next == ',';
}

const OptionSpec* FindSpec(std::span<const OptionSpec> allowed, std::string_view name) {
  for (const OptionSpec& known : allowed) {
    if (known.name == name) return &known;
  }
  return nullptr;
}

}  // namespace

bool CommandOptions::Has(std::string_view name) const {
  // Both valued options and switches count, so a repeat is caught whichever kind the option is.
  return values.find(name) != values.end() ||
         std::find(switches.begin(), switches.end(), name) != switches.end();
}

std::string CommandOptions::Value(std::string_view name) const {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second;
}

std::optional<std::string> ParseCommandOptions(const std::vector<std::string>& args,
                                               std::span<const OptionSpec> allowed,
                                               CommandOptions& options) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || IsOperand(arg)) {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Only long options take "=VALUE"; "-o=x" keeps its whole text as the name and is refused as
    // unknown.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const OptionSpec* known = FindSpec(allowed, name);
    if (known == nullptr) return "unknown option '" + arg + "'";
    if (options.Has(name)) return name + " given twice";
    if (!known->takesValue) {
      if (inlineValue) return name + " takes no value";
      options.switches.push_back(name);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // The next argument is taken as the value whatever it looks like, even "-x" or "--".
      inlineValue = args[++i];
    }
    // "--from=" or an empty next argument is refused like a missing value.
    if (inlineValue->empty()) return name + " needs a value";
    options.values.emplace(name, *inlineValue);
  }
  return std::nullopt;
}

bool LooksLikeNumber(std::string_view text) {
  std::size_t i = 0;
  const auto isDigit = [&](std::size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
  };
  const auto digits = [&] {
    const std::size_t start = i;
    while (isDigit(i)) ++i;
    return i - start;
  };
  // "-1,5e+3" passes as sign, digit, comma, digit, exponent mark, sign and digit; ".5" and "5."
  // pass, "." and "1e" fail, and "1x2" stops at x and fails below.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  // Any text left after the number makes it fail.
  return i == text.size();
}

}  // namespace velmora
