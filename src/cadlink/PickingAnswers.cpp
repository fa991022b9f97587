/*
 * Turns the text files written by the CAD pick routines and macros into coordinates, handles and
 * extents. ReadAnswerLines loads a bounded file as lines. Each Parse function then reads fixed
 * positions in those lines through AnswerNumber, which accepts only plain decimal text. Every
 * failure, from a missing file to one bad number, comes back as an empty optional rather than a
 * throw.
 */
#include "cadlink/PickingAnswers.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

#include "common/Numbers.h"

namespace velmora::cadlink {

namespace {

// Trims, drops one pair of enclosing quotes and trims again: ' " 12 " ' gives "12".
QString Unquoted(QString text) {
  text = text.trimmed();
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
    text = text.mid(1, text.size() - 2).trimmed();
  return text;
}

// The numbers of one line split at blanks; nothing when one is not a number.
std::optional<QList<double>> Numbers(const QString& line) {
  // All quotes are removed, so a quoted "1.0 2.0 3.0" gives [1, 2, 3]; a blank line gives an empty
  // list, not nothing.
  QString text = line;
  text.remove(u'"');
  QList<double> values;
  for (const QString& field : text.split(QRegularExpression(QStringLiteral("\\s+")),
                                         Qt::SkipEmptyParts)) {
    const auto value = AnswerNumber(field);
    if (!value) return std::nullopt;
    values << *value;
  }
  return values;
}

// The first non-empty of the first two lines, when it is not "nil".
std::optional<QString> LispAnswerLine(const QStringList& lines) {
  for (int i = 0; i < std::min<qsizetype>(2, lines.size()); ++i) {
    if (lines[i].trimmed().isEmpty()) continue;
    // Any "nil" in the line counts as a cancelled pick, even inside a longer word.
    if (lines[i].contains(QLatin1String("nil"))) return std::nullopt;
    return lines[i];
  }
  return std::nullopt;
}

// Line `index` as a number.
std::optional<double> LineNumber(const QStringList& lines, qsizetype index) {
  if (index >= lines.size()) return std::nullopt;
  return AnswerNumber(lines[index]);
}

}  // namespace

std::optional<QStringList> ReadAnswerLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size is checked before reading and again on the bytes read, which go one byte past the
  // limit, so a file that grows in between is still refused.
  if (file.size() > kAnswerFileLimit) return std::nullopt;
  const QByteArray bytes = file.read(kAnswerFileLimit + 1);
  if (bytes.size() > kAnswerFileLimit) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  // Windows-1250 is used only when UTF-8 decoding fails; without that codec the bytes are taken as
  // Latin-1.
  if (utf8.hasError()) {
    QStringDecoder cp1250("windows-1250");
    text = cp1250.isValid() ? QString(cp1250.decode(bytes)) : QString::fromLatin1(bytes);
  }
  text.remove(u'\r');
  QStringList lines = text.split(u'\n');
  // Only the one empty piece left by a final newline is dropped: "a\r\nb\r\n" gives ["a", "b"].
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

std::optional<double> AnswerNumber(const QString& text) {
  // The pattern accepts "12", "-1,5", "3.", ".5" and "2e-3", and rejects "1 000", "0x10" and a
  // bare sign; non-finite results from ParseNumber are refused too.
  static const QRegularExpression number(
      QStringLiteral("^[-+]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][-+]?\\d+)?$"));
  const QString plain = Unquoted(text);
  if (!number.match(plain).hasMatch()) return std::nullopt;
  const double value = static_cast<double>(ParseNumber(plain.toStdString()));
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<CadXyz> ParseLispPointAnswer(const QStringList& lines) {
  const auto line = LispAnswerLine(lines);
  if (!line) return std::nullopt;
  const auto values = Numbers(*line);
  if (!values || values->size() < 3) return std::nullopt;
  return CadXyz{(*values)[0], (*values)[1], (*values)[2]};
}

std::optional<CadCorners> ParseLispRectangleAnswer(const QStringList& lines) {
  const auto line = LispAnswerLine(lines);
  if (!line) return std::nullopt;
  const auto values = Numbers(*line);
  if (!values || values->size() < 4) return std::nullopt;
  return CadCorners{(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
}

std::optional<CadElementAnswer> ParseLispElementAnswer(const QStringList& lines) {
  qsizetype first = 0;
  while (first < lines.size() && lines[first].trimmed().isEmpty()) ++first;
  if (first >= lines.size()) return std::nullopt;
  CadElementAnswer answer;
  answer.handle = Unquoted(lines[first]);
  // The x and y lines follow the handle directly; z stays 0.
  if (answer.handle.isEmpty() || answer.handle.contains(QLatin1String("nil"))) return std::nullopt;
  const auto x = LineNumber(lines, first + 1), y = LineNumber(lines, first + 2);
  if (!x || !y) return std::nullopt;
  answer.x = *x;
  answer.y = *y;
  return answer;
}

std::optional<CadXyz> ParseBasicPointAnswer(const QStringList& lines) {
  const auto y = LineNumber(lines, 0), x = LineNumber(lines, 1), z = LineNumber(lines, 2);
  if (!x || !y || !z) return std::nullopt;
  return CadXyz{*x, *y, *z};
}

std::optional<CadCorners> ParseBasicFenceAnswer(const QStringList& lines) {
  const auto x1 = LineNumber(lines, 0), y1 = LineNumber(lines, 1);
  const auto x2 = LineNumber(lines, 2), y2 = LineNumber(lines, 3);
  if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
  return CadCorners{*x1, *y1, *x2, *y2};
}

std::optional<CadElementAnswer> ParseBasicElementAnswer(const QStringList& lines) {
  const auto position = LineNumber(lines, 0);
  const auto x = LineNumber(lines, 1), y = LineNumber(lines, 2), z = LineNumber(lines, 3);
  const auto model = LineNumber(lines, 4);
  // The file position must be a whole number of at least 0, because it becomes the handle: 12
  // gives the handle "12".
  if (!position || !x || !y || !z || !model || *position < 0 || *position != std::floor(*position))
    return std::nullopt;
  CadElementAnswer answer;
  answer.filePosition = static_cast<long long>(*position);
  answer.handle = QString::number(answer.filePosition);
  answer.x = *x;
  answer.y = *y;
  answer.z = *z;
  // Model 0 leaves the model empty, meaning the active model; any other value is truncated to an
  // integer, so 3 gives "3".
  if (*model != 0) answer.model = QString::number(static_cast<long long>(*model));
  return answer;
}

std::optional<ExtentsAnswer> ParseExtentsMacroAnswer(const QStringList& lines) {
  double values[4];
  for (int i = 0; i < 4; ++i) {
    const auto value = LineNumber(lines, i);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return ExtentsAnswer{values[0], values[1], values[2], values[3]};
}

std::optional<ExtentsAnswer> ParseVbaBoundingBoxAnswer(const QStringList& lines) {
  const auto count = LineNumber(lines, 0);
  // The count only has to be at least 1; the four extents lines follow it, and any lines after
  // them are ignored.
  if (!count || *count < 1) return std::nullopt;
  return ParseExtentsMacroAnswer(lines.mid(1));
}

}  // namespace velmora::cadlink
