#pragma once
// Reading the answer files of the pick routines and macros. A missing, too
// large or malformed answer gives nothing (the operation's failure), never a
// crash. Points come out in the CAD program's own axes (x, y, z).
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::cadlink {

// Answer files are a few lines; anything larger is not an answer.
inline constexpr qint64 kAnswerFileLimit = 64 * 1024;

// The file's lines (CR LF or LF; UTF-8, else Windows-1250 as Latin-1 would
// not do); nothing when it is missing, unreadable or larger than the limit.
std::optional<QStringList> ReadAnswerLines(const QString& path);

// A plain decimal number ("." or ",", optional sign and exponent, blanks and
// one pair of double quotes around it allowed); nothing for anything else.
std::optional<double> AnswerNumber(const QString& text);

struct CadXyz {
  double x = 0, y = 0, z = 0;
};

struct CadCorners {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct CadElementAnswer {
  QString handle;
  double x = 0, y = 0, z = 0;
  long long filePosition = -1;
  QString model;  // empty for the active model
};

// ZM_GET_POINT2: the first non-empty of the first two lines holds "x y z"
// (quoted); "nil" is a cancelled pick.
std::optional<CadXyz> ParseLispPointAnswer(const QStringList& lines);
// ZM_GET_RECT: "x1 y1 x2 y2".
std::optional<CadCorners> ParseLispRectangleAnswer(const QStringList& lines);
// ZM_GET_ELEM: the handle on the first non-empty line, then x and y (z = 0).
std::optional<CadElementAnswer> ParseLispElementAnswer(const QStringList& lines);

// The MicroStation point macro's coordinate file: y, x, z, one a line.
std::optional<CadXyz> ParseBasicPointAnswer(const QStringList& lines);
// The fence macro: x1, y1, x2, y2 (no second corner gives nothing).
std::optional<CadCorners> ParseBasicFenceAnswer(const QStringList& lines);
// The element macro: file position, x, y, z, model ("0" = active model).
std::optional<CadElementAnswer> ParseBasicElementAnswer(const QStringList& lines);

// Four numbers in the geodetic order Xmin, Ymin, Xmax, Ymax: the extents
// macro's file, or after a count of at least 1 the VBA bounding box reply.
struct ExtentsAnswer {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::optional<ExtentsAnswer> ParseExtentsMacroAnswer(const QStringList& lines);
std::optional<ExtentsAnswer> ParseVbaBoundingBoxAnswer(const QStringList& lines);

}  // namespace velmora::cadlink
