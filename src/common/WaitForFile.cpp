/*
 * Runs the file wait: WaitForFile polls CheckAwaitedFile in a sleeping loop and then, unless
 * Silent, hands a WaitFileWatch to a WaitDialog whose timer calls Tick. The program-wide dialog is
 * a pointer held in a function-local static, set by SetProgramWaitDialog and not owned here.
 */
#include "common/WaitForFile.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "common/Messages.h"
#include "common/ProgramIdentity.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kExistsPollInterval = std::chrono::milliseconds(10);
constexpr auto kContentPollInterval = std::chrono::milliseconds(700);
constexpr const char* kDefaultWaitLabel = "Operacja w toku...";
constexpr const char* kWaitCaption = "Oczekiwanie...";

WaitDialog*& CurrentDialog() {
  static WaitDialog* dialog = nullptr;
  return dialog;
}

}  // namespace

WaitFileWatch::WaitFileWatch(std::string path, WaitFileMode mode, std::string infoText,
                             WaitMode waitMode, int seconds, std::string timeOutText)
    : path_(std::move(path)),
      mode_(mode),
      waitMode_(waitMode),
      seconds_(seconds),
      timeOutText_(std::move(timeOutText)),
      caption_(kWaitCaption),
      label_(infoText.empty() ? std::string(kDefaultWaitLabel) : std::move(infoText)),
      offScreen_(waitMode == WaitMode::DialogAfterLoop) {}

int WaitFileWatch::Tick() {
  ++ticks_;
  // Fires once, on the tick equal to seconds: with seconds = 5 the hidden dialog appears at the
  // fifth tick, titled with the product name and showing the time-out text, or the label plus the
  // translated note.
  if (waitMode_ == WaitMode::DialogAfterLoop && ticks_ == seconds_) {
    offScreen_ = false;
    timedOut_ = true;
    caption_ = FullProductTitle();
    label_ = !timeOutText_.empty() ? timeOutText_
                                   : label_ + " " + TranslateMessage("WaitFrmMsg1");
  }
  return CheckAwaitedFile(path_, mode_);
}

WaitDialog* ProgramWaitDialog() { return CurrentDialog(); }
void SetProgramWaitDialog(WaitDialog* dialog) { CurrentDialog() = dialog; }

int CheckAwaitedFile(const std::string& path, WaitFileMode mode) {
  std::error_code ec;
  // A missing file and a failed existence query both give 0, which means keep waiting.
  if (!std::filesystem::exists(path, ec)) return kWaitGivenUp;
  if (mode == WaitFileMode::Exists) return kWaitFileExists;
  const auto size = std::filesystem::file_size(path, ec);
  // In HasContent mode an empty file or a failed size query also gives 0.
  return !ec && size > 0 ? kWaitFileHasContent : kWaitGivenUp;
}

int WaitForFile(const std::string& path, WaitFileMode mode, const std::string& infoText,
                WaitMode waitMode, int seconds, const std::string& timeOutText,
                WaitDialog* dialog) {
  // The loop runs until seconds - 1 have passed: with 5 it polls for about 4 seconds; with 1 or
  // less, or with CheckOnce, it checks once.
  const auto deadline = Clock::now() + std::chrono::seconds(seconds - 1);
  const auto interval = mode == WaitFileMode::Exists ? kExistsPollInterval : kContentPollInterval;
  do {
    if (const int found = CheckAwaitedFile(path, mode)) return found;
    std::this_thread::sleep_for(interval);
  } while (Clock::now() <= deadline && waitMode != WaitMode::CheckOnce);

  if (waitMode == WaitMode::Silent) return kWaitGivenUp;
  if (!dialog) dialog = ProgramWaitDialog();
  if (!dialog) return kWaitGivenUp;
  WaitFileWatch watch(path, mode, infoText, waitMode, seconds, timeOutText);
  return dialog->ShowModal(watch);
}

}  // namespace velmora
