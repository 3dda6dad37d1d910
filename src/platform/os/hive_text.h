#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/text/wide_string.h"
#include "platform/os/hive_syntax.h"

namespace kov::pat {

// The content of one hive file as a tree of keys. An edit touches only the lines that it must, so comments, layout and
// lines that make no sense stay as a person wrote them.
//
// A key exists if a heading names it or a key below it; the root always exists. A key may have several headings, and of
// several lines for one value the last counts.
class HiveText {
 public:
  explicit HiveText(std::string_view text = {});
  std::string Text() const;

  bool HasKey(const KeyPath& key) const;
  const StoredValue* FindValue(const KeyPath& key, std::wstring_view name) const;

  // These add to `names` what it does not hold yet, in the order of the file.
  void CollectSubKeys(const KeyPath& key, std::vector<std::wstring>& names) const;
  void CollectValueNames(const KeyPath& key, std::vector<std::wstring>& names) const;

  void AddKey(const KeyPath& key);
  // Removes the key's own headings and values. A parent that no other heading names goes with them.
  void RemoveKey(const KeyPath& key);

  // Adds the key if need be. A value that exists keeps the spelling of its name, and its comment.
  void SetValue(const KeyPath& key, std::wstring_view name, const StoredValue& value);
  // False if there is no such value.
  bool RemoveValue(const KeyPath& key, std::wstring_view name);

 private:
  struct Line {
    std::string text;
    std::optional<ValueLine> value;

    bool Defines(std::wstring_view name) const { return value && EqualsNoCase(value->name, name); }
  };

  // A heading and the lines up to the next. The first block has no heading and belongs to the root.
  struct Block {
    std::optional<KeyPath> key;  // nothing under a heading that makes no sense or was removed
    std::string heading;
    std::vector<Line> lines;
    std::unordered_map<std::wstring, size_t, NoCaseHash, NoCaseEqual> lastLineOf{};  // by value name

    // After lines were added or removed.
    void IndexLines();
  };

  // The blocks under the headings of one key, in the order of the file.
  const std::vector<size_t>& BlocksOf(const KeyPath& key) const;
  // Notes a block's key in the two indexes below, or with `count` -1 takes it out.
  void Index(size_t block, int count);

  const Line* FindLine(const KeyPath& key, std::wstring_view name) const;
  Block& AppendBlock(const KeyPath& key);
  Block& BlockFor(const KeyPath& key);

  std::vector<Block> blocks_;
  std::unordered_map<KeyPath, std::vector<size_t>, KeyPath::Hash> blocksOfKey_;
  std::unordered_map<KeyPath, size_t, KeyPath::Hash> blocksAtOrBelow_;
};

}  // namespace kov::pat
