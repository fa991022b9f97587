#include "cadlink/LineFraming.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velmora::cadlink {

std::optional<QByteArray> LineBuffer::TakeLine() {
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
  scanned_ = 0;
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

bool LineBuffer::Overflowed() const {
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
