#pragma once
// A small matrix of complex numbers, addressed 1-based as (column x, row y).
// Zero elements take no memory: an empty slot reads as 0 + 0i and storing
// 0 + 0i empties its slot. Reads and writes outside the matrix are ignored.
#include <memory>
#include <vector>

#include "controlpoints/Complex.h"

namespace velmora {

// ErrorLog after a triangulation was refused (more rows than columns).
inline constexpr int kTriangulationRefused = 12;

// Real parts whose magnitude is below this are stored as 0 when CheckPrecision is on.
inline constexpr double kCheckPrecisionLimit = 1e-20;

class TMatrix {
 public:
  // x columns, y rows, every element 0.
  TMatrix(int x, int y);
  TMatrix(const TMatrix& other);
  TMatrix& operator=(const TMatrix& other);
  TMatrix(TMatrix&&) noexcept = default;
  TMatrix& operator=(TMatrix&&) noexcept = default;
  ~TMatrix() = default;

  int ColCount() const { return Acol; }
  int RowCount() const { return Arow; }

  // Element (x, y) into `value`; outside the matrix `value` is left untouched
  // and false is returned.
  bool Value(int x, int y, Tcomplex& value) const;
  // Element (x, y), 0 outside the matrix.
  Tcomplex Value(int x, int y) const;
  // Stores `value`; outside the matrix nothing happens.
  void SetValue(int x, int y, const Tcomplex& value);
  // Real-valued shortcuts (imaginary part 0).
  double Real(int x, int y) const { return Value(x, y).re; }
  void SetReal(int x, int y, double value) { SetValue(x, y, Tcomplex{value, 0}); }

  // True when element (x, y) has no stored element (reads as 0).
  bool IsEmptySlot(int x, int y) const;

  bool CheckPrecision() const { return FCheckPrecision; }
  void SetCheckPrecision(bool on) { FCheckPrecision = on; }

  // Structural helpers used by the inversion.
  void AddCol();
  void InsertCols(int x, int count);  // count empty columns before column x
  void DeleteCol(int x);
  void Exchange(int x1, int y1, int x2, int y2);  // swaps two elements

  // In-place inverse by Gauss elimination with partial pivoting on the matrix
  // augmented with the identity. Throws MathError("Matrix Not Square.") for a
  // non-square matrix. A zero pivot stops the elimination without an exception:
  // the matrix keeps the state reached (first n columns deleted) and false is
  // returned; true means every pivot was non-zero.
  bool InvertMatrix();

  // Product of the diagonal of a triangulated copy, negated for an odd number
  // of row/column exchanges.
  Tcomplex Determinant() const;
  // The trace; throws MathError("Matrix Not Square.") for a non-square matrix.
  Tcomplex Trace() const;

  int ErrorLog = 0;        // kTriangulationRefused after a refused triangulation
  int ReverseCount = 0;    // exchanges made by the last triangulation
  bool ReverseBit = false; // parity of ReverseCount

 private:
  int Index(int x, int y) const { return (x - 1) + (y - 1) * Acol; }
  bool Inside(int x, int y) const { return x >= 1 && x <= Acol && y >= 1 && y <= Arow; }
  // Eliminates below the diagonal; returns false when refused.
  bool Triangulate();

  int Acol = 0;
  int Arow = 0;
  std::vector<std::unique_ptr<Tcomplex>> AItems;
  bool FCheckPrecision = false;
};

// A·B: needs A.ColCount = B.RowCount; B.ColCount columns × A.RowCount rows.
TMatrix Product(const TMatrix& a, const TMatrix& b);
// Aᵀ·B: needs A.RowCount = B.RowCount; B.ColCount columns × A.ColCount rows.
TMatrix TransposedProduct(const TMatrix& a, const TMatrix& b);
// A·Bᵀ: needs A.ColCount = B.ColCount; B.RowCount columns × A.RowCount rows.
TMatrix ProductWithTranspose(const TMatrix& a, const TMatrix& b);

}  // namespace velmora
