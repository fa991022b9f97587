#pragma once
// Reading plain point lists: text files with one point a line in a given
// field order, and the control-point table's CSV files.
#include <functional>
#include <string>
#include <string_view>

namespace velmora::vistrelpnt {

// A missing height.
inline constexpr double kNoHeight = 1e20;

// Fields of a text line, by letter: N number, X, Y, H height, K code; any
// other letter names a field that is passed over.
inline constexpr std::string_view kDefaultFieldOrder = "NXYHK";

struct ListPoint {
  std::string_view number;
  std::string_view code;
  double x = 0;
  double y = 0;
  double h = kNoHeight;
};

using PointSink = std::function<void(const ListPoint&)>;

// A decimal number with a point or a comma, the whole field; false for
// anything else (also for "nan" and "inf").
bool ReadDecimal(std::string_view field, double& value);

// Text lines: fields separated by runs of blanks, tabs, semicolons and
// `separator`. A line whose X or Y is not a number (a heading, a comment) is
// passed over. A missing or unreadable height is no height; a text in the
// height's place is the code when no code follows.
void ReadTextPoints(std::string_view content, std::string_view fieldOrder, char separator,
                    const PointSink& sink);

// The control-point table's CSV: ";" separated, or tab-separated when the
// first line has a tab; double quotes around a field are dropped. Each row
// gives its source point (number, X, Y in the first three fields), or its
// target point (fields 4 to 6) when the source block is empty. Rows without
// numeric coordinates (the header line) are passed over.
void ReadCsvPoints(std::string_view content, const PointSink& sink);

// True when the file name ends in ".csv" (any case).
bool IsCsvFileName(std::string_view fileName);

}  // namespace velmora::vistrelpnt
