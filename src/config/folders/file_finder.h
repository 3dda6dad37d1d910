#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/text/wide_string.h"
#include "platform/os/folder_reader.h"

namespace kov::pat {

// Walks the entries of one folder whose names match a pattern, in the order of the file system. "." and ".." are
// entries like any other; names that are not UTF-8 are skipped.
class FileFinder {
 public:
  // Closes the previous search. The last component of the pattern may hold * and ?, and ignores case; "*.*" matches
  // every name. Trailing separators are dropped, so "a/b/" finds b in "a/". If nothing matches, all accessors give 0.
  bool FindFirst(WideView pattern);
  // On failure the full path is empty, and IsNoMoreFilesError tells why.
  bool FindNext();
  void Close() { search_.reset(); }

  // The folder is that of the pattern, with its closing separator, or empty. The full path is folder and name.
  const wchar_t* GetFolder() const { return folder_.c_str(); }
  const wchar_t* GetFileName() const { return findData_.name.c_str(); }
  const wchar_t* GetFullPath() const { return fullPath_.c_str(); }

  uint64_t GetFileSize() const { return findData_.size; }
  // Also for a symbolic link to a folder.
  bool IsDirectory() const { return findData_.isDirectory; }
  // The owner has no write permission.
  bool IsReadOnly() const { return findData_.isReadOnly; }
  bool IsHidden() const { return findData_.name.starts_with(L'.'); }
  // A symbolic link, or a folder on which a file system is mounted.
  bool IsReparsePoint() const { return findData_.isReparsePoint; }
  // Only "." and "..". A name cannot hold a separator, so one such as "a..b" or ".\x" names an entry of this folder
  // and nothing beyond it: it is no dot entry, and a folder removal deletes it like any other.
  bool IsDotEntry() const { return findData_.name == L"." || findData_.name == L".."; }

  // Gives the owner write permission. IsReadOnly goes on telling what the search found.
  bool ClearReadOnly() const;

  // Seconds since 1970-01-01 UTC. Where the file system records no creation, that is the last write.
  int64_t GetCreationTime() const { return findData_.creationTime; }
  int64_t GetLastAccessTime() const { return findData_.lastAccessTime; }
  int64_t GetLastWriteTime() const { return findData_.lastWriteTime; }
  // The same from a count of 100 ns ticks since 1601-01-01 UTC.
  static int64_t FileTimeToUnixTime(uint64_t ticks);

 private:
  struct FindData {
    std::wstring name;
    uint64_t size = 0;
    uint32_t permissions = 0;
    bool isDirectory = false;
    bool isReadOnly = false;
    bool isReparsePoint = false;
    int64_t creationTime = 0;
    int64_t lastAccessTime = 0;
    int64_t lastWriteTime = 0;
  };

  static std::optional<FindData> Describe(int folder, const std::string& name);

  std::optional<FolderReader> search_;
  std::wstring namePattern_;
  std::wstring folder_;
  std::wstring fullPath_;
  FindData findData_;
};

// Whether this thread's last FindNext failed because the search had reached its end.
bool IsNoMoreFilesError();

}  // namespace kov::pat
