#include "config/folders/file_finder.h"

#include <sys/stat.h>

#include "config/folders/native_path.h"

namespace kov::pat {
namespace {

thread_local bool lastSearchReachedEnd = false;

// After a mismatch only the latest star needs to take one more character: earlier ones have no better choice.
bool MatchesWildcards(std::wstring_view name, std::wstring_view pattern) {
  size_t inName = 0;
  size_t inPattern = 0;
  size_t afterStar = std::wstring_view::npos;
  size_t starEnd = 0;
  while (inName < name.size()) {
    const wchar_t wanted = inPattern < pattern.size() ? pattern[inPattern] : L'\0';
    if (wanted == L'*') {
      afterStar = ++inPattern;
      starEnd = inName;
    } else if (wanted == L'?' || ToLowerAscii(wanted) == ToLowerAscii(name[inName])) {
      ++inPattern;
      ++inName;
    } else if (afterStar != std::wstring_view::npos) {
      inPattern = afterStar;
      inName = ++starEnd;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of(L'*', inPattern) == std::wstring_view::npos;
}

bool IsFolderBehindLink(int folder, const std::string& name) {
  struct stat target {};
  return fstatat(folder, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

bool FileFinder::FindFirst(WideView pattern) {
  const std::wstring path = DecodeUtf8(WithoutTrailingSeparators(NativePath(pattern))).value_or(L"");
  *this = FileFinder();
  const size_t nameStart = path.rfind(L'/') + 1;
  folder_ = path.substr(0, nameStart);
  namePattern_ = path.substr(nameStart);
  if (namePattern_ == L"*.*") namePattern_.resize(1);

  search_.emplace(AT_FDCWD, folder_.empty() ? "." : NativePath(folder_).c_str(), 0);
  if (FindNext()) return true;
  Close();
  lastSearchReachedEnd = false;
  return false;
}

bool FileFinder::FindNext() {
  fullPath_.clear();
  lastSearchReachedEnd = false;
  if (!search_ || !search_->IsOpen()) return false;
  while (const std::optional<std::string> entry = search_->Next()) {
    const std::optional<std::wstring> name = DecodeUtf8(*entry);
    if (!name || !MatchesWildcards(*name, namePattern_)) continue;
    std::optional<FindData> found = Describe(search_->Descriptor(), *entry);
    if (!found && errno == ENOENT) continue;  // deleted meanwhile
    if (!found) return false;
    findData_ = std::move(*found);
    findData_.name = *name;
    fullPath_ = folder_ + *name;
    return true;
  }
  lastSearchReachedEnd = search_->ReachedEnd();
  return false;
}

bool FileFinder::ClearReadOnly() const {
  return !IsReadOnly() ||
         fchmodat(AT_FDCWD, NativePath(fullPath_).c_str(), findData_.permissions | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
}

int64_t FileFinder::FileTimeToUnixTime(uint64_t ticks) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  return static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
}

std::optional<FileFinder::FindData> FileFinder::Describe(int folder, const std::string& name) {
  struct statx info {};
  if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    return std::nullopt;
  return FindData{
      .size = S_ISREG(info.stx_mode) ? info.stx_size : 0,
      .permissions = static_cast<uint32_t>(info.stx_mode & ALLPERMS),
      .isDirectory = S_ISDIR(info.stx_mode) || (S_ISLNK(info.stx_mode) && IsFolderBehindLink(folder, name)),
      .isReadOnly = (info.stx_mode & S_IWUSR) == 0,
      .isReparsePoint = S_ISLNK(info.stx_mode) || (S_ISDIR(info.stx_mode) && IsMountRoot(folder, info)),
      .creationTime = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec,
      .lastAccessTime = info.stx_atime.tv_sec,
      .lastWriteTime = info.stx_mtime.tv_sec,
  };
}

bool IsNoMoreFilesError() { return lastSearchReachedEnd; }

}  // namespace kov::pat
