/*
 * Parses an update file and turns its published version into the message for the user. Version
 * texts become numbers that are compared with the running version, and their whole-number parts
 * choose between free and paid wording. IsWebAddress decides whether the file's address may be
 * opened.
 */
#include "update/UpdateVerdict.h"

#include <cmath>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/ProgramIdentity.h"
#include "common/TextEncoding.h"

namespace velmora {
namespace {

constexpr int kUpdateFileLines = 3;
constexpr std::string_view kParagraph = "\n\n";
constexpr std::string_view kWebSchemes[] = {"http://", "https://"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

}  // namespace

UpdateFile ParseUpdateFile(std::string_view bytes) {
  const std::string text = DecodeFileText(bytes);
  std::string lines[kUpdateFileLines];
  std::size_t at = 0;
  for (int i = 0; i < kUpdateFileLines && at <= text.size(); ++i) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines[i] = std::move(line);
    at = end + 1;
  }
  // Only the description has its "#13" markers turned into line breaks.
  return UpdateFile{lines[0], lines[1], ReplaceAll(lines[2], "#13", "\n")};
}

long double RunningVersionNumber() {
  return ParseNumber(std::string(kProductTitle) + kBuildSuffix);
}

UpdateVerdict JudgeUpdate(const UpdateFile& file, long double running) {
  const long double published = ParseNumber(file.version);
  UpdateVerdict verdict;
  if (published == running) {
    verdict.kind = UpdateKind::Newest;
    verdict.text = TranslateMessage("updmsg1");
    return verdict;
  }
  if (published < running) {
    verdict.kind = UpdateKind::Unpublished;
    verdict.text = TranslateMessage("updmsg2");
    return verdict;
  }
  verdict.kind = UpdateKind::Available;
  // Only the whole-number parts count: published 1.41 against running 1.38 gives 1 = 1 and the
  // free wording, while 2.1 against 1.38 gives the paid one.
  const bool free = std::trunc(published) == std::trunc(running);
  // The version is inserted as written in the file, not as the parsed number.
  verdict.text = ReplaceAll(TranslateMessage(free ? "updmsg3" : "updmsg4"), "%s", file.version);
  if (!file.description.empty()) verdict.text += std::string(kParagraph) + file.description;
  verdict.text += std::string(kParagraph) + TranslateMessage("updmsg5");
  verdict.offerMore = true;
  return verdict;
}

bool IsWebAddress(std::string_view address) {
  for (const std::string_view scheme : kWebSchemes) {
    if (!StartsWithNoCase(address, scheme)) continue;
    const std::string_view rest = address.substr(scheme.size());
    if (rest.empty() || rest.front() == '/') return false;
    // The whole address, scheme included, is scanned for bytes up to and including the space.
    for (const char c : address)
      if (static_cast<unsigned char>(c) <= ' ') return false;  // no blanks or controls
    return true;
  }
  return false;
}

}  // namespace velmora
