// The places in the registry where the library family keeps its keys, and the names that lead there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/registry_handle.h"

namespace kov::pat {

enum class RegistryRootId {
  kNone = 0,
  kLocalMachineRuntime = 1,
  kCurrentUserRuntime = 2,
  kLocalMachineDevelopment = 3,
  kCurrentUserDevelopment = 4,
  kLocalMachineImagingBoard = 5,
  kCurrentUserImagingBoard = 6,  // has no symbolic name
  kCommonToolsFolder = 7,
  kLocalMachineRoot = 8,
};

// Volatile areas of one kind share a mutex.
enum class VolatileKind {
  kNone = 0,
  kLocalMachineRuntime = 1,
  kCurrentUserRuntime = 2,
  kLocalMachineDevelopment = 3,
  kCurrentUserDevelopment = 4,
  kImagingBoard = 5,
  kLocalMachineRoot = 7,
};

struct RegistryLocation {
  Hive hive;
  std::wstring path;
};

// The base path ends with a backslash. Nothing for an id that names no root.
std::optional<RegistryLocation> BaseOfRoot(RegistryRootId root, bool rtxMode);
VolatileKind VolatileKindOf(RegistryRootId root);
// Empty for a kind that has no mutex.
std::string_view VolatileMutexName(VolatileKind kind);

// Names compare without case. RootNamed gives kNone for any but a symbolic name.
RegistryRootId RootNamed(std::wstring_view name);
std::optional<Hive> HiveNamed(std::wstring_view name);
std::wstring_view NameOfHive(Hive hive);

// A full path, split at its first backslash.
struct FullPathParts {
  std::wstring_view rootName;
  std::wstring_view subPath;
};
FullPathParts SplitFullPath(std::wstring_view fullPath);

// Where a full path leads, whether or not the key exists. Nothing for an unknown root name.
std::optional<RegistryLocation> ResolveFullPath(std::wstring_view fullPath, bool rtxMode);

}  // namespace kov::pat
