/*
 * Provides ten polynomial correction tables, one for each zone 1..5 and direction 1..2, and
 * applies them to coordinates. Tables come from one of two sources. Compiled tables are built from
 * fixed headers; each starts as a pure shift between its centre and offset, three of them get
 * given affine parts, and the opposite direction of each of those receives the exact inverse. File
 * tables come from the block format described below, parsed line by line by TableFileReader.
 * CorrectionTableSet loads from the program folder on its first query and falls back to the
 * compiled tables when the file is absent or faulty, keeping the failure text.
 */
#include "systems/Corrections1965.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "common/Numbers.h"
#include "common/ProgramPaths.h"

namespace velmora {
namespace {

// Fixed data of one compiled table: zone and direction pick its slot through CorrectionTableIndex,
// and the rest is copied as it stands into that slot.
struct TableHeader {
  int zone;
  int direction;
  int degree;
  long double scale;
  long double centreX;
  long double centreY;
  long double offsetX;
  long double offsetY;
};

// Headers of the ten tables. The centre of one direction is the offset of the
// other.
constexpr TableHeader kHeaders[kCorrectionTableCount] = {
    {1, 1, 16, 3.16701285208058e-6L, 5517488.50603L, 4598889.1111L, 5517488.53158L, 4598889.14168L},
    {1, 2, 16, 3.16700906695084e-6L, 5517488.53158L, 4598889.14168L, 5517488.50603L, 4598889.1111L},
    {2, 1, 16, 3.66728860991941e-6L, 5796241.28401L, 4559496.86327L, 5796241.21486L,
     4559496.99075L},
    {2, 2, 16, 3.66728281183833e-6L, 5796241.21486L, 4559496.99075L, 5796241.28401L,
     4559496.86327L},
    {3, 1, 16, 3.76506426727652e-6L, 5970419.49328L, 3548547.30784L, 5970419.3611L, 3548547.29359L},
    {3, 2, 16, 3.76507921820784e-6L, 5970419.3611L, 3548547.29359L, 5970419.49328L, 3548547.30784L},
    {4, 1, 16, 3.38504778871894e-6L, 5619707.60717L, 3751470.35185L, 5619707.74836L,
     3751470.26874L},
    {4, 2, 16, 3.38505646756076e-6L, 5619707.74836L, 3751470.26874L, 5619707.60717L,
     3751470.35185L},
    {5, 1, 12, 4.68604484483043e-6L, 908669.91787L, 244104.09992L, 908670.18005L, 244104.06678L},
    {5, 2, 12, 4.6860488749539e-6L, 908670.18005L, 244104.06678L, 908669.91787L, 244104.09992L},
};

// The affine (constant and first-degree) coefficients known for a table.
struct AffinePart {
  int zone;
  int direction;
  long double x00, x10, x01;  // CoeffX[0][0], CoeffX[1][0], CoeffX[0][1]
  long double y00, y10, y01;  // CoeffY[0][0], CoeffY[1][0], CoeffY[0][1]
};

// Only these three tables carry given affine parts. BuildCompiledTables derives zone 1 direction
// 2, zone 3 direction 1 and zone 5 direction 2 from them by inversion, while both directions of
// zones 2 and 4 keep the plain shift set from their headers.
constexpr AffinePart kKnownAffineParts[] = {
    {1, 1, 0.0193539931273L, 315754.5372792L, -1.3899307064L, 0.3589360790107L, 0.1689098433079L,
     315754.5587716L},
    {3, 2, 0.03943174906913L, 265598.2436259L, 0.2646944172076L, 0.1580164967341L, 0.3851589028215L,
     265598.3907665L},
    {5, 1, 0.2304040780058L, 213399.8334195L, -0.2267631458017L, 0.06337111544509L,
     0.3686449403941L, 213400.2889722L},
};

// Maps 1 to 2 and any other value to 1; the shown caller passes only the directions listed in
// kKnownAffineParts, which are 1 or 2.
constexpr int OppositeDirection(int direction) { return direction == 1 ? 2 : 1; }

// Overwrites only the six affine slots, replacing the identity slots written from the header;
// every higher coefficient stays zero.
void SetAffinePart(CorrectionTable& t, const AffinePart& a) {
  t.CoeffX[0][0] = a.x00;
  t.CoeffX[1][0] = a.x10;
  t.CoeffX[0][1] = a.x01;
  t.CoeffY[0][0] = a.y00;
  t.CoeffY[1][0] = a.y10;
  t.CoeffY[0][1] = a.y01;
}

// The exact inverse of `known`'s affine part, in the coordinates of `inverse`
// (whose centre is `known`'s offset and whose offset is `known`'s centre):
// with M = [[x10, x01], [y10, y01]], k = (x00, y00) and (u′, v′) the input of
// the inverse, the original (u, v) = M⁻¹·((u′, v′)/s′ − k) and X = cX + u/s.
void SetInverseAffinePart(CorrectionTable& inverse, const CorrectionTable& known) {
  const long double a = known.CoeffX[1][0];
  const long double b = known.CoeffX[0][1];
  const long double c = known.CoeffY[1][0];
  const long double d = known.CoeffY[0][1];
  // Determinant of M; each entry of the inverse below is divided by it.
  const long double det = a * d - b * c;
  // Entries of M⁻¹ = [[d, −b], [−c, a]] / det.
  const long double i00 = d / det, i01 = -b / det, i10 = -c / det, i11 = a / det;
  const long double kx = known.CoeffX[0][0];
  const long double ky = known.CoeffY[0][0];
  const long double s = known.Scale;
  const long double sInverse = inverse.Scale;
  // From u = i00·(u′/s′ − kx) + i01·(v′/s′ − ky) and X = cX + u/s: cX is the inverse's offset, so
  // only the terms in u′ and v′ remain, each divided by s·s′.
  inverse.CoeffX[0][0] = -(i00 * kx + i01 * ky) / s;
  inverse.CoeffX[1][0] = i00 / (s * sInverse);
  inverse.CoeffX[0][1] = i01 / (s * sInverse);
  inverse.CoeffY[0][0] = -(i10 * kx + i11 * ky) / s;
  inverse.CoeffY[1][0] = i10 / (s * sInverse);
  inverse.CoeffY[0][1] = i11 / (s * sInverse);
}

// Uses two passes: every header is written before any affine part, because SetInverseAffinePart
// reads the opposite table's Scale, which the first pass must already have set.
CorrectionTables BuildCompiledTables() {
  CorrectionTables tables{};
  for (const TableHeader& h : kHeaders) {
    CorrectionTable& t = tables[CorrectionTableIndex(h.zone, h.direction)];
    t.Degree = h.degree;
    t.Scale = h.scale;
    t.CentreX = h.centreX;
    t.CentreY = h.centreY;
    t.OffsetX = h.offsetX;
    t.OffsetY = h.offsetY;
    // Identity part: X′ − oX = (X − cX), Y′ − oY = (Y − cY).
    t.CoeffX[1][0] = 1.0L / h.scale;
    t.CoeffY[0][1] = 1.0L / h.scale;
  }
  for (const AffinePart& known : kKnownAffineParts) {
    CorrectionTable& t = tables[CorrectionTableIndex(known.zone, known.direction)];
    SetAffinePart(t, known);
    // Runs after SetAffinePart, because the inverse is computed from the coefficients just stored
    // in t.
    SetInverseAffinePart(
        tables[CorrectionTableIndex(known.zone, OppositeDirection(known.direction))], t);
  }
  return tables;
}

// ---- The kor65.txt file -------------------------------------------------
//
// Plain text, one item per line; blank lines and lines starting with "#" are
// ignored, fields are separated by blanks or tabs. Each of the ten tables is
// one block:
//
//   table <zone 1..5> <direction 1..2>
//   degree <D 1..16>
//   scale <s>
//   centre <cX> <cY>
//   offset <oX> <oY>
//   x <p> <q> <CoeffX[p][q]>      one line for every p, q >= 0 with p + q <= D
//   y <p> <q> <CoeffY[p][q]>      likewise
//   end
//
// Numbers take a point or a comma as decimal mark and may have an exponent.
// Every table must appear exactly once and be complete.

// Joins message parts (kept out of operator+ chains on temporaries, which
// GCC 12 at -O3 misreads as overlapping copies).
std::string Text(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// Returns fields as views into `line`, so the line must outlive them. Runs of separators give no
// empty fields: "  x 1\t0  2,5" gives the four fields x, 1, 0 and 2,5.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// Appended to the file path when the stream cannot be opened.
constexpr const char* kCannotOpenText = ": nie można otworzyć pliku";

// Accepts only an integer that fills the whole text: "12" passes, while "12a", "1.0", " 3" and
// values out of int range fail, and from_chars also refuses a leading "+".
bool ReadInteger(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A decimal number: optional sign, digits with at most one "." or ",", an
// optional exponent. Read with ParseNumber once its shape is checked.
bool ReadDecimal(std::string_view text, long double& value) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t mantissaDigits = digits();
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    mantissaDigits += digits();
  }
  // The mantissa needs at least one digit on either side of the mark: "5.", ",25" and "-1e3" pass,
  // while "." and "e5" fail.
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // An exponent mark must be followed by digits, so "1e" and "1e+" fail.
    if (digits() == 0) return false;
  }
  // Any leftover character fails the shape check, for example the second mark in "1.2.3".
  if (i != text.size()) return false;
  value = ParseNumber(text);
  // Also rejects an infinite or NaN result of ParseNumber, which has already been stored in
  // `value`.
  return std::isfinite(value);
}

// Parses the block format straight into `out_`, tracking one open table and the per-table flags.
// Tables are written as they are read, so after a failure `out_` may hold a partial mix; Load
// reads into a fresh object for that reason.
class TableFileReader {
 public:
  TableFileReader(std::string fileName, CorrectionTables& out)
      : fileName_(std::move(fileName)), out_(out) {}

  bool Read(std::istream& in, std::string& error) {
    std::string line;
    while (std::getline(in, line)) {
      ++lineNumber_;
      // The stream is opened in binary mode, so each line of a CRLF file ends in "\r"; removing it
      // keeps the "\r" out of the last field.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto fields = SplitBlanks(line);
      if (fields.empty() || fields[0].starts_with("#")) continue;
      if (!ReadLine(fields)) {
        error = Where() + message_;
        return false;
      }
    }
    if (current_ >= 0) {
      error = Where() + "ostatnia tablica nie ma wiersza \"end\"";
      return false;
    }
    for (int zone = 1; zone <= kCorrectionZones; ++zone) {
      for (int direction = 1; direction <= kCorrectionDirections; ++direction) {
        if (!seen_[CorrectionTableIndex(zone, direction)]) {
          error = fileName_ + ": brak tablicy strefy " + std::to_string(zone) + ", kierunek " +
                  std::to_string(direction);
          return false;
        }
      }
    }
    return true;
  }

 private:
  std::string Where() const { return fileName_ + ", wiersz " + std::to_string(lineNumber_) + ": "; }

  bool Fail(std::string message) {
    message_ = std::move(message);
    return false;
  }

  // Dispatches on the first field; every key but "table" needs an open table. Values are stored
  // before Once checks for a repeat, which does no harm because any failure ends the read.
  bool ReadLine(const std::vector<std::string_view>& f) {
    const std::string_view key = f[0];
    if (key == "table") return StartTable(f);
    if (current_ < 0)
      return Fail(Text({"\"", key, "\" poza tablicą (oczekiwano \"table <strefa> <kierunek>\")"}));
    CorrectionTable& t = out_[current_];
    if (key == "degree") {
      if (f.size() != 2 || !ReadInteger(f[1], t.Degree) || t.Degree < 1 ||
          t.Degree > kCorrectionMaxDegree)
        return Fail("oczekiwano \"degree <1.." + std::to_string(kCorrectionMaxDegree) + ">\"");
      // ReadCoefficient already requires a degree, so this fires only for a second "degree" line
      // after coefficients and is reported in place of the duplicate message.
      if (coefficientsSeen_ > 0) return Fail("\"degree\" musi poprzedzać współczynniki");
      return Once(haveDegree_, key);
    }
    if (key == "scale") {
      // Zero is refused because it would make u = v = 0 for every input, so the table would return
      // the same point everywhere.
      if (f.size() != 2 || !ReadDecimal(f[1], t.Scale) || t.Scale == 0)
        return Fail("oczekiwano \"scale <liczba różna od zera>\"");
      return Once(haveScale_, key);
    }
    if (key == "centre") {
      if (f.size() != 3 || !ReadDecimal(f[1], t.CentreX) || !ReadDecimal(f[2], t.CentreY))
        return Fail("oczekiwano \"centre <X> <Y>\"");
      return Once(haveCentre_, key);
    }
    if (key == "offset") {
      if (f.size() != 3 || !ReadDecimal(f[1], t.OffsetX) || !ReadDecimal(f[2], t.OffsetY))
        return Fail("oczekiwano \"offset <X> <Y>\"");
      return Once(haveOffset_, key);
    }
    if (key == "x" || key == "y") return ReadCoefficient(t, key == "x", f);
    if (key == "end") return EndTable(t);
    return Fail(Text({"nieznany element \"", key, "\""}));
  }

  bool Once(bool& flag, std::string_view key) {
    if (flag) return Fail(Text({"\"", key, "\" podano dwa razy w jednej tablicy"}));
    flag = true;
    return true;
  }

  bool StartTable(const std::vector<std::string_view>& f) {
    if (current_ >= 0) return Fail("\"table\" przed \"end\" poprzedniej tablicy");
    int zone = 0;
    int direction = 0;
    if (f.size() != 3 || !ReadInteger(f[1], zone) || !ReadInteger(f[2], direction) || zone < 1 ||
        zone > kCorrectionZones || direction < 1 || direction > kCorrectionDirections)
      return Fail("oczekiwano \"table <strefa 1..5> <kierunek 1..2>\"");
    current_ = CorrectionTableIndex(zone, direction);
    if (seen_[current_])
      return Fail("druga tablica strefy " + std::to_string(zone) + ", kierunek " +
                  std::to_string(direction));
    seen_[current_] = true;
    // Clearing the slot zeroes every coefficient, including those above the new degree, before the
    // block refills it.
    out_[current_] = CorrectionTable{};
    haveDegree_ = haveScale_ = haveCentre_ = haveOffset_ = false;
    coefficientsSeen_ = 0;
    for (auto& row : given_) row.fill(false);
    return true;
  }

  bool ReadCoefficient(CorrectionTable& t, bool isX, const std::vector<std::string_view>& f) {
    if (!haveDegree_) return Fail("współczynnik przed wierszem \"degree\"");
    int p = -1;
    int q = -1;
    long double value = 0;
    if (f.size() != 4 || !ReadInteger(f[1], p) || !ReadInteger(f[2], q) ||
        !ReadDecimal(f[3], value))
      return Fail(Text({"oczekiwano \"", f[0], " <p> <q> <współczynnik>\""}));
    // Checked before indexing given_. With a maximum degree of 16, p and q are at most 16, so the
    // slot p·17 + q is at most 288, within the 289 slots; for example p = 2, q = 3 gives slot 37.
    if (p < 0 || q < 0 || p + q > t.Degree)
      return Fail("p i q muszą być >= 0, a p + q <= " + std::to_string(t.Degree));
    bool& given = given_[isX ? 0 : 1][p * (kCorrectionMaxDegree + 1) + q];
    if (given)
      return Fail(Text(
          {"współczynnik ", f[0], " ", std::to_string(p), " ", std::to_string(q), " podano dwa razy"}));
    given = true;
    (isX ? t.CoeffX : t.CoeffY)[p][q] = value;
    ++coefficientsSeen_;
    return true;
  }

  bool EndTable(const CorrectionTable& t) {
    if (!haveDegree_ || !haveScale_ || !haveCentre_ || !haveOffset_)
      return Fail("w tablicy brakuje jednego z wierszy \"degree\", \"scale\", \"centre\", \"offset\"");
    // Both outputs must list every p, q with p + q ≤ D, which is (D+1)(D+2)/2 coefficients each,
    // or 153 for D = 16.
    for (int output = 0; output < 2; ++output) {
      for (int p = 0; p <= t.Degree; ++p) {
        for (int q = 0; q + p <= t.Degree; ++q) {
          if (!given_[output][p * (kCorrectionMaxDegree + 1) + q])
            return Fail(std::string("w tablicy brakuje współczynnika ") + (output == 0 ? "x " : "y ") +
                        std::to_string(p) + " " + std::to_string(q));
        }
      }
    }
    // Closing the table lets the next "table" line open another one.
    current_ = -1;
    return true;
  }

  // One flag for each (p, q) of a (max+1)² grid, flattened as p·(max+1) + q.
  static constexpr int kCoefficientSlots = (kCorrectionMaxDegree + 1) * (kCorrectionMaxDegree + 1);

  std::string fileName_;
  CorrectionTables& out_;
  int lineNumber_ = 0;
  // Index of the open table in out_; −1 between blocks.
  int current_ = -1;
  std::array<bool, kCorrectionTableCount> seen_{};
  bool haveDegree_ = false, haveScale_ = false, haveCentre_ = false, haveOffset_ = false;
  // Counted only to tell whether "degree" has come after coefficients.
  int coefficientsSeen_ = 0;
  std::array<std::array<bool, kCoefficientSlots>, 2> given_{};
  std::string message_;
};

}  // namespace

// Built on the first call and kept for the program's lifetime; static local initialization runs
// once, even when calls are concurrent.
const CorrectionTables& CompiledCorrectionTables() {
  static const CorrectionTables tables = BuildCompiledTables();
  return tables;
}

// Computes X′ = oX + Σ CoeffX[p][q]·u^p·v^q over p + q ≤ Degree, with u = (X − cX)·s and v = (Y −
// cY)·s, and Y′ likewise. Each power grows by one multiplication per step. Both inputs are read
// before either output is written, so X and Y may be updated in place.
void EvaluateCorrection(const CorrectionTable& table, long double& X, long double& Y) {
  const long double u = (X - table.CentreX) * table.Scale;
  const long double v = (Y - table.CentreY) * table.Scale;
  long double x = table.OffsetX;
  long double y = table.OffsetY;
  long double uPower = 1.0L;
  for (int p = 0; p <= table.Degree; ++p) {
    long double vPower = 1.0L;
    for (int q = 0; q <= table.Degree - p; ++q) {
      const long double term = uPower * vPower;
      x += table.CoeffX[p][q] * term;
      y += table.CoeffY[p][q] * term;
      vPower *= v;
    }
    uPower *= u;
  }
  X = x;
  Y = y;
}

void Correct1965(const CorrectionTables& tables, int zone, int direction, long double& X,
                 long double& Y) {
  // A zone or direction out of range leaves X and Y unchanged, and no error is reported.
  if (zone < 1 || zone > kCorrectionZones || direction < 1 || direction > kCorrectionDirections)
    return;
  EvaluateCorrection(tables[CorrectionTableIndex(zone, direction)], X, Y);
}

// Evaluates in long double and rounds back to double only at the end.
void Correct1965(const CorrectionTables& tables, int zone, int direction, double& X, double& Y) {
  long double x = X;
  long double y = Y;
  Correct1965(tables, zone, direction, x, y);
  X = static_cast<double>(x);
  Y = static_cast<double>(y);
}

bool ReadCorrectionTables(const std::filesystem::path& file, CorrectionTables& out,
                          std::string& error) {
  // Opened in binary mode; Read strips the carriage returns itself.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + kCannotOpenText;
    return false;
  }
  TableFileReader reader(file.string(), out);
  return reader.Read(in, error);
}

// Sets loaded_ first, so EnsureLoaded never retries, even after a failed read. Any earlier file
// tables and error are dropped.
bool CorrectionTableSet::Load(const std::filesystem::path& folder, std::string& error) {
  loaded_ = true;
  fromFile_.reset();
  error_.clear();
  error.clear();
  const std::filesystem::path file = folder / kCorrectionsFileName;
  std::error_code ec;
  // A missing folder or file is not an error: the compiled tables stay in use and the error text
  // stays empty. The error_code overload keeps is_regular_file from throwing.
  if (folder.empty() || !std::filesystem::is_regular_file(file, ec)) return true;
  // Reads into a fresh object and publishes it only on success, so a faulty file leaves the
  // compiled tables in use while its message is kept for Error().
  auto tables = std::make_shared<CorrectionTables>();
  if (!ReadCorrectionTables(file, *tables, error)) {
    error_ = error;
    return false;
  }
  fromFile_ = std::move(tables);
  return true;
}

// The first query loads from the program folder. The local error is discarded, because Load also
// keeps it in error_.
void CorrectionTableSet::EnsureLoaded() {
  if (loaded_) return;
  std::string error;
  Load(ProgramFolder(), error);
}

// A reference to file tables stays valid only while fromFile_ or a Share result holds them; a
// later Load releases this set's hold.
const CorrectionTables& CorrectionTableSet::Tables() {
  EnsureLoaded();
  return fromFile_ ? *fromFile_ : CompiledCorrectionTables();
}

// File tables are shared with their owner. The compiled tables are returned through the aliasing
// constructor with an empty owner, so the pointer deletes nothing.
std::shared_ptr<const CorrectionTables> CorrectionTableSet::Share() {
  EnsureLoaded();
  if (fromFile_) return fromFile_;
  // The compiled tables live as long as the program: no owner needed.
  return std::shared_ptr<const CorrectionTables>(std::shared_ptr<void>(),
                                                 &CompiledCorrectionTables());
}

// False both when there was no file and when the file failed to load; Error() tells these cases
// apart.
bool CorrectionTableSet::FromFile() {
  EnsureLoaded();
  return fromFile_ != nullptr;
}

const std::string& CorrectionTableSet::Error() {
  EnsureLoaded();
  return error_;
}

}  // namespace velmora
