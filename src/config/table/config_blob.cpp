#include "config/table/config_blob.h"

#include <algorithm>

#include "platform/os/key_path.h"
#include "platform/os/stored_value.h"

namespace kov::pat {
namespace {

constexpr uint32_t kMagic = 0x52656743;  // "CgeR"
constexpr wchar_t kLastLatin1 = 0xFF;

void AppendNumber(std::vector<uint8_t>& bytes, size_t number) {
  for (const uint8_t byte : EncodeNumber(number, sizeof(uint32_t))) bytes.push_back(byte);
}

void AppendName(std::vector<uint8_t>& bytes, const std::wstring& name) {
  for (const wchar_t c : name) bytes.push_back(c > 0 && c <= kLastLatin1 ? static_cast<uint8_t>(c) : '?');
  bytes.push_back(0);
}

// Once a field is cut short, the reader has failed and yields only zeros and empty names.
class BlobReader {
 public:
  explicit BlobReader(ConfigBlob bytes) : rest_(bytes) {}

  bool Failed() const { return failed_; }
  bool AtEnd() const { return rest_.empty(); }

  ConfigBlob Take(size_t count) {
    failed_ = failed_ || count > rest_.size();
    if (failed_) return {};
    const ConfigBlob taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  uint32_t Number() { return static_cast<uint32_t>(DecodeNumber(Take(sizeof(uint32_t)))); }

  std::wstring Name() {
    const ConfigBlob name = Take(static_cast<size_t>(std::find(rest_.begin(), rest_.end(), 0) - rest_.begin()));
    Take(1);
    return {name.begin(), name.end()};
  }

 private:
  ConfigBlob rest_;
  bool failed_ = false;
};

BlobSection ReadSection(BlobReader& reader) {
  BlobSection section{reader.Name()};
  for (uint32_t left = reader.Number(); left > 0 && !reader.Failed(); --left) {
    section.keys.push_back({reader.Name(), reader.Number()});
  }
  return section;
}

}  // namespace

std::vector<uint8_t> EncodeBlob(const std::vector<BlobSection>& sections) {
  std::vector<uint8_t> body;
  AppendNumber(body, sections.size());
  for (const BlobSection& section : sections) {
    AppendName(body, section.name);
    AppendNumber(body, section.keys.size());
    for (const BlobKey& key : section.keys) {
      AppendName(body, key.name);
      AppendNumber(body, key.value);
    }
  }
  std::vector<uint8_t> blob;
  AppendNumber(blob, kMagic);
  AppendNumber(blob, body.size());
  blob.insert(blob.end(), body.begin(), body.end());
  return blob;
}

std::optional<std::vector<BlobSection>> DecodeBlob(ConfigBlob blob) {
  BlobReader header(blob);
  if (header.Number() != kMagic) return std::nullopt;
  BlobReader body(header.Take(header.Number()));

  std::vector<BlobSection> sections;
  for (uint32_t left = body.Number(); left > 0 && !body.Failed(); --left) {
    sections.push_back(ReadSection(body));
    if (!IsKeyName(sections.back().name)) return std::nullopt;
  }
  if (body.Failed() || !body.AtEnd()) return std::nullopt;
  return sections;
}

}  // namespace kov::pat
