// The two kinds of line that mean something in a hive file; docs/configuration.md describes them. Lines are UTF-8 and
// come without their line feed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/key_path.h"
#include "platform/os/stored_value.h"

namespace kov::pat {

// True also for a heading that ParseHeading refuses: what follows it still does not belong to the key above.
bool StartsHeading(std::string_view line);
std::optional<KeyPath> ParseHeading(std::string_view line);
std::string FormatHeading(const KeyPath& key);

struct ValueLine {
  std::wstring name;
  StoredValue value;
  std::string comment;  // from its '#' or ';' to the end of the line, or empty
};

std::optional<ValueLine> ParseValueLine(std::string_view line);

// ParseValueLine gives every value back byte for byte, and every name that is made of Unicode characters.
std::string FormatValueLine(const ValueLine& line);

}  // namespace kov::pat
