/*
 * Checks the row-major tables by shape, by element and by the address of their storage. Numbered
 * fills a table so that a value tells its row and column, which shows where an element came from
 * after a resize; the other tests compare with matrices written out in place. Addresses are
 * compared where reuse or release of a block matters.
 */
#include "foundation/linalg/row_table.h"

#include <gtest/gtest.h>

#include "matrix_checks.h"

namespace kov::pat {
namespace {

RowTable2 Numbered(int64_t rows, int64_t columns) {
  RowTable2 table(rows, columns);
  // Row 1, column 2 holds 10 * 2 + 2 = 22. With no columns the count is 0, so the divisions are
  // not reached.
  for (int64_t k = 0; k < table.Count(); ++k) table.Data()[k] = 10 * (k / columns + 1) + k % columns;
  return table;
}

TEST(RowTable, ResizeKeepsEveryElementThatBothShapesHave) {
  constexpr int64_t kSides = 5;
  // One number codes a shape as rows * 5 + columns: 13 is 2 by 3. Sides run from 0 to 4, so empty
  // shapes take part before and after the resize.
  for (int64_t from = 0; from < kSides * kSides; ++from) {
    for (int64_t to = 0; to < kSides * kSides; ++to) {
      const RowTable2 before = Numbered(from / kSides, from % kSides);
      RowTable2 table = before;
      table.Resize(to / kSides, to % kSides, true);
      ASSERT_EQ(table.Count(), (to / kSides) * (to % kSides));
      ASSERT_EQ(table.Data() == nullptr, table.IsEmpty());
      for (int64_t i = 0; i < std::min(before.GetRows(), table.GetRows()); ++i) {
        ASSERT_EQ(table.RowAt(i), table.Data() + i * table.GetColumns());
        for (int64_t j = 0; j < std::min(before.GetColumns(), table.GetColumns()); ++j) {
          ASSERT_EQ(table.GetAt(i, j), before[i][j]) << from << " to " << to;
        }
      }
    }
  }
}

TEST(RowTable, AssignmentIsDeepAndKeepsTheBlockOfAnEqualShape) {
  Matrix source{{1, 2}, {3, 4}};
  Matrix sameShape = Matrix::MatrixSquareZero(2);
  Matrix otherShape(1, 4, 9.0);
  const double* block = sameShape.Data();
  sameShape = source;
  otherShape = source;
  // Zeroing the source would show up in a copy that still shared its elements.
  source.SetAllFrom(0);
  EXPECT_EQ(sameShape.Data(), block);
  EXPECT_EQ(sameShape[1][0], 3);
  EXPECT_EQ(otherShape.GetRows(), 2);
  EXPECT_EQ(*otherShape.ElementAt(1, 0), 3);

  otherShape.ResizeSquare(1, false);
  EXPECT_EQ(otherShape, (Matrix{{0}}));
}

TEST(RowTable, IdentityFollowsTheFlatDiagonalPositions) {
  EXPECT_EQ(Matrix::Identity(2), (Matrix{{1, 0}, {0, 1}}));
  EXPECT_TRUE(Matrix::Identity(0).IsEmpty());
  Matrix tall(4, 2, 5.0);
  tall.SetIdentity();
  // The ones stand at flat positions 0, 3 and 6, a step of columns + 1; position 6 is row 3,
  // column 0.
  EXPECT_EQ(tall, (Matrix{{1, 0}, {0, 1}, {0, 0}, {1, 0}}));
}

TEST(RowTable, CopiesAndSwapsRowsAndColumns) {
  const double values[] = {1, 2, 3, 4, 5, 6};
  Matrix matrix(values, 2, 3);
  Vector row(3);
  Vector column(2);
  matrix.GetRow(1, row);
  matrix.GetColumn(2, column);
  EXPECT_EQ(row, Vector(values + 3, 3));
  EXPECT_EQ(column, (Vector{3, 6}));

  matrix.SetRow(Vector(2, 7.0), 0);
  // The one-element vector changes row 0 alone; the array then fills column 2 with 1 and 2.
  matrix.SetColumn({8}, 1);
  matrix.SetColumnFromArray(values, 2);
  EXPECT_EQ(matrix, (Matrix{{7, 8, 1}, {4, 5, 2}}));
  matrix.SwapRows(0, 1);
  // The rows are now {4, 5, 2} and {7, 8, 1}; the 5 and the 1 change places.
  matrix.SwapElements(0, 1, 1, 2);
  EXPECT_EQ(matrix, (Matrix{{4, 1, 2}, {7, 8, 5}}));
}

TEST(RowTable, AnUncommittedGuardEmptiesTheTable) {
  Matrix matrix = Matrix::MatrixSquare(2, 1);
  { const RowTableResizeGuard guard(matrix); }
  EXPECT_EQ(matrix.GetRows(), 0);
  EXPECT_EQ(matrix.Data(), nullptr);
}

}  // namespace
}  // namespace kov::pat
