#include "platform/os/hive_syntax.h"

#include <algorithm>
#include <charconv>

#include "host/api/utf8.h"

namespace kov::pat {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kCommentMarks = "#;";
constexpr std::string_view kEndsOfBareName = "=\"#;";
constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

// Inside quotes, a backslash and a letter of the first list stand for the character of the second.
constexpr std::string_view kEscapeLetters = "\\\"nrt";
constexpr std::string_view kEscapedCharacters = "\\\"\n\r\t";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? "" : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Takes tokens off the front of a line. Blanks between them are skipped.
class Scanner {
 public:
  explicit Scanner(std::string_view line) : rest_(Trim(line)) {}

  std::string_view Rest() const { return rest_; }
  bool AtCommentOrEnd() const { return rest_.empty() || kCommentMarks.find(rest_.front()) != std::string_view::npos; }

  bool Take(std::string_view token) {
    if (!rest_.starts_with(token)) return false;
    Skip(token.size());
    return true;
  }

  std::string_view TakeUntil(std::string_view ends) {
    const std::string_view token = rest_.substr(0, rest_.find_first_of(ends));
    Skip(token.size());
    return Trim(token);
  }

  template <typename Number>
  std::optional<Number> TakeNumber(int base) {
    Number number{};
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), number, base);
    if (error != std::errc()) return std::nullopt;
    Skip(static_cast<size_t>(end - rest_.data()));
    return number;
  }

  std::optional<std::wstring> TakeQuoted() {
    if (!rest_.starts_with('"')) return std::nullopt;
    std::string text;
    for (size_t at = 1; at < rest_.size(); ++at) {
      if (rest_[at] == '"') {
        Skip(at + 1);
        return DecodeUtf8(text);
      }
      if (rest_[at] != '\\') {
        text += rest_[at];
        continue;
      }
      const size_t escape = ++at < rest_.size() ? kEscapeLetters.find(rest_[at]) : std::string_view::npos;
      if (escape == std::string_view::npos) break;
      text += kEscapedCharacters[escape];
    }
    return std::nullopt;
  }

 private:
  void Skip(size_t count) { rest_ = Trim(rest_.substr(count)); }

  std::string_view rest_;
};

std::string Quote(std::wstring_view text) {
  std::string quoted = "\"";
  for (const char c : EncodeUtf8(text)) {
    const size_t escape = kEscapedCharacters.find(c);
    quoted += escape == std::string_view::npos ? std::string{c} : std::string{'\\', kEscapeLetters[escape]};
  }
  return quoted + '"';
}

template <typename Number>
std::optional<Bytes> ParseNumber(Scanner& scanner) {
  const std::optional<Number> number = scanner.TakeNumber<Number>(scanner.Take("0x") ? kHexadecimal : kDecimal);
  return number ? std::optional(EncodeNumber(*number, sizeof(Number))) : std::nullopt;
}

std::optional<Bytes> ParseText(Scanner& scanner) {
  const std::optional<std::wstring> text = scanner.TakeQuoted();
  return text ? std::optional(EncodeText(*text)) : std::nullopt;
}

std::optional<Bytes> ParseTextList(Scanner& scanner) {
  std::wstring texts;
  while (!scanner.AtCommentOrEnd()) {
    const std::optional<std::wstring> text = scanner.TakeQuoted();
    if (!text) return std::nullopt;
    texts += *text + L'\0';
  }
  return EncodeText(texts);
}

std::optional<Bytes> ParseBytes(Scanner& scanner) {
  Bytes data;
  while (const std::optional<uint8_t> byte = scanner.TakeNumber<uint8_t>(kHexadecimal)) data.push_back(*byte);
  return data;
}

std::string FormatNumber(const Bytes& data) { return std::to_string(DecodeNumber(data)); }

std::string FormatText(const Bytes& data) { return Quote(DecodeText(data)); }

std::string FormatTextList(const Bytes& data) {
  const std::vector<std::wstring> texts = DecodeTexts(data);
  std::string list;
  // An empty text closes the list.
  for (size_t i = 0; i + 1 < texts.size(); ++i) list.append(i == 0 ? "" : " ").append(Quote(texts[i]));
  return list;
}

std::string FormatBytes(const Bytes& data) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : data) {
    if (!text.empty()) text += ' ';
    text += {kDigits[byte / kHexadecimal], kDigits[byte % kHexadecimal]};
  }
  return text;
}

struct Notation {
  StoredType type;
  std::string_view tag;
  std::optional<Bytes> (*parse)(Scanner&);
  std::string (*format)(const Bytes&);
};

constexpr Notation kNotations[] = {
    {StoredType::kDword, "dword:", ParseNumber<uint32_t>, FormatNumber},
    {StoredType::kQword, "qword:", ParseNumber<uint64_t>, FormatNumber},
    {StoredType::kString, "string:", ParseText, FormatText},
    {StoredType::kExpandString, "expand:", ParseText, FormatText},
    {StoredType::kMultiString, "multi:", ParseTextList, FormatTextList},
    {StoredType::kBinary, "binary:", ParseBytes, FormatBytes},
};

// For an unknown type, and for bytes that the notation of their type would not bring back.
constexpr std::string_view kRawOpening = "raw(";
constexpr std::string_view kRawClosing = "):";

std::optional<StoredValue> MakeValue(StoredType type, std::optional<Bytes> data) {
  return data ? std::optional(StoredValue{type, std::move(*data)}) : std::nullopt;
}

std::optional<StoredValue> ParseValue(Scanner& scanner) {
  for (const Notation& notation : kNotations) {
    if (scanner.Take(notation.tag)) return MakeValue(notation.type, notation.parse(scanner));
  }
  if (!scanner.Take(kRawOpening)) return std::nullopt;
  const std::optional<uint32_t> type = scanner.TakeNumber<uint32_t>(kDecimal);
  if (!type || !scanner.Take(kRawClosing)) return std::nullopt;
  return MakeValue(static_cast<StoredType>(*type), ParseBytes(scanner));
}

std::string FormatValue(const StoredValue& value) {
  for (const Notation& notation : kNotations) {
    if (notation.type != value.type) continue;
    std::string text = std::string(notation.tag) + notation.format(value.data);
    if (Scanner scanner(text); ParseValue(scanner) == value) return text;
  }
  const std::string type = std::to_string(static_cast<uint32_t>(value.type));
  return std::string(kRawOpening).append(type).append(kRawClosing).append(FormatBytes(value.data));
}

std::optional<std::wstring> ParseName(Scanner& scanner) {
  if (scanner.Rest().starts_with('"')) return scanner.TakeQuoted();
  const std::string_view name = scanner.TakeUntil(kEndsOfBareName);
  return name.empty() ? std::nullopt : DecodeUtf8(name);
}

std::string FormatName(std::wstring_view name) {
  const std::string bare = EncodeUtf8(name);
  const bool isPlainAscii = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= L' ' && c <= L'~'; });
  const bool readsBack = !bare.empty() && Scanner(bare).TakeUntil(kEndsOfBareName) == bare && !StartsHeading(bare);
  return isPlainAscii && readsBack ? bare : Quote(name);
}

// A key's name may hold the comment marks, so a comment counts only after a closing bracket and blanks.
std::string_view WithoutTrailingComment(std::string_view heading) {
  if (heading.ends_with(']')) return heading;
  for (size_t close = heading.find(']'); close != std::string_view::npos; close = heading.find(']', close + 1)) {
    if (Scanner(heading.substr(close + 1)).AtCommentOrEnd()) return heading.substr(0, close + 1);
  }
  return heading;
}

}  // namespace

bool StartsHeading(std::string_view line) { return Trim(line).starts_with('['); }

std::optional<KeyPath> ParseHeading(std::string_view line) {
  line = WithoutTrailingComment(Trim(line));
  if (!line.starts_with('[') || !line.ends_with(']')) return std::nullopt;
  const std::optional<std::wstring> path = DecodeUtf8(line.substr(1, line.size() - 2));
  return path ? KeyPath::Parse(*path) : std::nullopt;
}

std::string FormatHeading(const KeyPath& key) { return std::string("[").append(EncodeUtf8(key.Text())).append("]"); }

std::optional<ValueLine> ParseValueLine(std::string_view line) {
  Scanner scanner(line);
  std::optional<std::wstring> name = ParseName(scanner);
  if (!name || !scanner.Take("=")) return std::nullopt;
  std::optional<StoredValue> value = ParseValue(scanner);
  if (!value || !scanner.AtCommentOrEnd()) return std::nullopt;
  return ValueLine{std::move(*name), std::move(*value), std::string(scanner.Rest())};
}

std::string FormatValueLine(const ValueLine& line) {
  const std::string text = FormatName(line.name) + " = " + FormatValue(line.value);
  return line.comment.empty() ? text : text + "  " + line.comment;
}

}  // namespace kov::pat
