#include "platform/os/hive_text.h"

#include <algorithm>
#include <unordered_set>

namespace kov::pat {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Adds to a list the names that it does not hold yet in any case, at a cost that does not grow with the list.
class NameCollector {
 public:
  explicit NameCollector(std::vector<std::wstring>& names) : names_(names), known_(names.begin(), names.end()) {}

  void Add(const std::wstring& name) {
    if (!known_.contains(name)) names_.push_back(*known_.insert(name).first);
  }

 private:
  std::vector<std::wstring>& names_;
  std::unordered_set<std::wstring, NoCaseHash, NoCaseEqual> known_;
};

}  // namespace

HiveText::HiveText(std::string_view text) : blocks_{Block{KeyPath()}} {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (StartsHeading(line)) {
      blocks_.push_back({ParseHeading(line), std::string(line)});
    } else {
      blocks_.back().lines.push_back({std::string(line), ParseValueLine(line)});
    }
  }
  for (size_t block = 0; block < blocks_.size(); ++block) {
    blocks_[block].IndexLines();
    Index(block, 1);
  }
}

std::string HiveText::Text() const {
  std::string text;
  for (const Block& block : blocks_) {
    if (!block.heading.empty()) text.append(block.heading).push_back('\n');
    for (const Line& line : block.lines) text.append(line.text).push_back('\n');
  }
  return text;
}

bool HiveText::HasKey(const KeyPath& key) const { return blocksAtOrBelow_.contains(key); }

const StoredValue* HiveText::FindValue(const KeyPath& key, std::wstring_view name) const {
  const Line* line = FindLine(key, name);
  return line != nullptr ? &line->value->value : nullptr;
}

void HiveText::CollectSubKeys(const KeyPath& key, std::vector<std::wstring>& names) const {
  NameCollector collector(names);
  for (const Block& block : blocks_) {
    if (block.key && block.key->Depth() > key.Depth() && block.key->IsAtOrBelow(key)) {
      collector.Add(block.key->NameAt(key.Depth()));
    }
  }
}

void HiveText::CollectValueNames(const KeyPath& key, std::vector<std::wstring>& names) const {
  NameCollector collector(names);
  for (const size_t block : BlocksOf(key)) {
    for (const Line& line : blocks_[block].lines) {
      if (line.value) collector.Add(line.value->name);
    }
  }
}

void HiveText::AddKey(const KeyPath& key) {
  if (!HasKey(key)) AppendBlock(key);
}

void HiveText::RemoveKey(const KeyPath& key) {
  for (const size_t index : std::vector<size_t>(BlocksOf(key))) {
    Index(index, -1);
    Block& block = blocks_[index];
    block.key.reset();
    block.heading.clear();
    std::erase_if(block.lines, [](const Line& line) { return line.value || line.text.empty(); });
    block.IndexLines();
  }
}

void HiveText::SetValue(const KeyPath& key, std::wstring_view name, const StoredValue& value) {
  if (auto* line = const_cast<Line*>(FindLine(key, name))) {
    line->value->value = value;
    line->text = FormatValueLine(*line->value);
    return;
  }
  // After the last value, because comments further down tend to introduce the next heading.
  std::vector<Line>& lines = BlockFor(key).lines;
  const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const Line& line) { return line.value.has_value(); });
  const ValueLine added{std::wstring(name), value};
  lines.insert(last.base(), {FormatValueLine(added), added});
  BlockFor(key).IndexLines();
}

bool HiveText::RemoveValue(const KeyPath& key, std::wstring_view name) {
  size_t removed = 0;
  for (const size_t index : BlocksOf(key)) {
    Block& block = blocks_[index];
    if (!block.lastLineOf.contains(name)) continue;
    removed += std::erase_if(block.lines, [&](const Line& line) { return line.Defines(name); });
    block.IndexLines();
  }
  return removed > 0;
}

const std::vector<size_t>& HiveText::BlocksOf(const KeyPath& key) const {
  static const std::vector<size_t> kNone;
  const auto found = blocksOfKey_.find(key);
  return found != blocksOfKey_.end() ? found->second : kNone;
}

void HiveText::Index(size_t block, int count) {
  if (!blocks_[block].key) return;
  const KeyPath& key = *blocks_[block].key;
  std::vector<size_t>& blocks = blocksOfKey_[key];
  if (count > 0) {
    blocks.push_back(block);
  } else {
    std::erase(blocks, block);
  }
  if (blocks.empty()) blocksOfKey_.erase(key);
  for (KeyPath at = key;; at = at.Parent()) {
    size_t& below = blocksAtOrBelow_[at];
    below += count;
    if (below == 0) blocksAtOrBelow_.erase(at);
    if (at.Depth() == 0) break;
  }
}

void HiveText::Block::IndexLines() {
  lastLineOf.clear();
  for (size_t line = 0; line < lines.size(); ++line) {
    if (lines[line].value) lastLineOf.insert_or_assign(lines[line].value->name, line);
  }
}

const HiveText::Line* HiveText::FindLine(const KeyPath& key, std::wstring_view name) const {
  const Line* last = nullptr;
  for (const size_t index : BlocksOf(key)) {
    const Block& block = blocks_[index];
    if (const auto found = block.lastLineOf.find(name); found != block.lastLineOf.end())
      last = &block.lines[found->second];
  }
  return last;
}

HiveText::Block& HiveText::AppendBlock(const KeyPath& key) {
  const std::string text = Text();
  if (!text.empty() && !text.ends_with("\n\n")) blocks_.back().lines.emplace_back();
  blocks_.push_back({key, FormatHeading(key)});
  Index(blocks_.size() - 1, 1);
  return blocks_.back();
}

HiveText::Block& HiveText::BlockFor(const KeyPath& key) {
  const std::vector<size_t>& blocks = BlocksOf(key);
  return blocks.empty() ? AppendBlock(key) : blocks_[blocks.front()];
}

}  // namespace kov::pat
