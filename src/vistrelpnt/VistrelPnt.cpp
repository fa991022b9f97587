// The exported functions of libvistrelpnt.so (see pointdb/PointLibraryAbi.h).
#include <algorithm>
#include <cstring>
#include <array>
#include <cstdio>
#include <string>

#include "pointdb/PointLibraryAbi.h"
#include "vistrelpnt/PointListReader.h"

namespace {

using velmora::vistrelpnt::ListPoint;

constexpr const char kFormats[] =
    "Wykazy punktów NXYHK (*.txt;*.pkt;*.xyz)|*.txt;*.pkt;*.xyz|"
    "Tabela punktów dostosowania CSV (*.csv)|*.csv|"
    "Wszystkie pliki (*.*)|*.*";

// Status codes of LoadVistrelPntBase.
constexpr int kLoaded = 0;
constexpr int kUnreadableFile = 1;
constexpr int kNoCallback = 2;

constexpr std::size_t kReadBlock = 1 << 16;

// The whole file; false when it cannot be opened or read to its end.
bool ReadWholeFile(const char* fileName, std::string& content) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) content.reserve(static_cast<std::size_t>(size));
    std::rewind(file);
  }
  std::array<char, kReadBlock> block;
  bool ok = true;
  while (true) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    content.append(block.data(), got);
    if (got < block.size()) {
      ok = std::ferror(file) == 0;
      break;
    }
  }
  std::fclose(file);
  return ok;
}

// Set by ImportTxtSetup, used by the following loads.
std::string gFieldOrder(velmora::vistrelpnt::kDefaultFieldOrder);
char gSeparator = ' ';

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void GetFormats(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  const std::size_t length = std::min(room, sizeof(kFormats) - 1);
  std::memcpy(buffer, kFormats, length);
  buffer[length] = '\0';
}

// The two flags carry no meaning for plain point lists.
__attribute__((visibility("default"))) void ImportTxtSetup(int, int, const char* separator,
                                                          const char* fieldOrder) {
  gSeparator = (separator != nullptr && separator[0] != '\0') ? separator[0] : ' ';
  gFieldOrder = (fieldOrder != nullptr && fieldOrder[0] != '\0')
                    ? std::string(fieldOrder)
                    : std::string(velmora::vistrelpnt::kDefaultFieldOrder);
}

__attribute__((visibility("default"))) int LoadVistrelPntBase(VistrelPointCallback callback,
                                                             const char* fileName) {
  if (callback == nullptr) return kNoCallback;
  if (fileName == nullptr) return kUnreadableFile;
  try {
    std::string content;
    if (!ReadWholeFile(fileName, content)) return kUnreadableFile;
    std::string number;
    std::string code;
    const auto deliver = [&](const ListPoint& point) {
      number.assign(point.number);
      code.assign(point.code);
      callback(number.c_str(), code.c_str(), point.x, point.y, point.h);
    };
    if (velmora::vistrelpnt::IsCsvFileName(fileName))
      velmora::vistrelpnt::ReadCsvPoints(content, deliver);
    else
      velmora::vistrelpnt::ReadTextPoints(content, gFieldOrder, gSeparator, deliver);
  } catch (...) {
    // Nothing may leave a C function; out of memory reads as a failed load.
    return kUnreadableFile;
  }
  return kLoaded;
}

}  // extern "C"
