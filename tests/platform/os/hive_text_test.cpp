/*
 * Checks the text format of a hive in memory, without a file. Single lines go through
 * ParseValueLine, FormatValueLine and ParseHeading; whole texts go through HiveText, which is
 * parsed, searched, edited and turned back into text. The notations are checked in both
 * directions, so a change to the writer or to the parser alone shows up here.
 */
#include "platform/os/hive_text.h"

#include <gtest/gtest.h>

#include <random>

namespace kov::pat {
namespace {

StoredValue Dword(uint8_t number) { return {StoredType::kDword, {number, 0, 0, 0}}; }
KeyPath Key(const wchar_t* text) { return KeyPath::Parse(text).value(); }

TEST(HiveSyntax, EveryNotationMeansItsBytes) {
  // 258 is 0x0102, so its bytes are 2, 1, 0, 0 from the lowest up, and the emoji U+1F600 becomes
  // the surrogates D83D DE00. Two bytes are no whole dword, so that value keeps its bytes as
  // raw(4).
  const std::pair<const char*, StoredValue> cases[] = {
      {"v = dword:258", {StoredType::kDword, {2, 1, 0, 0}}},
      {"v = qword:4294967297", {StoredType::kQword, {1, 0, 0, 0, 1, 0, 0, 0}}},
      {R"(v = string:"#\"\\\n")", {StoredType::kString, {'#', 0, '"', 0, '\\', 0, '\n', 0, 0, 0}}},
      {"v = expand:\"\xC3\xA9\xF0\x9F\x98\x80\"", {StoredType::kExpandString, {0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}}},
      {R"(v = multi:"a" "b")", {StoredType::kMultiString, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}}},
      {"v = binary:00 ff 1a", {StoredType::kBinary, {0, 0xFF, 0x1A}}},
      {"v = raw(4):01 02", {StoredType::kDword, {1, 2}}},
      {"v = raw(99):", {StoredType{99}, {}}},
  };
  for (const auto& [line, value] : cases) {
    EXPECT_EQ(ParseValueLine(line).value_or(ValueLine()).value, value) << line;
    EXPECT_EQ(FormatValueLine({L"v", value}), line);
  }
}

TEST(HiveSyntax, RefusesWhatItWouldHaveToGuess) {
  // 4294967296 is 2^32, one more than a dword holds, and the byte FF occurs in no UTF-8 text.
  for (const char* line :
       {"v = dword:4294967296", "v = dword:-1", "v = dword:1x", "v = dword:", "v = 1", "= dword:1", "# v = dword:1",
        "v = string:\"open", "v = string:\"a\\q\"", "v = string:\"\xFF\"", "v = binary:100"}) {
    EXPECT_FALSE(ParseValueLine(line)) << line;
  }
}

TEST(HiveSyntax, AwkwardNamesAndValuesSurviveTheFile) {
  // The length is given because a view made from the pointer alone would end before the final NUL.
  constexpr std::wstring_view kLetters(L"a \t\r\n\"\\=#;[]\uFEFF\U0001F600\0", 15);
  constexpr uint8_t kBytes[] = {0, 0, 0, '\n', '\r', '"', '\\', ' ', 0xD8, 0xDC};
  std::mt19937 random(1);
  for (int round = 0; round < 5000; ++round) {
    // Name, type and bytes are drawn independently, so strings of odd length and numbers of the
    // wrong size must survive too. The fixed seed repeats the same rounds on each run.
    std::wstring name(random() % 4, L' ');
    for (wchar_t& c : name) c = kLetters[random() % kLetters.size()];
    StoredValue value{static_cast<StoredType>(random() % 12), std::vector<uint8_t>(random() % 10)};
    for (uint8_t& byte : value.data) byte = kBytes[random() % std::size(kBytes)];

    HiveText written;
    written.SetValue(KeyPath(), name, value);
    const HiveText read(written.Text());
    const StoredValue* found = read.FindValue(KeyPath(), name);
    ASSERT_TRUE(found != nullptr && *found == value) << written.Text();
  }
}

TEST(HiveSyntax, AHeadingMayEndInAComment) {
  // The cases fit one rule: a heading closes at the first bracket that is followed by nothing but
  // blanks or a comment. In "[a]]" the first bracket is followed by another, so it belongs to the
  // name.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"[a\\b]  # switch the dialogs off", L"a\\b"},
      {" [a]\t; note", L"a"},
      {"[a] #", L"a"},
      {"[a#b] ; c ] d", L"a#b"},
      {"[a #]", L"a #"},
      {"[a]]", L"a]"},
  };
  for (const auto& [line, key] : cases) EXPECT_EQ(ParseHeading(line), KeyPath::Parse(key)) << line;
  for (const char* line : {"[a] b", "[a #", "[a] b # c"}) EXPECT_FALSE(ParseHeading(line)) << line;
}

TEST(HiveText, ReadsWhatAPersonMayWrite) {
  const HiveText text(
      "\xEF\xBB\xBF  [A\\B]\r\n"
      "\tTwice=dword:1\r\n"
      "[a\\..]\n"
      "Lost = dword:3\n"
      "[a\\b\\]\n"
      "twice = dword: 0x10 ; sixteen");
  ASSERT_TRUE(text.FindValue(Key(L"a\\b"), L"TWICE"));
  EXPECT_EQ(*text.FindValue(Key(L"a\\b"), L"TWICE"), Dword(16));
  std::vector<std::wstring> names;
  text.CollectSubKeys(Key(L"a"), names);
  text.CollectValueNames(Key(L"a\\b"), names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"Twice"}));
}

TEST(HiveText, EditsLeaveEveryOtherLineAlone) {
  HiveText text(
      "# top\n[Kept]\nOdd=dword:0x1\nSpeed = dword:1 # why\nGone = dword:1\ngone = dword:2\nnonsense \xFF\n\n"
      "[Dropped]\n; a remark\nValue = dword:1\n");
  // An edited line keeps its comment, both spellings of "gone" go at once, and a new value follows
  // the key's last value line, ahead of the unreadable one. Removing a key takes its heading and
  // values but leaves the remark.
  text.SetValue(Key(L"kept"), L"SPEED", Dword(2));
  EXPECT_TRUE(text.RemoveValue(Key(L"kept"), L"gone"));
  text.SetValue(Key(L"kept"), L"New", Dword(3));
  text.RemoveKey(Key(L"dropped"));
  text.SetValue(Key(L"Other\\Key"), L"", Dword(4));
  EXPECT_EQ(text.Text(),
            "# top\n[Kept]\nOdd=dword:0x1\nSpeed = dword:2  # why\nNew = dword:3\nnonsense \xFF\n\n"
            "; a remark\n\n[Other\\Key]\n\"\" = dword:4\n");
}

}  // namespace
}  // namespace kov::pat
