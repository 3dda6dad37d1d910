/*
 * Tests wide and narrow text: editing, formatting, conversion from and to UTF-8, unscrambling, and
 * the description of the running process. The random test applies the same operation to a
 * WideString and a std::wstring and compares them after every step, while the tables pin single
 * edits and edge cases. Text turns a WideString into a standard string for these comparisons, and
 * FormatInto supplies the va_list that FormatV needs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>

#include "foundation/text/narrow_string.h"
#include "foundation/text/process_info.h"
#include "foundation/text/wide_string.h"

namespace kov::pat {
namespace {

std::wstring Text(const WideString& text) { return text.Data(); }

void FormatInto(WideString& text, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  text.FormatV(format, arguments);
  va_end(arguments);
}

TEST(WideString, AgreesWithStandardStringOverRandomOperations) {
  // The fixed seed repeats the same operations on each run, so a reported step number can be
  // reached again.
  std::mt19937 random(2);
  WideString text;
  std::wstring expected;
  for (int step = 0; step < 20000; ++step) {
    const auto length = std::ssize(expected);
    // The index runs from -3 to length + 2 and the count from -3 to 46, so both leave the valid
    // range at times. Start and amount are the clamped values that the standard string can take.
    const int64_t index = static_cast<int64_t>(random() % (length + 6)) - 3;
    const int64_t count = static_cast<int64_t>(random() % 50) - 3;
    const int64_t start = std::clamp<int64_t>(index, 0, length);
    const int64_t amount = std::max<int64_t>(count, 0);
    const wchar_t letter = L"abc\u00e9"[random() % 4];
    switch (random() % 9) {
      case 0:
        text.AppendCharAtEnd(letter);
        expected += letter;
        break;
      case 1:
        // The argument points into the text's own storage, so growing must not lose it before it
        // has been copied.
        text.Append(text.Data() + start);
        expected += expected.substr(start);
        break;
      case 2:
        // Source and destination overlap here: with start 2, "abcab" has to become "cab".
        text.Assign(text.Data() + start);
        expected.erase(0, start);
        break;
      case 3:
        text.SetLength(count, letter);
        expected.resize(amount, letter);
        break;
      case 4:
        // Delete returns the length that remains, not the number of characters removed.
        ASSERT_EQ(text.Delete(index, count), std::ssize(expected.erase(start, amount)));
        break;
      case 5:
        ASSERT_EQ(text.RemoveAll(letter), static_cast<int64_t>(std::erase(expected, letter)));
        break;
      case 6:
        text = text + text.Right(count);
        expected += expected.substr(length - std::min(amount, length));
        break;
      case 7:
        ASSERT_EQ(Text(text.Left(count)), expected.substr(0, amount));
        // A count of -1 means up to the end; -2 and -3 give an empty text.
        ASSERT_EQ(Text(text.Substring(index, count)), expected.substr(start, count == -1 ? length : amount));
        break;
      default:
        // A failed search gives npos, which becomes -1 when cast to a signed number.
        ASSERT_EQ(text.Find(letter, index), static_cast<int64_t>(expected.find(letter, start)));
        // A negative index turns into a huge unsigned position for rfind, so both sides search
        // back from the end.
        ASSERT_EQ(text.ReverseFind(letter, index), static_cast<int64_t>(expected.rfind(letter, index)));
    }
    ASSERT_EQ(Text(text), expected) << "step " << step;
    ASSERT_EQ(text.Length(), std::ssize(expected));
  }
}

TEST(WideString, Edits) {
  // Each case builds a text, edits it and compares the result. Some pass the text to itself, as in
  // the formatting of "abc" to "bc-abc", where the arguments have to be read before the old
  // storage is overwritten. The null start stands for an empty text. AppendPath puts a backslash
  // between "ab" and "ab" but none after the single character "a", and ToLower leaves the accented
  // capital as it is.
  const struct {
    const wchar_t* before;
    std::function<void(WideString&)> edit;
    const wchar_t* after;
  } cases[] = {
      {L"C:", [](WideString& s) { s.AppendPath(L"b"); }, L"C:\\b"},
      {L"C:\\", [](WideString& s) { s.AppendPath(L"b"); }, L"C:\\b"},
      {L"C:", [](WideString& s) { s.AppendPath(L"\\b"); }, L"C:\\b"},
      {L"a", [](WideString& s) { s.AppendPath(L"b"); }, L"ab"},
      {L"ab", [](WideString& s) { s.AppendPath(s); }, L"ab\\ab"},
      {L" \ta b\r\n", [](WideString& s) { s.Trim(); }, L"a b"},
      {L"   ", [](WideString& s) { s.TrimLeft(); }, L""},
      {L"xxaxx", [](WideString& s) { s.TrimLeft(L'x'); }, L"axx"},
      {L"xxaxx", [](WideString& s) { s.TrimRight(L'x'); }, L"xxa"},
      {L"//path\\\\", [](WideString& s) { s.Strip(L"/\\"); }, L"path"},
      {L"AbZ\u00c9", [](WideString& s) { s.ToLower(); }, L"abz\u00c9"},
      {L"n=", [](WideString& s) { s.AppendLong(INT32_MIN); }, L"n=-2147483648"},
      {L"n=", [](WideString& s) { AppendIntegerText(s, INT32_MAX); }, L"n=2147483647"},
      {L"abc", [](WideString& s) { s.DropLast(2); }, L"a"},
      {nullptr, [](WideString& s) { s += L"a"; }, L"a"},
      {L"\u20ac", [](WideString& s) { s = WideString::Format(L"%ls %.1f", s.Data(), 1.5); }, L"\u20ac 1.5"},
      {L"abc", [](WideString& s) { FormatInto(s, L"%ls-%ls", s.Data() + 1, s.Data()); }, L"bc-abc"},
  };
  for (const auto& [before, edit, after] : cases) {
    WideString text(before);
    edit(text);
    EXPECT_EQ(Text(text), after);
  }
  // The padded number is 4999 spaces and one digit, far more than the format string suggests, so
  // the length has to come from the formatting itself.
  EXPECT_EQ(WideString::Format(L"%5000d", 1).Length(), 5000);
  EXPECT_TRUE(WideString::Format(L"%").IsEmpty());
  EXPECT_EQ(Text(WideString::Format(L"%s=%d", "cafe", 1)), L"cafe=1");
  // In a wide format %s takes narrow text. The bytes beyond ASCII cannot be converted here, and
  // the whole result is empty rather than cut short.
  EXPECT_TRUE(WideString::Format(L"%s=%d", "caf\xc3\xa9", 1).IsEmpty());
  EXPECT_EQ(WideString(L"one two").Find(L"two"), 4);
  EXPECT_TRUE(WideString(L"Key").EqualsNoCase(L"kEY"));
  EXPECT_FALSE(WideString(L"Key").EqualsNoCase(L"kEYs"));
}

TEST(WideString, GrowsInStepsOnlyWhenDefaultConstructedOrCopied) {
  WideString stepped;
  stepped.SetLength(31);
  // Capacity counts the terminator: 31 characters fill 32 places, and one more moves on to the
  // next multiple of 32.
  EXPECT_EQ(stepped.Capacity(), 32);
  EXPECT_EQ(stepped.AppendCharAtEnd(L'x').Capacity(), 64);
  const WideString exact(L"abcdef", 1, 3);
  // Three characters and the terminator, with no step. Copying the text brings the step back, as
  // the next line shows.
  EXPECT_EQ(exact.Capacity(), 4);
  EXPECT_EQ(WideString(exact).Capacity(), 32);
}

// Worked by hand: 'w' is 0x77, 86 places after '!', and 86 + 47 - 94 = 39 places after '!' is 0x48, 'H'.
TEST(WideString, UnscramblesPrintableAsciiAndNothingElse) {
  // 'P' and 'O' test the wrap at the ends of the range: 47 + 47 - 94 = 0 gives '!', and 46 + 47 =
  // 93 gives '~'. The space and the characters beyond ASCII stay.
  EXPECT_EQ(Text(WideString(L"w6==@ PO\u00e4\U0001F600", Scrambled::kYes)), L"Hello !~\u00e4\U0001F600");
  EXPECT_EQ(Text(WideString(L"w6==@", Scrambled::kNo)), L"w6==@");
  WideString narrow;
  ASSERT_TRUE(narrow.AssignNarrow("w6==@\xC3\xA4", Scrambled::kYes));
  EXPECT_EQ(Text(narrow), L"Hello\u00e4");

  std::wstring every;
  // Counting starts at 1 because a zero would end the text that is built from c_str().
  for (wchar_t character = 1; character < 0x300; ++character) every.push_back(character);
  WideString text(every.c_str());
  text.Unscramble();
  EXPECT_EQ(text.Length(), std::ssize(every));
  for (size_t at = 0; at < every.size(); ++at) {
    const bool isPrintable = every[at] > L' ' && every[at] < 0x7F;
    EXPECT_EQ(text[at] != every[at], isPrintable) << at;
    EXPECT_EQ(text[at] > L' ' && text[at] < 0x7F, isPrintable) << at;
  }
  // Moving by 47 places twice goes once round the 94 printable characters, so a second pass
  // restores the text.
  text.Unscramble();
  EXPECT_EQ(Text(text), every);
}

TEST(NarrowText, ConvertsEveryLengthOfUtf8AndRefusesMalformedText) {
  // The four characters take one, two, three and four bytes in UTF-8, and one wchar_t each.
  const char* const narrow = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const wchar_t* const wide = L"a\u00e9\u20ac\U0001F600";
  WideString text;
  ASSERT_TRUE(text.AssignNarrow(narrow));
  EXPECT_EQ(Text(text), wide);
  EXPECT_EQ(text.Length(), 4);
  EXPECT_STREQ(NarrowString(wide).Data(), narrow);

  char buffer[8];
  // The first two characters take 3 bytes. The third needs 3 more, which exceeds 5, so it is left
  // out whole and not cut in the middle.
  EXPECT_STREQ(WideToNarrow(wide, buffer, 5), "a\xC3\xA9");
  EXPECT_STREQ(WideToNarrow(L"abc", buffer, 0), "abc");

  // In order: a lone continuation byte, a sequence that ends early, an overlong form, a surrogate,
  // a value above U+10FFFF, and a byte that UTF-8 never uses. A refusal also empties the text held
  // before.
  for (const char* malformed : {"\x80", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(text.AssignNarrow(malformed));
    EXPECT_TRUE(text.IsEmpty());
  }
}

TEST(ProcessInfo, DescribesThisProcess) {
  const ProcessInfo info = QueryProcessInfo();
  EXPECT_EQ(info.processId, getpid());
  EXPECT_EQ(Text(info.fileName), L"foundation_test");
  // The two parts are joined without a separator, so the directory has to end with one.
  EXPECT_TRUE(std::filesystem::exists(NarrowString(info.directory + info.fileName).Data()));
  EXPECT_FALSE(info.arguments.Contains(info.fileName));
  // The tolerance is an hour in seconds, enough to catch a wrong unit or epoch without depending
  // on how long the tests run.
  EXPECT_NEAR(info.startTime, std::time(nullptr), 3600);
}

}  // namespace
}  // namespace kov::pat
