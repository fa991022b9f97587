#pragma once
// INI files with the behaviour of the platform's profile-string functions,
// used for the settings file, task files, language files and the registry
// store: "[section]" lines and "key=value" lines; section and key names match
// ignoring letter case; the first of two equal sections or keys counts.
// Updating a key rewrites only that line and keeps every other line, comment,
// blank line and section; a new key goes after the last entry of its section,
// a new section at the end of the file. Reading accepts CR LF and LF, a
// missing file (every value is the default), blanks around names and values,
// a UTF-8 byte-order mark, Windows-1250 text, and lines that are neither a
// section nor an entry (they are kept but mean nothing). A value enclosed in a
// pair of equal quote characters is read without them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

using IniEntry = std::pair<std::string, std::string>;  // key, value

// Values are read through a buffer of this many characters, so a longer value
// comes back cut to kIniValueBuffer - 1 characters.
inline constexpr std::size_t kIniValueBuffer = 2048;

// The lines of one INI file in memory.
class IniDocument {
 public:
  IniDocument() = default;
  // Parses UTF-8 (or Windows-1250) text; CR LF and LF both end a line.
  explicit IniDocument(std::string_view text);

  // The whole text with LF line ends (empty when there are no lines).
  std::string Text() const;

  // The value of a key, unlimited in length; nullopt when missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> Keys(std::string_view section) const;
  std::vector<IniEntry> Entries(std::string_view section) const;

  // Sets a key, adding the key or the section when missing. A key that is
  // empty or holds "=", "[" at its start, CR or LF is refused (false). CR and
  // LF in the value become blanks, so a value can never add lines.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's line; false when it was not there.
  bool Remove(std::string_view section, std::string_view key);
  // Removes the section with every line up to the next section.
  bool EraseSection(std::string_view section);
  // Replaces everything under the section's heading by `entries` as one block
  // (adds the section at the end when missing). Refuses bad keys like Set.
  bool ReplaceSection(std::string_view section, const std::vector<IniEntry>& entries);

 private:
  struct Line {
    std::string text;     // the line as it stands in the file
    std::string section;  // for a heading: its name
    std::string key;      // for an entry: its name (trimmed)
    std::string value;    // for an entry: its value (trimmed, quotes removed)
    enum Kind { Other, Heading, Entry } kind = Other;
  };
  static Line ParseLine(std::string text);
  static Line MakeEntry(std::string_view key, std::string_view value);
  // Index of the heading of the first section of that name, or npos.
  std::size_t FindHeading(std::string_view section) const;
  // One past the last line of the section starting at heading `h`.
  std::size_t SectionEnd(std::size_t h) const;
  // One past the last entry of the section (where a new key goes).
  std::size_t InsertionPoint(std::size_t h) const;
  std::size_t FindEntry(std::size_t h, std::string_view key) const;

  std::vector<Line> lines_;
};

// An INI file on disk. Every call reads the file and, for a change, writes it
// again, as the profile-string functions do. Writing goes through a companion
// file that replaces the file in one step, so a failed write leaves the old
// content. Writers report failure by their result.
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }
  bool Exists() const;

  // The value cut to kIniValueBuffer - 1 characters; `defaultValue` when the
  // file, the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Decimal integer ("-12", "0x1F" hexadecimal too); the default when the
  // value is missing or not a whole number.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // ReadInteger of the default as 0 or 1, then anything but 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> Keys(std::string_view section) const;
  std::vector<IniEntry> Entries(std::string_view section) const;

  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  bool DeleteKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);
  bool ReplaceSection(std::string_view section, const std::vector<IniEntry>& entries);

  // The whole file at once (an empty document when it is missing or unreadable).
  IniDocument Load() const;
  // Writes the document as the whole file; false on failure.
  bool Save(const IniDocument& document) const;

 private:
  std::string path_;
};

// Letter case ignored (ASCII and Unicode letters); used for section and key names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velmora
