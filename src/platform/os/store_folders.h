// Where the registry's files and the named mutexes lie. The environment is read at every call, and ignored in a
// set-user-id program. KOV_REGISTRY_DIR moves everything into one folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace kov::pat {

enum class StoreScope { kMachine, kUser };

// The file of that name under "kov" in the XDG configuration folders; empty for a user without a home. Of several
// machine folders the first that has the file counts, and otherwise the last, which is the most general.
std::filesystem::path ConfigurationFile(StoreScope scope, std::string_view name);

// A folder whose content is gone after a reboot. It may not exist yet, and may lie where other users can create names,
// so it must pass one of the two tests below before it is used.
std::filesystem::path RuntimeFolder(StoreScope scope);

// Whether this is a real folder, no symbolic link, that belongs to the caller and is closed to everybody else.
bool IsPrivateFolder(const std::filesystem::path& folder);

// The same, after creating the folder if it was missing.
bool MakePrivateFolder(const std::filesystem::path& folder);

}  // namespace kov::pat
