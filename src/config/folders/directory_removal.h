// Deleting a folder with everything below it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kov::pat {

// The folder that a removal would work on, without trailing separators; judged by the text alone. Nothing unless the
// path ends in a name, which rules out null, the empty path, "." and "..", and with them every spelling of the root.
std::optional<std::filesystem::path> RemovableFolderPath(const wchar_t* folder);

// True if the folder is gone. It stops at the first failure, and what was deleted by then stays deleted. A file without
// its owner's write permission is such a failure, also for root.
// No symbolic link is followed: one inside the tree is removed as a link, and one given as the folder is refused.
// Nor is a file system mounted inside the tree entered: its mount point is left, and the removal fails.
bool RemoveDirectoryTree(const wchar_t* folder);

// With kResetAttributes, and no other value, read-only files are deleted too.
constexpr uint8_t kResetAttributes = 1;
bool RemoveDirectoryTreeEx(const wchar_t* folder, uint8_t resetAttributes);

}  // namespace kov::pat
