#include "platform/os/hive_text.h"

#include <algorithm>

namespace kov::pat {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AddOnce(std::vector<std::wstring>& names, const std::wstring& name) {
  const auto isSame = [&](const std::wstring& known) { return EqualsNoCase(known, name); };
  if (std::none_of(names.begin(), names.end(), isSame)) names.push_back(name);
}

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
}

std::string HiveText::Text() const {
  std::string text;
  for (const Block& block : blocks_) {
    if (!block.heading.empty()) text.append(block.heading).push_back('\n');
    for (const Line& line : block.lines) text.append(line.text).push_back('\n');
  }
  return text;
}

bool HiveText::HasKey(const KeyPath& key) const {
  return std::any_of(blocks_.begin(), blocks_.end(),
                     [&](const Block& block) { return block.key && block.key->IsAtOrBelow(key); });
}

const StoredValue* HiveText::FindValue(const KeyPath& key, std::wstring_view name) const {
  const Line* line = FindLine(key, name);
  return line != nullptr ? &line->value->value : nullptr;
}

void HiveText::CollectSubKeys(const KeyPath& key, std::vector<std::wstring>& names) const {
  for (const Block& block : blocks_) {
    if (block.key && block.key->Depth() > key.Depth() && block.key->IsAtOrBelow(key)) {
      AddOnce(names, block.key->NameAt(key.Depth()));
    }
  }
}

void HiveText::CollectValueNames(const KeyPath& key, std::vector<std::wstring>& names) const {
  for (const Block& block : blocks_) {
    if (block.key != key) continue;
    for (const Line& line : block.lines) {
      if (line.value) AddOnce(names, line.value->name);
    }
  }
}

void HiveText::AddKey(const KeyPath& key) {
  if (!HasKey(key)) AppendBlock(key);
}

void HiveText::RemoveKey(const KeyPath& key) {
  for (Block& block : blocks_) {
    if (block.key != key) continue;
    block.key.reset();
    block.heading.clear();
    std::erase_if(block.lines, [](const Line& line) { return line.value || line.text.empty(); });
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
}

bool HiveText::RemoveValue(const KeyPath& key, std::wstring_view name) {
  size_t removed = 0;
  for (Block& block : blocks_) {
    if (block.key == key) removed += std::erase_if(block.lines, [&](const Line& line) { return line.Defines(name); });
  }
  return removed > 0;
}

const HiveText::Line* HiveText::FindLine(const KeyPath& key, std::wstring_view name) const {
  const Line* last = nullptr;
  for (const Block& block : blocks_) {
    if (block.key != key) continue;
    for (const Line& line : block.lines) {
      if (line.Defines(name)) last = &line;
    }
  }
  return last;
}

HiveText::Block& HiveText::AppendBlock(const KeyPath& key) {
  const std::string text = Text();
  if (!text.empty() && !text.ends_with("\n\n")) blocks_.back().lines.emplace_back();
  blocks_.push_back({key, FormatHeading(key)});
  return blocks_.back();
}

HiveText::Block& HiveText::BlockFor(const KeyPath& key) {
  const auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& block) { return block.key == key; });
  return found != blocks_.end() ? *found : AppendBlock(key);
}

}  // namespace kov::pat
