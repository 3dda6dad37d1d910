/*
 * Checks the helpers beneath the results list, without a window: splitting text into cells,
 * ordering cell texts, reading an integer, the slot array with its holes, and the row list with
 * its cursor. Several expectations are tables in which the order of the entries carries the rule.
 */
#include <gtest/gtest.h>

#include <array>

#include "results_display/list/cell_text.h"
#include "results_display/list/result_index_array.h"
#include "results_display/list/result_row_list.h"
#include "results_display/list/string_tokenizer.h"

namespace kov::pat {
namespace {

// A last token needs no separator, so "a;bc" and "a;bc;" split alike, while ";a;;" has three
// separators and thus three tokens.
TEST(StringTokenizer, EverySeparatorEndsAToken) {
  const std::pair<std::wstring_view, std::vector<std::wstring>> cases[] = {
      {L"", {}}, {L";", {L""}}, {L"a;bc", {L"a", L"bc"}}, {L"a;bc;", {L"a", L"bc"}}, {L";a;;", {L"", L"a", L""}}};
  for (const auto& [text, tokens] : cases) EXPECT_EQ(SplitItems(text), tokens);

  const StringTokenizer fromOne(L"x,y", L',');
  // The missing last separator is added. Numbers 0 and 3 lie outside the two tokens and give an
  // empty text instead of failing.
  EXPECT_EQ(fromOne.Text(), L"x,y,");
  EXPECT_EQ(fromOne.GetToken(fromOne.FirstNumber()), L"x");
  EXPECT_EQ(fromOne.GetToken(0), L"");
  EXPECT_EQ(fromOne.GetToken(3), L"");
}

TEST(CellText, NumbersComeFirstAndByValue) {
  // 400 digits exceed the range of a double, and the tiny value would underflow to zero, so both
  // test the limits of comparing by value.
  const std::wstring huge(400, L'9');
  const std::wstring tiny = L"0." + std::wstring(400, L'0') + L"1";
  // Each line holds equal texts, and comes before the next.
  const std::vector<std::vector<std::wstring>> order = {{L"-" + huge},
                                                        {L"-2.5"},
                                                        {L"-.5"},
                                                        {L"", L"-", L"0", tiny},
                                                        {L"1.2", L"1.2.9"},
                                                        {L"9"},
                                                        {L"10"},
                                                        {huge},
                                                        {L"+1"},
                                                        {L".5"},
                                                        {L"1-"},
                                                        {L"1."},
                                                        {L"1e3"},
                                                        {L"Z"},
                                                        {L"abc"}};
  for (size_t a = 0; a < order.size(); ++a) {
    for (size_t b = 0; b < order.size(); ++b) {
      for (const std::wstring& text : order[b]) {
        // The result must be exactly -1, 0 or 1; where a equals b, the line's texts must compare
        // equal.
        EXPECT_EQ(CompareCellTexts(order[a].front(), text), (a > b) - (a < b)) << a << " with " << b;
      }
    }
  }
}

TEST(CellText, AnIntegerEndsAtTheFirstOtherCharacter) {
  // Blanks and one sign may come first, no digits give 0, and too large a value is held at the
  // maximum.
  const std::pair<std::wstring_view, int32_t> cases[] = {
      {L" \t+90px", 90}, {L"-7.9", -7}, {L"1e3", 1}, {L"wide", 0}, {L"", 0}, {L"--1", 0}, {L"99999999999", INT32_MAX}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseLeadingInteger(text), value);
}

TEST(ResultIndexArray, ReusesHolesOnlyWhenFull) {
  std::array<ResultRow, 5> rows;
  ResultRow *a = &rows[0], *b = &rows[1], *c = &rows[2], *d = &rows[3], *e = &rows[4];
  ResultIndexArray array;
  for (ResultRow* row : {a, b, c, d}) array.Add(row);
  for (ResultRow* row : {c, a, d}) EXPECT_TRUE(array.Remove(row));
  EXPECT_FALSE(array.Remove(d));
  // Holes arise at 2, 0 and 3, and those at the end are cut off. Then c and d take slots 2 and 3,
  // and e, finding the four slots used up, goes into hole 0.
  EXPECT_EQ(array.Slots(), (std::vector<ResultRow*>{nullptr, b}));
  for (ResultRow* row : {c, d, e}) array.Add(row);
  EXPECT_EQ(array.Slots(), (std::vector{e, b, c, d}));

  // Shrinking drops c and d; growing again brings two holes, not the old rows.
  array.SetCount(2);
  array.SetCount(4);
  EXPECT_FALSE(array.Contains(c));
  EXPECT_EQ(array.HoleCount(), 2);
  EXPECT_EQ(array.FirstHole(), 2);
}

TEST(ResultRowList, InsertsAfterItsCursor) {
  int a = 0, b = 0;
  ResultRowList<int*> list;
  EXPECT_FALSE(list.MoveFirst());
  list.PushPointer(&a);
  list.PushPointer(&b);
  ASSERT_TRUE(list.MoveFirst());
  // Goes in after a and becomes the current entry, so the next move reaches b.
  list.PushNewPointer();
  ASSERT_TRUE(list.MoveNext());
  EXPECT_EQ(list.Current(), &b);
  EXPECT_FALSE(list.MoveNext());
  // The cursor has run off the end, and without one an entry goes to the front.
  list.PushPointer(&b);
  EXPECT_EQ(std::vector(list.begin(), list.end()), (std::vector<int*>{&b, &a, nullptr, &b}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace kov::pat
