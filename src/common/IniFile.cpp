/*
 * Holds an INI file as a list of parsed lines. IniDocument decodes the text, splits it at LF and
 * marks each line as a heading, an entry or other, keeping its original text so Text() writes
 * untouched lines back unchanged. Lookups walk that list: FindHeading takes the first section of a
 * name, SectionEnd runs to the next heading, and FindEntry takes the first matching key in
 * between. Edits replace, insert or erase whole Line objects. IniFile keeps no parsed state: each
 * read calls Load, and each write loads, edits and saves again.
 */
#include "common/IniFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <cctype>
#include <sstream>
#include <system_error>

#include "common/CaseFolding.h"
#include "common/FileHelpers.h"
#include "common/TextEncoding.h"

namespace velmora {
namespace {

constexpr std::string_view kBlanks = " \t\f\v\r\n";
constexpr auto npos = std::string::npos;

// All-blank input gives an empty string; otherwise the slice from the first to the last non-blank
// byte, e.g. "  a b \r" gives "a b".
std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return std::string(s.substr(first, last - first + 1));
}

// A value in a pair of equal quote characters loses them.
std::string Unquote(std::string value) {
  // Only a matching pair goes: "'x\"" keeps both quotes, and a single quote character stays
  // because the size must be at least 2.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// A key starting with "[" or ";" would be read back as a heading or a comment, and an "=" would
// move the split point of the line.
bool IsAcceptableKey(std::string_view key) {
  const std::string trimmed = Trim(key);
  return !trimmed.empty() && trimmed.find_first_of("=\r\n") == npos && trimmed.front() != '[' &&
         trimmed.front() != ';';
}

// ParseLine ends a section name at the first "]", so a name holding one could never be found
// again.
bool IsAcceptableSection(std::string_view section) {
  return section.find_first_of("]\r\n") == std::string_view::npos;
}

std::string OneLine(std::string_view value) {
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return v;
}

}  // namespace

// ASCII bytes are compared with tolower; the first byte of 0x80 or above switches to comparing
// LowerCaseUtf8 of both strings. Pure-ASCII strings of unequal length differ at once, e.g. "Key"
// and "Keys".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  bool ascii = true;
  if (a.size() == b.size()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if (x >= 0x80 || y >= 0x80) {
        ascii = false;
        break;
      }
      if (std::tolower(x) != std::tolower(y)) return false;
    }
    if (ascii) return true;
  } else {
    // Different byte lengths can still be equal letters in another case only
    // outside ASCII.
    for (char c : a)
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    for (char c : b)
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) return false;
  }
  return LowerCaseUtf8(a) == LowerCaseUtf8(b);
}

// ---- IniDocument ---------------------------------------------------------

IniDocument::IniDocument(std::string_view text) {
  const std::string decoded = DecodeFileText(text);
  std::size_t start = 0;
  // A final LF adds no empty line, as the loop ends when start reaches the size: "a\nb\n" gives
  // two lines, and Text() writes them back the same.
  while (start < decoded.size()) {
    auto end = decoded.find('\n', start);
    if (end == npos) end = decoded.size();
    std::string line = decoded.substr(start, end - start);
    // Only a CR just before the LF is removed, so CR LF files are read but written back with LF
    // alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(ParseLine(std::move(line)));
    start = end + 1;
  }
}

IniDocument::Line IniDocument::ParseLine(std::string text) {
  Line line;
  const std::string trimmed = Trim(text);
  if (!trimmed.empty() && trimmed.front() == '[') {
    line.kind = Line::Heading;
    const auto close = trimmed.find(']');
    // A heading without "]" takes the rest of the line; "[ Draw ] x" gives "Draw", since the name
    // between "[" and "]" is trimmed.
    line.section = Trim(std::string_view(trimmed).substr(1, close == npos ? npos : close - 1));
  } else if (!trimmed.empty() && trimmed.front() != ';') {
    const auto eq = trimmed.find('=');
    // eq > 0 refuses lines starting with "="; such lines and lines without "=" stay Other. Only
    // the first "=" splits, so "a=b=c" has the value "b=c".
    if (eq != npos && eq > 0) {
      line.kind = Line::Entry;
      line.key = Trim(std::string_view(trimmed).substr(0, eq));
      line.value = Unquote(Trim(std::string_view(trimmed).substr(eq + 1)));
    }
  }
  // The untrimmed text is kept for every kind, so indentation and comments survive a rewrite.
  line.text = std::move(text);
  return line;
}

IniDocument::Line IniDocument::MakeEntry(std::string_view key, std::string_view value) {
  // The entry is built as text and parsed again, so its fields match what a later load reads: a
  // value " x " is stored as "x".
  return ParseLine(Trim(key) + "=" + OneLine(value));
}

std::string IniDocument::Text() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line.text;
    out += '\n';
  }
  return out;
}

std::size_t IniDocument::FindHeading(std::string_view section) const {
  const std::string name = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Line::Heading && EqualsIgnoringCase(lines_[i].section, name)) return i;
  return npos;
}

std::size_t IniDocument::SectionEnd(std::size_t h) const {
  std::size_t i = h + 1;
  while (i < lines_.size() && lines_[i].kind != Line::Heading) ++i;
  return i;
}

// Comments and blank lines after the last entry stay after the new key; a section with no entries
// gets it right below its heading.
std::size_t IniDocument::InsertionPoint(std::size_t h) const {
  std::size_t after = h + 1;
  const std::size_t end = SectionEnd(h);
  for (std::size_t i = h + 1; i < end; ++i)
    if (lines_[i].kind == Line::Entry) after = i + 1;
  return after;
}

std::size_t IniDocument::FindEntry(std::size_t h, std::string_view key) const {
  const std::string name = Trim(key);
  const std::size_t end = SectionEnd(h);
  for (std::size_t i = h + 1; i < end; ++i)
    if (lines_[i].kind == Line::Entry && EqualsIgnoringCase(lines_[i].key, name)) return i;
  return npos;
}

std::optional<std::string> IniDocument::Find(std::string_view section,
                                             std::string_view key) const {
  const auto h = FindHeading(section);
  if (h == npos) return std::nullopt;
  const auto e = FindEntry(h, key);
  if (e == npos) return std::nullopt;
  return lines_[e].value;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindHeading(section) != npos;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    if (line.kind != Line::Heading) continue;
    bool seen = false;
    // Names that differ only in letter case are listed once, in the spelling of their first
    // heading.
    for (const auto& n : names) seen = seen || EqualsIgnoringCase(n, line.section);
    if (!seen) names.push_back(line.section);
  }
  return names;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  // Entries lists every entry, so a key written twice appears twice here, though Find returns only
  // the first.
  for (auto& [key, value] : Entries(section)) keys.push_back(key);
  return keys;
}

std::vector<IniEntry> IniDocument::Entries(std::string_view section) const {
  std::vector<IniEntry> entries;
  const auto h = FindHeading(section);
  if (h == npos) return entries;
  const std::size_t end = SectionEnd(h);
  // Only the first section of that name is read; later sections of the same name are ignored.
  for (std::size_t i = h + 1; i < end; ++i)
    if (lines_[i].kind == Line::Entry) entries.emplace_back(lines_[i].key, lines_[i].value);
  return entries;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsAcceptableKey(key) || !IsAcceptableSection(section)) return false;
  auto h = FindHeading(section);
  if (h == npos) {
    // The heading is built from the trimmed name and goes, with the entry, at the end of the
    // document.
    Line heading = ParseLine("[" + Trim(section) + "]");
    lines_.push_back(std::move(heading));
    lines_.push_back(MakeEntry(key, value));
    return true;
  }
  const auto e = FindEntry(h, key);
  if (e != npos) {
    // Keep the spelling the file already uses for the key.
    lines_[e] = MakeEntry(lines_[e].key, value);
  } else {
    const auto at = InsertionPoint(h);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), MakeEntry(key, value));
  }
  return true;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
  const auto h = FindHeading(section);
  if (h == npos) return false;
  const auto e = FindEntry(h, key);
  if (e == npos) return false;
  // Only the first matching line goes; a later duplicate of the key then becomes the one Find
  // returns.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(e));
  return true;
}

bool IniDocument::EraseSection(std::string_view section) {
  const auto h = FindHeading(section);
  if (h == npos) return false;
  // Erases the heading up to the next heading, comments included; a later section of the same name
  // then becomes the one found.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
               lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
  return true;
}

bool IniDocument::ReplaceSection(std::string_view section, const std::vector<IniEntry>& entries) {
  // Every key is checked before anything changes, so a refused call leaves the document as it was.
  if (!IsAcceptableSection(section)) return false;
  for (const auto& [key, value] : entries)
    if (!IsAcceptableKey(key)) return false;
  std::vector<Line> block;
  for (const auto& [key, value] : entries) block.push_back(MakeEntry(key, value));
  auto h = FindHeading(section);
  if (h == npos) {
    lines_.push_back(ParseLine("[" + Trim(section) + "]"));
    lines_.insert(lines_.end(), block.begin(), block.end());
    return true;
  }
  // Every line under the heading goes, comments and blank lines too; the heading stays with its
  // spelling.
  const auto begin = lines_.begin() + static_cast<std::ptrdiff_t>(h + 1);
  const auto end = lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h));
  const auto at = lines_.erase(begin, end);
  lines_.insert(at, block.begin(), block.end());
  return true;
}

// ---- IniFile -------------------------------------------------------------

bool IniFile::Exists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path_, ec);
}

IniDocument IniFile::Load() const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return {};
  try {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    return IniDocument(bytes);
  } catch (const std::exception&) {
    return {};  // unreadable: as if missing
  }
}

bool IniFile::Save(const IniDocument& document) const {
  namespace fs = std::filesystem;
  if (path_.empty()) return false;
  const std::string text = document.Text();
  // When the companion file cannot be written, only an existing regular file is rewritten in
  // place; a missing file is never created by this path.
  if (WriteTextFile(text, path_)) return true;
  // The folder refuses new files: write the file in place when it may be written.
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) return false;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const auto value = Load().Find(section, key);
  // A found value and the default are both cut to kIniValueBuffer - 1, i.e. 2047 characters.
  return Utf8Left(value ? std::string_view(*value) : defaultValue, kIniValueBuffer - 1);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const auto found = Load().Find(section, key);
  if (!found) return defaultValue;
  std::string_view text = *found;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // "0x" alone (size 2) stays decimal and then fails on "x". Examples: "-0x1F" gives -31, "$FF"
  // gives 255, "+" leaves empty text and gives the default.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return defaultValue;
  if (negative) value = -value;
  // The range is checked after negation, so "-2147483648" fits while "2147483648" gives the
  // default; a value beyond long long fails in from_chars.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return defaultValue;
  return static_cast<int>(value);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // "yes" is no whole number and gives the default; "2" reads as true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return Load().Find(section, key).has_value();
}
bool IniFile::HasSection(std::string_view section) const { return Load().HasSection(section); }
std::vector<std::string> IniFile::SectionNames() const { return Load().SectionNames(); }
std::vector<std::string> IniFile::Keys(std::string_view section) const {
  return Load().Keys(section);
}
std::vector<IniEntry> IniFile::Entries(std::string_view section) const {
  return Load().Entries(section);
}

bool IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) {
  IniDocument doc = Load();
  // A refused key or section returns false without saving.
  return doc.Set(section, key, value) && Save(doc);
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  IniDocument doc = Load();
  // A key that is not there counts as success, and the file is not written.
  return doc.Remove(section, key) ? Save(doc) : true;
}

bool IniFile::EraseSection(std::string_view section) {
  IniDocument doc = Load();
  // A section that is not there counts as success, and the file is not written.
  return doc.EraseSection(section) ? Save(doc) : true;
}

bool IniFile::ReplaceSection(std::string_view section, const std::vector<IniEntry>& entries) {
  IniDocument doc = Load();
  return doc.ReplaceSection(section, entries) && Save(doc);
}

}  // namespace velmora
