/*
 * Reads an answer file whole. It refuses a file that cannot be opened or read, that exceeds the
 * byte limit or that holds a NUL byte. It then decodes the text and splits it into lines at LF or
 * CR LF.
 */
#include "common/AnswerFile.h"

#include <fstream>

#include "common/TextEncoding.h"

namespace velmora {

std::optional<std::vector<std::string>> ReadAnswerLines(const std::string& path,
                                                        std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than allowed tells an oversized file from one of exactly the limit.
  std::string bytes(maxBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > maxBytes || bytes.find('\0') != std::string::npos) return std::nullopt;
  const std::string text = DecodeFileText(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR not followed by LF stays inside the line. "a\r\nb" gives "a" and "b".
    if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line end still counts. A trailing line end adds no empty line, and an
  // empty file gives no lines.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace velmora
