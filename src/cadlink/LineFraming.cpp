/*
 * Splits bytes from a device into '\n'-ended lines, and turns JSON objects into lines and back.
 * ReadFrom appends bytes to buffer_ and TakeLine cuts off the first whole line. scanned_ lets each
 * TakeLine search only bytes it has not searched yet. Overflowed is meant for the moment after
 * TakeLine finds nothing. GiveBack's spare_ lends its capacity to the next ReadFrom.
 */
#include "cadlink/LineFraming.h"

#include <algorithm>

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonParseError>

namespace velmora::cadlink {

void LineBuffer::ReadFrom(QIODevice& device) {
  // Swapping only when buffer_ is empty loses no pending bytes, and only a larger spare is worth
  // taking.
  if (buffer_.isEmpty() && spare_.capacity() > buffer_.capacity()) {
    buffer_.swap(spare_);
    buffer_.resize(0);
  }
  const qint64 available = device.bytesAvailable();
  if (available <= 0) return;
  const qsizetype used = buffer_.size();
  buffer_.resize(used + static_cast<qsizetype>(available));
  const qint64 read = device.read(buffer_.data() + used, available);
  // A failed read returns -1 and leaves the buffer at `used`.
  buffer_.resize(used + static_cast<qsizetype>(std::max<qint64>(read, 0)));
}

std::optional<QByteArray> LineBuffer::TakeLine() {
  // After a 10-byte partial line, scanned_ is 10 and the next search starts at byte 10.
  const qsizetype end = buffer_.indexOf('\n', scanned_);
  if (end < 0) {
    scanned_ = buffer_.size();
    return std::nullopt;
  }
  QByteArray line;
  if (end + 1 == buffer_.size()) {
    // The whole buffer is this line (a large reply usually is): no copy.
    line = std::move(buffer_);
    line.truncate(end);
    buffer_ = QByteArray();
  } else {
    line = buffer_.left(end);
    buffer_.remove(0, end + 1);
  }
  // What remains has not been searched yet.
  scanned_ = 0;
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

bool LineBuffer::Overflowed() const {
  // True only when every buffered byte was searched, none was '\n', and there are more than
  // maxLine_ of them.
  return scanned_ == buffer_.size() && buffer_.size() > maxLine_;
}

QByteArray EncodeLine(const QJsonObject& object) {
  QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
  line.append('\n');
  return line;
}

std::optional<QJsonObject> DecodeLine(const QByteArray& line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

}  // namespace velmora::cadlink
