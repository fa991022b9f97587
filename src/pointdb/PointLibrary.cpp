/*
 * Loads the access library with QLibrary for each call and resolves its C functions by name. It
 * turns their results into UTF-8 data and user messages. ReadPointFormats asks the library for the
 * dialog filter. LoadPointsThroughLibrary calls setup and then load, and while load runs, the
 * thread-local tCollecting points at its result so that the callback CollectPoint can append each
 * point. Every text from the library is read with a byte bound. Text containing any non-ASCII byte
 * is decoded through DecodeFileText.
 */
#include "pointdb/PointLibrary.h"

#include <QLibrary>
#include <QString>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/ProgramPaths.h"
#include "common/Registry.h"
#include "common/TextEncoding.h"
#include "pointdb/PointLibraryAbi.h"

namespace velmora {
namespace {

constexpr std::size_t kPointCodeMaxBytes = 255;
constexpr unsigned char kFirstNonAscii = 0x80;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string Fill(std::string text, const std::string& value) {
  return ReplaceAll(text, "%s", value);
}

std::string LibraryMissingText() {
  return TranslateMessage("VistrelMissing",
                          "Nie znalazłem programu Vistrel. Program ten jest wymagany do "
                          "korzystania z baz współrzędnych punktów.");
}

// Library text, which may lack its terminator or be in Windows-1250, as UTF-8.
std::string LibraryText(const char* text, std::size_t maxBytes) {
  if (text == nullptr) return {};
  // strnlen stops at maxBytes, so a missing terminator yields at most maxBytes bytes, for example
  // 255 for a number.
  const std::string_view bytes(text, ::strnlen(text, maxBytes));
  // One byte at or above 0x80 sends the whole text through DecodeFileText; pure ASCII is copied
  // unchanged.
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= kFirstNonAscii) return DecodeFileText(bytes);
  return std::string(bytes);
}

// The library, loaded for the lifetime of this object.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path) : library_(QString::fromStdString(path)) {
    // Asks for all symbols to be bound when the library loads, not only on resolve.
    library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    library_.load();
  }
  // Unloading here makes resolved function pointers unusable afterwards. Both callers use them
  // only while their LoadedLibrary is in scope.
  ~LoadedLibrary() {
    if (library_.isLoaded()) library_.unload();
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool IsLoaded() const { return library_.isLoaded(); }
  std::string ErrorText() const { return library_.errorString().toStdString(); }

  template <typename Function>
  Function Resolve(const char* name) {
    // A missing name yields a null pointer, which each caller checks before calling.
    return reinterpret_cast<Function>(library_.resolve(name));
  }

 private:
  QLibrary library_;
};

void AddNotLoaded(StepResult& step, const std::string& path, const std::string& why) {
  // The loader's reason follows on a new line only when it is not empty.
  step.Add(MessageIcon::Error, "PointLibraryNotLoaded",
           Fill(TranslateMessage("PointLibraryNotLoaded",
                                 "Nie mogę załadować biblioteki baz współrzędnych %s."),
                path) +
               (why.empty() ? "" : "\n" + why));
}

void AddMissingFunction(StepResult& step, const std::string& path, const char* function) {
  // %s is filled with the path first, then %f with the function name.
  step.Add(MessageIcon::Error, "PointLibraryFunctionMissing",
           ReplaceAll(Fill(TranslateMessage("PointLibraryFunctionMissing",
                                            "Biblioteka %s nie zawiera funkcji %f."),
                           path),
                      "%f", function));
}

// Where the callback puts the points of the load in progress (a load runs on
// one thread and does not return before the library has called back).
thread_local PointLoadResult* tCollecting = nullptr;

extern "C" void CollectPoint(const char* number, const char* code, double x, double y,
                             double h) {
  PointLoadResult* target = tCollecting;
  if (target == nullptr) return;  // a call after the load has ended
  // Points with a non-finite X or Y are counted in skipped instead of being stored.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    ++target->skipped;
    return;
  }
  DatabasePoint point;
  point.X = x;
  point.Y = y;
  // A NaN height becomes kNoHeight, so HasHeight reports false for it.
  point.H = std::isnan(h) ? kNoHeight : h;
  point.Code = LibraryText(code, kPointCodeMaxBytes);
  // Only a code longer than kPointCodeLength bytes is cut, with Utf8Left.
  if (point.Code.size() > kPointCodeLength) point.Code = Utf8Left(point.Code, kPointCodeLength);
  point.Number = LibraryText(number, kPointNumberMaxBytes);
  target->points.push_back(std::move(point));
}

}  // namespace

std::string LocatePointLibrary() {
  const std::string folder =
      ReadRegistryString(RegistryRoot::CurrentUser, kPointLibraryRegistryKey,
                         kPointLibraryRegistryValue);
  // The registry folder wins when the library exists there. Otherwise the program's own folder is
  // tried.
  if (!folder.empty()) {
    const std::string path = (std::filesystem::path(folder) / kPointLibraryFileName).string();
    if (IsFile(path)) return path;
  }
  const std::string beside = (std::filesystem::path(ProgramFolder()) / kPointLibraryFileName).string();
  return IsFile(beside) ? beside : std::string();
}

PointFormatsResult ReadPointFormats(const std::string& libraryPath) {
  PointFormatsResult result;
  // An empty path also fails IsFile, so this single check covers both the empty and the missing
  // library.
  if (!IsFile(libraryPath)) {
    result.step.Add(MessageIcon::Warning, "VistrelMissing", LibraryMissingText());
    return result;
  }
  LoadedLibrary library(libraryPath);
  if (!library.IsLoaded()) {
    AddNotLoaded(result.step, libraryPath, library.ErrorText());
    return result;
  }
  auto getFormats = library.Resolve<GetFormatsFunction>(kGetFormatsName);
  if (getFormats == nullptr) {
    AddMissingFunction(result.step, libraryPath, kGetFormatsName);
    return result;
  }
  // One byte more than the library is told, always zero: the text ends even
  // when the library forgets its terminator.
  std::vector<char> buffer(kFormatsBufferSize + 1, '\0');
  // The library is told one byte less than the buffer holds, so the last zero always remains.
  getFormats(buffer.data(), kFormatsBufferSize);
  result.filter = LibraryText(buffer.data(), kFormatsBufferSize);
  // ok is set only here, after the filter has been read.
  result.step.ok = true;
  return result;
}

PointLoadResult LoadPointsThroughLibrary(const std::string& libraryPath,
                                         const std::string& fileName) {
  PointLoadResult result;
  LoadedLibrary library(libraryPath);
  if (!library.IsLoaded()) {
    AddNotLoaded(result.step, libraryPath, library.ErrorText());
    return result;
  }
  auto setup = library.Resolve<ImportTxtSetupFunction>(kImportTxtSetupName);
  auto load = library.Resolve<LoadVistrelPntBaseFunction>(kLoadVistrelPntBaseName);
  // Both functions are checked before returning, so a library lacking both gets two messages.
  if (setup == nullptr) AddMissingFunction(result.step, libraryPath, kImportTxtSetupName);
  if (load == nullptr) AddMissingFunction(result.step, libraryPath, kLoadVistrelPntBaseName);
  if (setup == nullptr || load == nullptr) return result;

  // Setup runs before every load, so each read uses these field settings.
  setup(kImportTxtFlag1, kImportTxtFlag2, kImportTxtSeparator, kImportTxtFieldOrder);
  // Set just before load and cleared right after, also when load throws, because both catches fall
  // through to the reset.
  tCollecting = &result;
  int status = 0;
  std::string failure;
  try {
    status = load(&CollectPoint, fileName.c_str());
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "?";
  }
  tCollecting = nullptr;
  // On failure, points already collected are dropped, so the caller gets no partial list.
  if (status != 0 || !failure.empty()) {
    result.step.Add(MessageIcon::Error, "PointDatabaseUnreadable",
                    Fill(TranslateMessage("PointDatabaseUnreadable",
                                          "Nie mogę odczytać bazy współrzędnych %s."),
                         fileName) +
                        (failure.empty() ? "" : "\n" + failure));
    result.points.clear();
    result.skipped = 0;
    return result;
  }
  // Skipped points only add a warning, and the step still succeeds.
  if (result.skipped > 0) {
    result.step.Add(MessageIcon::Warning, "PointDatabaseSkipped",
                    Fill(TranslateMessage("PointDatabaseSkipped",
                                          "Pominięto punkty bez poprawnych współrzędnych: %s."),
                         std::to_string(result.skipped)));
  }
  result.step.ok = true;
  return result;
}

}  // namespace velmora
