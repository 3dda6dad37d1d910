/*
 * Checks the binary form of the settings table: a tag, the body's length, and a body of counted
 * sections and keys with zero-terminated names. The helpers build such blobs by hand, and the
 * tests compare them with written ones, carry one into the registry and damage one in many ways.
 */
#include "config/registry_fixture.h"
#include "config/table/reg_control.h"

namespace kov::pat {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

std::string Number(uint32_t number) { return {reinterpret_cast<const char*>(&number), sizeof number}; }

Bytes Blob(const std::string& body) {
  const std::string blob = "CgeR" + Number(static_cast<uint32_t>(body.size())) + body;
  return {blob.begin(), blob.end()};
}

Bytes BlobOf(const RegControl& table) {
  Bytes blob(table.BlobSize());
  EXPECT_EQ(table.WriteBlob(blob), blob.size());
  return blob;
}

class ConfigBlobs : public RegistryFixture {
 protected:
  // The first section's first key has an empty name, which is valid.
  const std::string sections_ = "Caf\xE9\0"s + Number(2) + "\0"s + Number(1) + "Own\0"s + Number(5) +  //
                                "general\0"s + Number(1) + "UseInteractiveDialogs\0"s + Number(0);
  const Bytes sound_ = Blob(Number(2) + sections_);
};

TEST_F(ConfigBlobs, WritesEverySectionAndOnlyKeysWithValues) {
  RegControl table;
  EXPECT_EQ(table.BlobSize(), 336U);

  table.Clear();
  int section = 0;
  table.AddKey(L"Caf\u00E9", L"\u20AC", 0x01020304, section, true);
  table.DeclareKey(section, L"Valueless", false);
  // The euro sign has no place in the one-byte text and becomes a question mark. The key without a
  // value isn't counted.
  const Bytes expected = Blob(Number(1) + "Caf\xE9\0"s + Number(1) + "?\0\4\3\2\1"s);
  EXPECT_EQ(BlobOf(table), expected);

  Bytes tooShort(expected.size() - 1);
  // A buffer one byte short gets nothing at all, not a partial blob.
  EXPECT_EQ(table.WriteBlob(tooShort), 0U);
  EXPECT_EQ(tooShort, Bytes(tooShort.size()));
}

TEST_F(ConfigBlobs, ARebuiltTableCarriesItsValuesIntoTheRegistry) {
  RegistryKey::EnableWriteAnyRoot();
  RegControl offline(sound_, false, false);
  EXPECT_EQ(offline.GetValue(offline.FindSection(L"Caf\u00E9"), L"Own", 0), 5);
  EXPECT_FALSE(offline.SaveModified());

  Bytes padded = BlobOf(offline);
  // A byte behind the stated length is ignored, whereas the "x" in the next test lies within it
  // and does damage.
  padded.push_back(0xFF);
  EXPECT_TRUE(RegControl(padded, false, true).SaveModified());
  EXPECT_EQ(BlobOf(RegControl(true)), BlobOf(offline));
  EXPECT_FALSE(offline.Reload() || offline.SectionCount() > 0);
}

TEST_F(ConfigBlobs, ADamagedBlobGivesTheDeclaredTable) {
  const std::string body = Number(2) + sections_;
  std::vector<Bytes> damaged = {
      Blob(body + "x"),
      Blob(Number(3) + sections_),
      Blob(Number(0xFFFFFFFF) + sections_),
      Blob(Number(3) + sections_ + "s\0"s + Number(0x7FFFFFFF)),
      Blob(Number(3) + sections_ + "..\0"s + Number(0)),
      Blob(Number(3) + sections_ + "a\\b\0"s + Number(0)),
      sound_,
  };
  damaged.back().front() = 'c';
  for (size_t size = 0; size < sound_.size(); ++size) damaged.emplace_back(sound_.data(), sound_.data() + size);
  // Here the length matches the shortened body, so the cut must be noticed while reading the
  // sections.
  for (size_t size = 0; size < body.size(); ++size) damaged.push_back(Blob(body.substr(0, size)));

  for (const Bytes& blob : damaged) {
    const RegControl table(blob, false, true);
    EXPECT_TRUE(!table.IsDirty() && table.BlobSize() == 336) << testing::PrintToString(blob);
  }
}

}  // namespace
}  // namespace kov::pat
