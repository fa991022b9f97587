#pragma once
// One JSON object per line, each ended by '\n'. Bytes arrive in pieces; whole
// lines come out. A line longer than the limit is a protocol error.
#include <QByteArray>
#include <QJsonObject>
#include <optional>

class QIODevice;

namespace velmora::cadlink {

inline constexpr qsizetype kMaxLineBytes = qsizetype{64} * 1024 * 1024;

class LineBuffer {
 public:
  explicit LineBuffer(qsizetype maxLine = kMaxLineBytes) : maxLine_(maxLine) {}
  void Append(const QByteArray& bytes) { buffer_.append(bytes); }
  // What `device` holds, read straight onto the unfinished line, into the
  // room of a line given back when nothing is pending.
  void ReadFrom(QIODevice& device);
  // The bytes of a line taken and done with, kept as room for later reads.
  void GiveBack(QByteArray room) { spare_ = std::move(room); }
  // The next whole line without its '\n' (and a '\r' before it), if any.
  std::optional<QByteArray> TakeLine();
  // After TakeLine gave nothing: true when the unfinished line is past the limit.
  bool Overflowed() const;

 private:
  QByteArray buffer_;
  QByteArray spare_;
  qsizetype scanned_ = 0;  // bytes known to hold no '\n'
  qsizetype maxLine_;
};

// The compact one-line form of an object, '\n' included.
QByteArray EncodeLine(const QJsonObject& object);
// The object of a line; nothing when the line is not a JSON object.
std::optional<QJsonObject> DecodeLine(const QByteArray& line);

}  // namespace velmora::cadlink
