/*
 * Checks the complex-number helpers, general number formatting and TMatrix, a matrix of complex
 * values addressed as (column, row) from 1. The tests pin exact error texts and the rule that zero
 * elements leave their slot empty. They also check that access outside the matrix is ignored, the
 * shapes and values of the three products, inversion and determinant with row exchanges, and the
 * column editing helpers. MakeReal builds the real matrices they use from lists of rows.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "controlpoints/Complex.h"
#include "controlpoints/GeneralFormat.h"
#include "controlpoints/MathErrors.h"
#include "controlpoints/Matrix.h"

namespace velmora {
namespace {

// A real matrix from rows of values.
TMatrix MakeReal(std::initializer_list<std::vector<double>> rows) {
  // Rows must be non-empty and each as long as the first; the column count is taken from the first
  // row only.
  const int rowCount = static_cast<int>(rows.size());
  const int colCount = static_cast<int>(rows.begin()->size());
  // The constructor takes columns first, then rows.
  TMatrix m(colCount, rowCount);
  int y = 1;
  for (const auto& row : rows) {
    for (int x = 1; x <= colCount; ++x) m.SetReal(x, y, row[static_cast<size_t>(x - 1)]);
    ++y;
  }
  return m;
}

TEST(Tcomplex, Arithmetic) {
  const Tcomplex a{3, 2}, b{1, -4};
  const Tcomplex sum = Add(a, b), difference = Subtract(a, b), product = Multiply(a, b);
  EXPECT_EQ(sum.re, 4);
  EXPECT_EQ(sum.im, -2);
  EXPECT_EQ(difference.re, 2);
  EXPECT_EQ(difference.im, 6);
  EXPECT_EQ(product.re, 11);  // (3 + 2i)(1 - 4i) = 3 - 12i + 2i + 8
  EXPECT_EQ(product.im, -10);
  // (11 − 10i)/(1 − 4i) = (11 − 10i)(1 + 4i)/17 = (51 + 34i)/17 = 3 + 2i. DOUBLE_EQ is used
  // because the division rounds.
  const Tcomplex back = Divide(product, b);
  EXPECT_DOUBLE_EQ(back.re, 3);
  EXPECT_DOUBLE_EQ(back.im, 2);
  EXPECT_EQ(Negate(a).re, -3);
  EXPECT_TRUE(IsZero(Tcomplex{}));
  // IsZero has no tolerance at this scale: an imaginary part of 1e-300 already counts as non-zero.
  EXPECT_FALSE(IsZero(Tcomplex{0, 1e-300}));
}

TEST(Tcomplex, DivisionByZeroNamesTheDivisor) {
  try {
    Divide(Tcomplex{1, 1}, Tcomplex{});
    // Reached only if Divide returns instead of throwing.
    FAIL() << "no exception";
  } catch (const ComplexDivisionByZero& e) {
    EXPECT_STREQ(e.what(), "Evaluting Can't Complete Because Descriminant of 0 Equal Zero");
  }
}

TEST(Tcomplex, AsText) {
  struct Case { Tcomplex value; const char* text; };
  // A zero real part prints only the imaginary part with its sign, and small parts switch to E
  // notation as in FormatGeneral.
  const Case cases[] = {
      {{0, 0}, "0"},       {{1.5, 0}, "1.5"},    {{0, 2}, "2i"},       {{0, -2}, "-2i"},
      {{1.5, 2}, "1.5+2i"}, {{1.5, -2}, "1.5-2i"}, {{-0.25, 1e-7}, "-0.25+1E-7i"},
  };
  for (const auto& c : cases) EXPECT_EQ(AsText(c.value), c.text) << c.text;
}

TEST(FormatGeneral, ShortestTextWithFifteenDigits) {
  struct Case { double value; const char* text; };
  // Fifteen significant digits: 0.1 + 0.2 rounds to 0.3 and −1/3 shows fifteen threes. 0.0001
  // stays plain while 0.00001 becomes 1E-5, and a 15-digit integer stays plain while 1e15 becomes
  // 1E+15.
  const Case cases[] = {
      {0, "0"},          {1, "1"},           {-2.5, "-2.5"},      {0.0001, "0.0001"},
      {0.00001, "1E-5"}, {1.25e-7, "1.25E-7"}, {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},   {0.1 + 0.2, "0.3"}, {5762899.772, "5762899.772"},
      {-1.0 / 3, "-0.333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(TMatrix, ZeroElementsLeaveTheirSlotEmpty) {
  TMatrix m(3, 2);
  EXPECT_TRUE(m.IsEmptySlot(2, 2));
  m.SetValue(2, 2, {5, 1});
  EXPECT_FALSE(m.IsEmptySlot(2, 2));
  EXPECT_EQ(m.Value(2, 2).im, 1);
  // Writing zero empties the slot again, and reading an empty slot gives zero.
  m.SetValue(2, 2, {0, 0});
  EXPECT_TRUE(m.IsEmptySlot(2, 2));
  EXPECT_TRUE(IsZero(m.Value(2, 2)));
}

TEST(TMatrix, OutOfRangeAccessIsIgnored) {
  TMatrix m(2, 3);
  // Column 0, column 3 of a 2-column matrix, row 0, row 4 of a 3-row matrix and negative indices.
  // Writes there are dropped, and Value returns false without touching its output.
  for (auto [x, y] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 4}, {-1, -1}}) {
    m.SetValue(x, y, {7, 7});
    Tcomplex untouched{42, 43};
    EXPECT_FALSE(m.Value(x, y, untouched));
    EXPECT_EQ(untouched.re, 42);
    EXPECT_EQ(untouched.im, 43);
  }
  // None of the dropped writes landed in any of the six real slots.
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 2; ++x) EXPECT_TRUE(m.IsEmptySlot(x, y));
}

TEST(TMatrix, AddressingIsColumnThenRow) {
  TMatrix m(3, 2);  // 3 columns, 2 rows
  EXPECT_EQ(m.ColCount(), 3);
  EXPECT_EQ(m.RowCount(), 2);
  m.SetReal(3, 1, 9);
  EXPECT_EQ(m.Real(3, 1), 9);
  EXPECT_EQ(m.Real(1, 3), 0);  // outside: row 3 does not exist
}

TEST(TMatrix, CheckPrecisionDropsTinyRealParts) {
  TMatrix m(1, 1);
  m.SetCheckPrecision(true);
  // With the precision check on, a real part of 1e-25 is dropped, and a value that is then zero
  // leaves the slot empty.
  m.SetValue(1, 1, {1e-25, 0});
  EXPECT_TRUE(m.IsEmptySlot(1, 1));
  // Only the tiny real part goes; the imaginary 3 stays.
  m.SetValue(1, 1, {-1e-25, 3});
  EXPECT_EQ(m.Value(1, 1).re, 0);
  EXPECT_EQ(m.Value(1, 1).im, 3);
  m.SetValue(1, 1, {-2, 0});
  EXPECT_EQ(m.Real(1, 1), -2);  // a negative value is not "tiny"
}

TEST(TMatrix, ProductsHaveTheirShapesAndValues) {
  const TMatrix h = MakeReal({{1, 2, 3}, {1, -1, 0}, {1, 0, 5}, {1, 4, 4}, {1, 2, -2}});  // 5 × 3
  // hᵀ·h of a 5 × 3 matrix is 3 × 3. Its (1, 1) element is the row count, because the first column
  // is all ones.
  const TMatrix n = TransposedProduct(h, h);
  EXPECT_EQ(n.ColCount(), 3);
  EXPECT_EQ(n.RowCount(), 3);
  EXPECT_EQ(n.Real(1, 1), 5);
  EXPECT_EQ(n.Real(2, 1), 7);   // Σ t1
  EXPECT_EQ(n.Real(3, 2), 18);  // Σ t1·t2 = 2·3 + (-1)·0 + 0·5 + 4·4 + 2·(-2)
  // For h·hᵀ, element (2, 1) is row 1 dotted with row 2: 1·1 + 2·(−1) + 3·0 = −1.
  const TMatrix hh = ProductWithTranspose(h, h);  // 5 × 5
  EXPECT_EQ(hh.ColCount(), 5);
  EXPECT_EQ(hh.RowCount(), 5);
  EXPECT_EQ(hh.Real(2, 1), 1 - 2 + 0);
  const TMatrix a = MakeReal({{1, 2}, {3, 4}, {5, 6}});  // 2 columns × 3 rows
  const TMatrix b = MakeReal({{1, 0, 2}, {0, 1, 3}});    // 3 columns × 2 rows
  // 3 rows × 2 columns times 2 rows × 3 columns gives 3 × 3. Element (3, 3) is row 3 of a, (5, 6),
  // dotted with column 3 of b, (2, 3), which gives 28.
  const TMatrix ab = Product(a, b);
  EXPECT_EQ(ab.ColCount(), 3);
  EXPECT_EQ(ab.RowCount(), 3);
  EXPECT_EQ(ab.Real(3, 3), 5 * 2 + 6 * 3);
}

TEST(TMatrix, ProductDimensionErrors) {
  // a and b serve only the final case, which must not throw.
  const TMatrix a(2, 3), b(2, 2);
  struct Case { TMatrix (*product)(const TMatrix&, const TMatrix&); const char* message; };
  const Case cases[] = {
      {Product,
       "Operation can't complete because first matrix column count not equal second matrix row "
       "count."},
      {TransposedProduct,
       "Operation can't complete because first trn matrix column count not equal second matrix "
       "row count."},
  };
  for (const auto& c : cases) {
    try {
      // TMatrix(2, 3) has 2 columns and 3 rows. Against the 4 rows of TMatrix(4, 4), Product fails
      // on 2 ≠ 4, and TransposedProduct fails because the transposed first matrix has 3 columns,
      // not 4.
      c.product(TMatrix(2, 3), TMatrix(4, 4));
      ADD_FAILURE() << c.message;
    } catch (const MathError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  try {
    // The transposed second matrix has 3 rows, which differs from the 2 columns of the first.
    ProductWithTranspose(TMatrix(2, 3), TMatrix(3, 3));
    ADD_FAILURE();
  } catch (const MathError& e) {
    EXPECT_STREQ(e.what(),
                 "Operation can't complete because first matrix column count not equal second trn "
                 "matrix row count.");
  }
  // a has 2 columns and the transpose of b has 2 rows, so this shape passes.
  EXPECT_NO_THROW(ProductWithTranspose(a, b));
}

TEST(TMatrix, InvertsWithPivoting) {
  // 1/4 is exact in binary, so plain equality holds.
  TMatrix one = MakeReal({{4}});
  EXPECT_TRUE(one.InvertMatrix());
  EXPECT_EQ(one.Real(1, 1), 0.25);

  // A zero in the first diagonal place needs a row exchange.
  const TMatrix a = MakeReal({{0, 2, 1}, {1, 1, 0}, {3, 0, 1}});
  TMatrix inverse = a;
  EXPECT_TRUE(inverse.InvertMatrix());
  EXPECT_EQ(inverse.ColCount(), 3);
  // a times its inverse must give the identity to 1e-15 in every element.
  const TMatrix identity = Product(a, inverse);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) EXPECT_NEAR(identity.Real(x, y), x == y ? 1 : 0, 1e-15);

  // Values are set column first, then row, so {2, 0} sits in row 1, column 2.
  TMatrix complexMatrix(2, 2);
  complexMatrix.SetValue(1, 1, {1, 1});
  complexMatrix.SetValue(2, 1, {2, 0});
  complexMatrix.SetValue(1, 2, {0, 1});
  complexMatrix.SetValue(2, 2, {3, -1});
  TMatrix complexInverse = complexMatrix;
  EXPECT_TRUE(complexInverse.InvertMatrix());
  const TMatrix complexIdentity = Product(complexMatrix, complexInverse);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) {
      EXPECT_NEAR(complexIdentity.Value(x, y).re, x == y ? 1 : 0, 1e-15);
      EXPECT_NEAR(complexIdentity.Value(x, y).im, 0, 1e-15);
    }
}

TEST(TMatrix, ZeroPivotStopsWithoutException) {
  TMatrix m = MakeReal({{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
  bool complete = true;
  // A column of zeros leaves no pivot, so InvertMatrix reports false instead of throwing.
  EXPECT_NO_THROW(complete = m.InvertMatrix());
  EXPECT_FALSE(complete);
  EXPECT_EQ(m.ColCount(), 3);  // the first n columns are deleted all the same
  EXPECT_EQ(m.RowCount(), 3);
}

TEST(TMatrix, NonSquareIsRefused) {
  TMatrix m(2, 3);
  // InvertMatrix on a 2 × 3 matrix throws MathError. If Trace throws, its text must be exactly the
  // one below.
  EXPECT_THROW(m.InvertMatrix(), MathError);
  try {
    (void)m.Trace();
  } catch (const MathError& e) {
    EXPECT_STREQ(e.what(), "Matrix Not Square.");
  }
}

TEST(TMatrix, DeterminantAndFootStep) {
  struct Case { TMatrix m; double determinant; };
  // Row exchanges flip the sign. The anti-diagonal case needs one exchange of rows 1 and 3, giving
  // −(1·2·3) = −6. The last case is 2·(0·0 − 5·7) = −70.
  const Case cases[] = {
      {MakeReal({{4}}), 4},
      {MakeReal({{1, 2}, {3, 4}}), -2},
      {MakeReal({{0, 1}, {1, 0}}), -1},                       // one row exchange
      {MakeReal({{0, 2, 1}, {1, 1, 0}, {3, 0, 1}}), -5},      // row exchange
      {MakeReal({{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}), 0},       // zero column
      {MakeReal({{0, 0, 1}, {0, 2, 0}, {3, 0, 0}}), -6},
      {MakeReal({{2, 0, 0}, {0, 0, 5}, {0, 7, 0}}), -70},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.m.Determinant().re, c.determinant, 1e-12) << c.determinant;
  }
  // Trace sums the diagonal: 1 + 4 + 7 = 12.
  EXPECT_EQ(MakeReal({{1, 2, 0}, {3, 4, 0}, {0, 0, 7}}).Trace().re, 12);

  // Determinant of a 2 × 3 matrix must neither throw nor set ErrorLog on the matrix itself.
  TMatrix tall(2, 3);
  tall.SetReal(1, 1, 1);
  (void)tall.Determinant();
  TMatrix copy = tall;  // the refusal happens on an internal copy
  EXPECT_EQ(copy.ErrorLog, 0);
}

TEST(TMatrix, StructuralHelpers) {
  TMatrix m = MakeReal({{1, 2}, {3, 4}});
  // Inserts two empty columns at position 2, moving the old column 2 to column 4.
  m.InsertCols(2, 2);  // 1 0 0 2 / 3 0 0 4
  EXPECT_EQ(m.ColCount(), 4);
  EXPECT_EQ(m.Real(4, 2), 4);
  EXPECT_TRUE(m.IsEmptySlot(2, 1));
  m.DeleteCol(2);
  m.AddCol();  // 1 0 2 0 / 3 0 4 0
  EXPECT_EQ(m.ColCount(), 4);
  EXPECT_EQ(m.Real(3, 1), 2);
  // Swaps element (column 1, row 1) with (column 3, row 2), so 1 and 4 change places.
  m.Exchange(1, 1, 3, 2);
  EXPECT_EQ(m.Real(1, 1), 4);
  EXPECT_EQ(m.Real(3, 2), 1);
}

}  // namespace
}  // namespace velmora
