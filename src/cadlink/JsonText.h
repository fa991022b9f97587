#pragma once
// JSON text of the link's values written straight into a line, for the
// requests and replies of the link: the same text a QJsonDocument gives (so a
// reply reads the same whichever side wrote it), less the building of JSON
// objects on the way. Doubles in their shortest exact form, a whole double up
// to 2^53 as an integer; a number that is not finite is written as null.
// Texts escape '"', '\\' and control characters (\b \f \n \r \t short) and a
// lone surrogate as \uXXXX; everything else goes as UTF-8.
#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <cstring>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

void AppendJsonString(QByteArray& out, QStringView text);
void AppendJson(QByteArray& out, const Variant& value);

// Writes JSON text at the end of a byte array through a plain pointer: each
// piece makes room for the most its text can take, then writes without further
// checks. The array is longer than the text while the writer works (its room)
// and cut to the text by Finish() or the destructor; read it only then. A
// byte array kept from line to line keeps its room (resize(0), not clear()),
// so a batch of thousands of calls writes into memory already there.
class JsonWriter {
 public:
  // `expected`: the bytes the caller thinks it will write, made room for at once.
  explicit JsonWriter(QByteArray& out, qsizetype expected = 0);
  ~JsonWriter() { Finish(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // Text that is already JSON (keys, punctuation, literals), as it is.
  template <std::size_t N>
  JsonWriter& Raw(const char (&text)[N]) {
    return Raw(text, N - 1);
  }
  JsonWriter& Raw(const char* text, std::size_t size) {
    std::memcpy(Room(size), text, size);
    at_ += size;
    return *this;
  }
  JsonWriter& Raw(char c) {
    *Room(1) = c;
    ++at_;
    return *this;
  }
  JsonWriter& Integer(qint64 value);
  JsonWriter& Double(double value);
  JsonWriter& String(QStringView text);
  JsonWriter& Value(const Variant& value);
  JsonWriter& Array(const VariantList& items);

  // Where the text written so far ends, counted from where the array began.
  std::size_t Written() const { return static_cast<std::size_t>(at_ - begin_); }
  // The `size` bytes written before at `from` (a Written() of this line) once more.
  JsonWriter& Again(std::size_t from, std::size_t size) {
    char* const p = Room(size);  // may move the text: its start is taken after
    std::memcpy(p, begin_ + from, size);
    at_ += size;
    return *this;
  }

  // Cuts the array to the text written; the writer may go on writing after it.
  void Finish();

 private:
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - at_) < bytes) Grow(bytes);
    return at_;
  }
  void Grow(std::size_t bytes);
  void Open(qsizetype used, qsizetype room);

  QByteArray& out_;
  char* begin_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace velmora::cadlink
