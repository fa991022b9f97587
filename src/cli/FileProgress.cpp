/*
 * Draws a one-line progress report on the error stream while points pass through a transformation.
 * CountingTransform calls CountPoint for each point; every kPointsPerClockCheck points the
 * injected clock is read, and once kProgressDelay has passed since construction the line is
 * redrawn at most once per kProgressInterval. StartFile is called per file so the byte figure adds
 * earlier files to the current position; Finish, also run by the destructor, erases a drawn line.
 */
#include "cli/FileProgress.h"

#include <algorithm>

#include "common/Numbers.h"

namespace velmora {
namespace {

constexpr double kBytesPerMegabyte = 1e6;
constexpr int kMegabyteDecimals = 1;
constexpr int kRateDecimals = 0;
// Moves to the start of the line and erases it.
constexpr const char* kClearLine = "\r\x1b[K";

}  // namespace

std::string ProgressText(std::uint64_t bytesDone, std::uint64_t bytesTotal, double pointsPerSecond) {
  auto megabytes = [](std::uint64_t bytes) {
    return FormatFixed(kMegabyteDecimals, static_cast<double>(bytes) / kBytesPerMegabyte);
  };
  // Done bytes are capped at a known total; e.g. 12345678 of 45600000 gives "12.3 / 45.6 MB, ...",
  // while a total of 0 shows the raw count alone.
  std::string text = megabytes(bytesTotal == 0 ? bytesDone : std::min(bytesDone, bytesTotal));
  if (bytesTotal != 0) text += " / " + megabytes(bytesTotal);
  text += " MB, " + FormatFixed(kRateDecimals, pointsPerSecond) + " pkt/s";
  return text;
}

FileProgress::FileProgress(std::ostream& err, bool enabled, std::uint64_t bytesTotal, Now now)
    : err_(err), enabled_(enabled), bytesTotal_(bytesTotal), now_(std::move(now)), start_(now_()),
      lastDraw_(start_) {}

FileProgress::~FileProgress() { Finish(); }

void FileProgress::StartFile(const std::string& name, std::uint64_t bytesBefore,
                             std::function<std::uint64_t()> bytesInFile) {
  name_ = name;
  bytesBefore_ = bytesBefore;
  bytesInFile_ = std::move(bytesInFile);
}

void FileProgress::CountPoint() {
  ++points_;
  // Points are counted even when disabled; the modulo limits clock reads to one per 1024 points.
  if (!enabled_ || points_ % kPointsPerClockCheck != 0) return;
  const Clock::time_point now = now_();
  if (now - start_ < kProgressDelay || now - lastDraw_ < kProgressInterval) return;
  Draw(now);
}

void FileProgress::Draw(Clock::time_point now) {
  lastDraw_ = now;
  // The rate is all points since construction over all seconds since then, so it spans every file
  // of the run.
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::uint64_t inFile = bytesInFile_ ? bytesInFile_() : 0;
  err_ << kClearLine << name_ << ": "
       << ProgressText(bytesBefore_ + inFile, bytesTotal_,
                       seconds > 0 ? static_cast<double>(points_) / seconds : 0);
  err_.flush();
  drawn_ = true;
}

void FileProgress::Finish() {
  if (!drawn_) return;
  err_ << kClearLine;
  err_.flush();
  drawn_ = false;
}

}  // namespace velmora
