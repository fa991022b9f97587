/*
 * Rewrites text coordinate files line by line and finds a sample point in them.
 * TransformTextStream takes each line from a LineReader and lets RewriteCoordinateLine build the
 * new text in a reused string. It writes that text, or the line as read, to the sink, followed by
 * the line's own ending. The LineTally it fills supplies the file's counts.
 */
#include "files/TextFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "files/CoordinateLine.h"

namespace velmora {
namespace {

std::string UpperExtension(const std::filesystem::path& path) {
  std::string ext = path.filename().extension().string();
  // Goes through unsigned char, as toupper needs for bytes above 127 in non-ASCII names.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext;
}

// Bytes between two progress reports.
constexpr std::uint64_t kProgressStep = 64 * 1024;

}  // namespace

FileTransformResult TransformTextStream(LineReader& reader, OutputSink& sink, PointTransform& transform,
                                        const FileRunControl& control) {
  FileTransformResult result;
  const bool degrees = transform.ResultInDegrees();
  CoordinateLine record;
  LineTally tally;
  std::string rewritten;
  TextLine line;
  bool writeOk = true;
  ReadStatus status;
  FileRunProgress progress;
  progress.bytesTotal = reader.BytesTotal();
  std::uint64_t nextReport = kProgressStep;
  while (writeOk && (status = reader.Next(line)) == ReadStatus::Line) {
    // Checked between lines, so the sink never holds half a line. A cancelled result carries no
    // counts.
    if (control.Cancelled()) {
      result.cancelled = true;
      return result;
    }
    if (reader.BytesRead() >= nextReport && control.onProgress) {
      progress.bytesDone = reader.BytesRead();
      progress.pointsSoFar = tally.transformed + tally.left;
      control.onProgress(progress);
      // Measured from the bytes actually read, so a long line that jumps past several steps still
      // gives one report: 200 KiB done sets the next report at 264 KiB.
      nextReport = progress.bytesDone + kProgressStep;
    }
    if (RewriteCoordinateLine(line.text, transform, degrees, record, rewritten, tally)) {
      writeOk = sink.Write(rewritten);
    } else {
      writeOk = sink.Write(line.text);
    }
    // After a failed write the ending is skipped and the loop stops before reading on.
    writeOk = writeOk && sink.Write(line.ending);
  }
  result.pointsTransformed = tally.transformed;
  result.pointsLeft = tally.left;
  result.pointsOutsideArea = tally.outsideArea;
  result.pointsPastLineLimit = tally.pastLimit;
  // A write failure is reported ahead of a read error; the counts are filled in either case.
  if (!writeOk) {
    result.error = sink.Error();
    return result;
  }
  if (status == ReadStatus::Error) {
    result.error = reader.Error();
    return result;
  }
  // The final report comes only after a run that read and wrote every line.
  if (control.onProgress) {
    progress.bytesDone = reader.BytesRead();
    progress.pointsSoFar = tally.transformed + tally.left;
    control.onProgress(progress);
  }
  result.ok = true;
  return result;
}

FileTransformResult TransformTextFile(const std::filesystem::path& source,
                                      const std::filesystem::path& destination,
                                      PointTransform& transform) {
  return StreamFile(source, destination, [&](LineReader& reader, OutputSink& sink) {
    // The default control is used, so this run gives no progress reports and cannot be cancelled.
    return TransformTextStream(reader, sink, transform);
  });
}

std::optional<PlanePoint> FindFirstPairInText(LineReader& reader, const ExtentWindow& window) {
  CoordinateLine record;
  TextLine line;
  // A read error ends the search the same way the end of the file does.
  while (reader.Next(line) == ReadStatus::Line) {
    ScanCoordinateLine(line.text, window, record);
    if (record.complete > 0) return PlanePoint{record.pairs[0].x.value, record.pairs[0].y.value};
  }
  return std::nullopt;
}

std::optional<PlanePoint> FindFirstPairInTextFile(const std::filesystem::path& path,
                                                  const ExtentWindow& window) {
  FileSource input;
  if (!input.Open(path)) return std::nullopt;
  LineReader reader(input);
  return FindFirstPairInText(reader, window);
}

bool IsTextOrDxfFile(const std::filesystem::path& path) {
  static constexpr std::array<const char*, 5> kDrawingExtensions = {".DGN", ".RDL", ".DWG", ".DXB", ".SHX"};
  const std::string ext = UpperExtension(path);
  // A name such as "notes." has the extension "." and counts as having none. For "a.tar.dgn" only
  // ".DGN" is compared.
  if (ext.empty() || ext == ".") return false;
  return std::none_of(kDrawingExtensions.begin(), kDrawingExtensions.end(),
                      [&](const char* refused) { return ext == refused; });
}

bool IsDxfFile(const std::filesystem::path& path) { return UpperExtension(path) == ".DXF"; }

}  // namespace velmora
