// The sections and keys that the libraries of the family know. A key has a name and no default: its reader supplies
// one.
#pragma once

#include <span>

namespace kov::pat {

// The index of each declared section in a RegControl.
enum ConfigSection : int {
  kSectionDirectX,
  kSectionDebug,
  kSectionGeneral,
  kSectionDisplay,
  kSectionGpu,
  kSectionTransferHostHost,
  kSectionTransferHostVideo,
  kSectionTransferVideoHost,
  kSectionTransferVideoVideo,
  kSection1394,
  kSectionTransferRemoteHostRemoteHost,
  kSectionGrabC,
  kSectionLinux,
  kSectionInteractiveUtility,
  kSectionDistributedKov,
  kSectionMp,
  kSectionDriver,
  kSectionVntSightMonitor,
  kSectionAutoUpdate,
  kSectionKovConfig,
  kSectionKovDig,
  kDeclaredSectionCount,
};

struct DeclaredKey {
  constexpr DeclaredKey(const wchar_t* keyName, bool isMarked = false) : name(keyName), marked(isMarked) {}

  const wchar_t* name;
  bool marked;
};

struct DeclaredSection {
  const wchar_t* name;  // also that of its registry key
  std::span<const DeclaredKey> keys;
};

std::span<const DeclaredSection, kDeclaredSectionCount> ConfigSectionTable();

}  // namespace kov::pat
