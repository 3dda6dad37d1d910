// What the file dialog shows of a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::pat::ui {

struct FolderEntry {
  std::wstring name;
  bool isFolder = false;
  uintmax_t size = 0;  // of a file, in bytes
};

// Patterns such as "*.mod;*.kmo". Each is a star and an ending, and matches without regard to the case of A to Z.
class FilePatterns {
 public:
  explicit FilePatterns(std::wstring_view patterns);

  bool Matches(std::wstring_view name) const;
  // The ending of the first pattern, such as ".mod".
  std::wstring FirstEnding() const { return endings_.empty() ? std::wstring() : endings_.front(); }

 private:
  std::vector<std::wstring> endings_;
};

// The folders and then the matching files, each sorted by name. Names that begin with a dot or are not UTF-8 are left
// out. Nothing when the folder cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& folder, const FilePatterns& patterns);

}  // namespace kov::pat::ui
