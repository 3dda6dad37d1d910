// Names and paths in the registry. They keep their case, and the letters A to Z compare without it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::pat {

constexpr wchar_t kKeySeparator = L'\\';
constexpr std::wstring_view kParentKeyName = L"..";

// Whether one key can have this name: 1 to 255 Unicode characters, no backslash, no control character, and not "..".
bool IsKeyName(std::wstring_view name);

// Hashing and comparing names as the registry does, for containers that are searched by a name in any case.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::wstring_view name) const;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::wstring_view left, std::wstring_view right) const;
};

// The way from a key down to one of its descendants. It cannot lead up or sideways.
class KeyPath {
 public:
  KeyPath() = default;

  // Splits at backslashes, of which doubled and trailing ones are ignored. Nothing for a leading backslash, a component
  // that is no key name, or more than 512 components.
  static std::optional<KeyPath> Parse(std::wstring_view text);
  std::wstring Text() const;

  size_t Depth() const { return names_.size(); }
  const std::wstring& NameAt(size_t level) const { return names_[level]; }

  // Parse of `relative`, put behind this path.
  std::optional<KeyPath> Descend(std::wstring_view relative) const;
  // The empty path is its own parent.
  KeyPath Parent() const;

  bool IsAtOrBelow(const KeyPath& ancestor) const;
  bool operator==(const KeyPath& other) const { return Depth() == other.Depth() && IsAtOrBelow(other); }

  // Agrees with operator==.
  struct Hash {
    size_t operator()(const KeyPath& path) const { return path.hash_; }
  };

 private:
  void Push(std::wstring_view name);
  void Pop();

  std::vector<std::wstring> names_;
  std::vector<size_t> hashes_;  // of the path up to each level
  size_t hash_ = 0;
};

}  // namespace kov::pat
