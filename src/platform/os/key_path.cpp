#include "platform/os/key_path.h"

#include <algorithm>

#include "foundation/text/wide_string.h"
#include "host/api/name_hash.h"
#include "host/api/utf8.h"

namespace kov::pat {
namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyDepth = 512;  // bounds the recursion of those who walk a tree

bool IsKeyNameCharacter(wchar_t c) {
  return c >= L' ' && c != kKeySeparator && IsUnicodeScalar(static_cast<char32_t>(c));
}

}  // namespace

bool IsKeyName(std::wstring_view name) {
  return !name.empty() && name.size() <= kMaxKeyNameLength && name != kParentKeyName &&
         std::all_of(name.begin(), name.end(), IsKeyNameCharacter);
}

std::optional<KeyPath> KeyPath::Parse(std::wstring_view text) { return KeyPath().Descend(text); }

std::wstring KeyPath::Text() const {
  std::wstring text;
  for (const std::wstring& name : names_) {
    if (!text.empty()) text += kKeySeparator;
    text += name;
  }
  return text;
}

std::optional<KeyPath> KeyPath::Descend(std::wstring_view relative) const {
  if (relative.starts_with(kKeySeparator)) return std::nullopt;
  KeyPath path = *this;
  while (!relative.empty()) {
    const std::wstring_view name = relative.substr(0, relative.find(kKeySeparator));
    relative.remove_prefix(std::min(name.size() + 1, relative.size()));
    if (name.empty()) continue;
    if (!IsKeyName(name) || path.Depth() == kMaxKeyDepth) return std::nullopt;
    path.Push(name);
  }
  return path;
}

KeyPath KeyPath::Parent() const {
  KeyPath parent = *this;
  if (!parent.names_.empty()) parent.Pop();
  return parent;
}

// With the letters in lower case.
size_t NoCaseHash::operator()(std::wstring_view name) const { return HashName(name, ToLowerAscii); }

bool NoCaseEqual::operator()(std::wstring_view left, std::wstring_view right) const {
  return left.size() == right.size() && EqualsNoCase(left, right);
}

void KeyPath::Push(std::wstring_view name) {
  constexpr size_t kMixer = 31;
  hashes_.push_back(hash_);
  hash_ = hash_ * kMixer + NoCaseHash()(name);
  names_.emplace_back(name);
}

void KeyPath::Pop() {
  names_.pop_back();
  hash_ = hashes_.back();
  hashes_.pop_back();
}

bool KeyPath::IsAtOrBelow(const KeyPath& ancestor) const {
  return Depth() >= ancestor.Depth() &&
         std::equal(ancestor.names_.begin(), ancestor.names_.end(), names_.begin(), EqualsNoCase);
}

}  // namespace kov::pat
