/*
 * Stores a sparse complex matrix as a row-major vector of heap elements at index (x−1) +
 * (y−1)·Acol, where a null pointer stands for 0. SetValue, InsertCols and DeleteCol keep that
 * layout. InvertMatrix builds on them: it appends identity columns, eliminates, back-substitutes,
 * then deletes the original columns so the inverse lands in columns 1..n. Determinant triangulates
 * a copy, and the exchange count sets the sign. The product functions write through SetValue, so
 * zero sums take no memory.
 */
#include "controlpoints/Matrix.h"

#include <cmath>
#include <utility>

#include "controlpoints/MathErrors.h"

namespace velmora {
namespace {

constexpr const char* kNotSquare = "Matrix Not Square.";

}  // namespace

TMatrix::TMatrix(int x, int y) : Acol(x > 0 ? x : 0), Arow(y > 0 ? y : 0) {
  AItems.resize(static_cast<size_t>(Acol) * static_cast<size_t>(Arow));
}

// Copy construction goes through assignment, which gives each copied element its own allocation.
TMatrix::TMatrix(const TMatrix& other) { *this = other; }

TMatrix& TMatrix::operator=(const TMatrix& other) {
  // This guard is needed because clear() below would otherwise destroy the elements about to be
  // copied.
  if (this == &other) return *this;
  Acol = other.Acol;
  Arow = other.Arow;
  ErrorLog = other.ErrorLog;
  ReverseCount = other.ReverseCount;
  ReverseBit = other.ReverseBit;
  FCheckPrecision = other.FCheckPrecision;
  AItems.clear();
  AItems.reserve(other.AItems.size());
  for (const auto& item : other.AItems) {
    AItems.push_back(item ? std::make_unique<Tcomplex>(*item) : nullptr);
  }
  return *this;
}

bool TMatrix::Value(int x, int y, Tcomplex& value) const {
  if (!Inside(x, y)) return false;
  const auto& item = AItems[static_cast<size_t>(Index(x, y))];
  // An empty slot reads as 0 + 0i.
  value = item ? *item : Tcomplex{};
  return true;
}

Tcomplex TMatrix::Value(int x, int y) const {
  Tcomplex value;
  Value(x, y, value);
  return value;
}

void TMatrix::SetValue(int x, int y, const Tcomplex& value) {
  if (!Inside(x, y)) return;
  Tcomplex stored = value;
  // Only the real part is cut to 0; the imaginary part is kept as given.
  if (FCheckPrecision && std::fabs(stored.re) < kCheckPrecisionLimit) stored.re = 0;
  auto& item = AItems[static_cast<size_t>(Index(x, y))];
  // A zero value frees its slot, so zeros never occupy memory.
  if (IsZero(stored)) {
    item.reset();
  } else if (item) {
    *item = stored;
  } else {
    item = std::make_unique<Tcomplex>(stored);
  }
}

bool TMatrix::IsEmptySlot(int x, int y) const {
  return !Inside(x, y) || !AItems[static_cast<size_t>(Index(x, y))];
}

void TMatrix::AddCol() { InsertCols(Acol + 1, 1); }

void TMatrix::InsertCols(int x, int count) {
  // x may be Acol + 1, which appends columns at the end; AddCol relies on this.
  if (count <= 0 || x < 1 || x > Acol + 1) return;
  const int newCols = Acol + count;
  std::vector<std::unique_ptr<Tcomplex>> items(static_cast<size_t>(newCols) *
                                               static_cast<size_t>(Arow));
  for (int y = 1; y <= Arow; ++y) {
    for (int c = 1; c <= Acol; ++c) {
      // For example, with 3 columns, x = 2 and count = 1, columns 1, 2 and 3 move to 1, 3 and 4.
      // The new column 2 stays null, which reads as 0.
      const int target = c < x ? c : c + count;
      items[static_cast<size_t>((target - 1) + (y - 1) * newCols)] =
          std::move(AItems[static_cast<size_t>(Index(c, y))]);
    }
  }
  AItems = std::move(items);
  Acol = newCols;
}

void TMatrix::DeleteCol(int x) {
  if (x < 1 || x > Acol) return;
  const int newCols = Acol - 1;
  std::vector<std::unique_ptr<Tcomplex>> items(static_cast<size_t>(newCols) *
                                               static_cast<size_t>(Arow));
  for (int y = 1; y <= Arow; ++y) {
    for (int c = 1; c <= Acol; ++c) {
      if (c == x) continue;
      // For example, deleting column 2 of 4 maps column 1 to 1, 3 to 2 and 4 to 3.
      const int target = c < x ? c : c - 1;
      items[static_cast<size_t>((target - 1) + (y - 1) * newCols)] =
          std::move(AItems[static_cast<size_t>(Index(c, y))]);
    }
  }
  AItems = std::move(items);
  Acol = newCols;
}

void TMatrix::Exchange(int x1, int y1, int x2, int y2) {
  if (!Inside(x1, y1) || !Inside(x2, y2)) return;
  // Only the pointers are swapped, so empty slots move as well.
  std::swap(AItems[static_cast<size_t>(Index(x1, y1))], AItems[static_cast<size_t>(Index(x2, y2))]);
}

// Gauss elimination with partial pivoting on [A | I], then back-substitution
// in the appended columns.
bool TMatrix::InvertMatrix() {
  if (Acol != Arow) throw MathError(kNotSquare);
  const int n = Acol;
  // For n = 2 this appends columns 3 and 4, with ones at (3,1) and (4,2).
  for (int k = 1; k <= n; ++k) {
    AddCol();
    SetValue(n + k, k, Tcomplex{1, 0});
  }
  bool pivotsNonZero = true;
  for (int i = 1; i <= n; ++i) {
    int pivotRow = i;
    // The pivot is chosen by the magnitude of the real part only.
    double largest = std::fabs(Value(i, i).re);
    for (int r = i + 1; r <= n; ++r) {
      const double candidate = std::fabs(Value(i, r).re);
      if (candidate > largest) {
        largest = candidate;
        pivotRow = r;
      }
    }
    const Tcomplex pivot = Value(i, pivotRow);
    if (IsZero(pivot)) {
      pivotsNonZero = false;
      break;
    }
    if (pivotRow != i) {
      // Only columns i..2n are exchanged, because the columns to the left of i are never read
      // again.
      for (int c = i; c <= 2 * n; ++c) Exchange(c, i, c, pivotRow);
    }
    // The pivot row is divided from column i + 1 onward. The diagonal is not rewritten;
    // back-substitution treats it as 1.
    for (int c = i + 1; c <= 2 * n; ++c) SetValue(c, i, Divide(Value(c, i), pivot));
    for (int e = i + 1; e <= n; ++e) {
      const Tcomplex factor = Value(i, e);
      if (IsZero(factor)) continue;
      for (int c = i + 1; c <= 2 * n; ++c) {
        // Column i of the lower rows is not cleared, since later steps never read it.
        SetValue(c, e, Subtract(Value(c, e), Multiply(factor, Value(c, i))));
      }
    }
  }
  if (pivotsNonZero) {
    for (int c = n + 1; c <= 2 * n; ++c) {
      // Back-substitution runs upward for each appended column. Row n is already final.
      for (int k = n - 1; k >= 1; --k) {
        Tcomplex sum;
        for (int j = k + 1; j <= n; ++j) sum = Add(sum, Multiply(Value(j, k), Value(c, j)));
        SetValue(c, k, Subtract(Value(c, k), sum));
      }
    }
  }
  // Deleting column 1 n times removes the original columns and shifts the appended ones into 1..n.
  for (int k = 1; k <= n; ++k) DeleteCol(1);
  return pivotsNonZero;
}

// Brings the matrix to upper-triangular form: a zero diagonal element is
// replaced by exchanging rows (or, when no row below helps, the next column).
bool TMatrix::Triangulate() {
  // Both counters are reset on each call, so they describe only this triangulation.
  ReverseCount = 0;
  ReverseBit = false;
  if (Arow > Acol) {
    ErrorLog = kTriangulationRefused;
    return false;
  }
  // Returns the first row below i with a non-zero element in column i, or 0 if there is none.
  auto findRow = [this](int i) {
    for (int r = i + 1; r <= Arow; ++r) {
      if (!IsZero(Value(i, r))) return r;
    }
    return 0;
  };
  for (int i = 1; i <= Arow; ++i) {
    if (IsZero(Value(i, i))) {
      int row = findRow(i);
      // Exchanging with column i + 1 also counts toward the sign.
      if (row == 0 && i < Acol) {
        for (int r = 1; r <= Arow; ++r) Exchange(i, r, i + 1, r);
        ++ReverseCount;
        if (IsZero(Value(i, i))) row = findRow(i);
      }
      if (row != 0) {
        for (int c = 1; c <= Acol; ++c) Exchange(c, i, c, row);
        ++ReverseCount;
      }
      // A column without any usable pivot: the remaining block is singular.
      if (IsZero(Value(i, i))) break;
    }
    const Tcomplex pivot = Value(i, i);
    for (int e = i + 1; e <= Arow; ++e) {
      const Tcomplex factor = Divide(Value(i, e), pivot);
      if (IsZero(factor)) continue;
      // The eliminated element is set to exactly 0 instead of being computed, so no rounding
      // residue is left.
      SetValue(i, e, Tcomplex{});
      for (int c = i + 1; c <= Acol; ++c) {
        SetValue(c, e, Subtract(Value(c, e), Multiply(factor, Value(c, i))));
      }
    }
  }
  // Each row or column exchange flips the determinant's sign, so only the parity matters.
  ReverseBit = (ReverseCount % 2) != 0;
  return true;
}

Tcomplex TMatrix::Determinant() const {
  TMatrix copy(*this);
  // Working on a copy leaves this matrix unchanged.
  copy.Triangulate();
  Tcomplex product{1, 0};
  // The diagonal has min(columns, rows) elements.
  const int diagonal = Acol < Arow ? Acol : Arow;
  for (int i = 1; i <= diagonal; ++i) product = Multiply(product, copy.Value(i, i));
  return copy.ReverseBit ? Negate(product) : product;
}

Tcomplex TMatrix::Trace() const {
  if (Acol != Arow) throw MathError(kNotSquare);
  Tcomplex sum;
  for (int i = 1; i <= Acol; ++i) sum = Add(sum, Value(i, i));
  return sum;
}

TMatrix Product(const TMatrix& a, const TMatrix& b) {
  if (a.ColCount() != b.RowCount()) {
    throw MathError(
        "Operation can't complete because first matrix column count not equal second matrix row "
        "count.");
  }
  // For example, a with 3 columns × 2 rows and b with 4 columns × 3 rows give a result of 4
  // columns × 2 rows.
  TMatrix result(b.ColCount(), a.RowCount());
  for (int y = 1; y <= a.RowCount(); ++y) {
    for (int x = 1; x <= b.ColCount(); ++x) {
      Tcomplex sum;
      for (int k = 1; k <= a.ColCount(); ++k) {
        sum = Add(sum, Multiply(a.Value(k, y), b.Value(x, k)));
      }
      result.SetValue(x, y, sum);
    }
  }
  return result;
}

TMatrix TransposedProduct(const TMatrix& a, const TMatrix& b) {
  if (a.RowCount() != b.RowCount()) {
    throw MathError(
        "Operation can't complete because first trn matrix column count not equal second matrix "
        "row count.");
  }
  TMatrix result(b.ColCount(), a.ColCount());
  for (int y = 1; y <= a.ColCount(); ++y) {
    for (int x = 1; x <= b.ColCount(); ++x) {
      Tcomplex sum;
      for (int k = 1; k <= a.RowCount(); ++k) {
        // a.Value(y, k) reads element (k, y) of Aᵀ.
        sum = Add(sum, Multiply(a.Value(y, k), b.Value(x, k)));
      }
      result.SetValue(x, y, sum);
    }
  }
  return result;
}

TMatrix ProductWithTranspose(const TMatrix& a, const TMatrix& b) {
  if (a.ColCount() != b.ColCount()) {
    throw MathError(
        "Operation can't complete because first matrix column count not equal second trn matrix "
        "row count.");
  }
  TMatrix result(b.RowCount(), a.RowCount());
  for (int y = 1; y <= a.RowCount(); ++y) {
    for (int x = 1; x <= b.RowCount(); ++x) {
      Tcomplex sum;
      for (int k = 1; k <= a.ColCount(); ++k) {
        // b.Value(k, x) reads element (x, k) of Bᵀ.
        sum = Add(sum, Multiply(a.Value(k, y), b.Value(k, x)));
      }
      result.SetValue(x, y, sum);
    }
  }
  return result;
}

}  // namespace velmora
