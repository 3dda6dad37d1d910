#include "platform/ui/folder_listing.h"

#include <algorithm>
#include <tuple>

#include "foundation/text/wide_string.h"
#include "host/host_api.h"

namespace kov::pat::ui {
namespace {

std::wstring LowerCase(std::wstring_view text) {
  std::wstring lower(text);
  std::ranges::transform(lower, lower.begin(), ToLowerAscii);
  return lower;
}

std::optional<FolderEntry> Describe(const std::filesystem::directory_entry& file, const FilePatterns& patterns) {
  const std::wstring name = DecodeFileName(file.path().filename().native());
  if (name.starts_with(L'.')) return std::nullopt;
  std::error_code error;
  if (file.is_directory(error)) return FolderEntry{name, true};
  const uintmax_t size = file.file_size(error);
  if (error || !patterns.Matches(name)) return std::nullopt;
  return FolderEntry{name, false, size};
}

}  // namespace

FilePatterns::FilePatterns(std::wstring_view patterns) {
  for (size_t star = patterns.find(L'*'); star != std::wstring_view::npos; star = patterns.find(L'*')) {
    patterns.remove_prefix(star + 1);
    endings_.push_back(LowerCase(patterns.substr(0, patterns.find_first_of(L"; "))));
  }
}

bool FilePatterns::Matches(std::wstring_view name) const {
  const std::wstring lower = LowerCase(name);
  return std::ranges::any_of(endings_, [&](const std::wstring& ending) { return lower.ends_with(ending); });
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& folder, const FilePatterns& patterns) {
  std::error_code error;
  std::filesystem::directory_iterator file(folder, error);
  if (error) return std::nullopt;
  std::vector<FolderEntry> entries;
  for (; !error && file != std::filesystem::directory_iterator(); file.increment(error)) {
    if (std::optional<FolderEntry> entry = Describe(*file, patterns)) entries.push_back(std::move(*entry));
  }
  std::ranges::sort(entries, {},
                    [](const FolderEntry& e) { return std::tuple(!e.isFolder, LowerCase(e.name), e.name); });
  return entries;
}

}  // namespace kov::pat::ui
