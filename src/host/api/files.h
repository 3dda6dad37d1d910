// Replacing whole files: the one way in which the host saves images and a module saves its models and its store.
#pragma once

#include <cstdint>

#include "host/api/basics.h"

namespace kov {

enum class ReplaceStatus : int64_t {
  kOk,
  kCannotOpen,      // no byte of the target was written
  kTransferFailed,  // writing failed; a file that existed is still whole unless the system failed it while written
  kBusy,            // no byte was written: another program held the file for longer than a save in place waits
};

// How an existing file that the caller cannot replace by an exact copy of it is written. Such a file has other links,
// or an owner or group that the caller cannot give, or attributes that it cannot copy, or lies in a folder that the
// caller may not write, or in a sticky one that the caller does not own.
enum class ReplaceMode : int64_t {
  // Into the file itself, which so keeps its owner, group, permissions, links and extended attributes. The space for
  // the new bytes is reserved first, so that a full disk leaves the old content whole, but a crash while it is
  // written does not. Writers in place of one file take turns by an exclusive flock() on it, where the file system
  // has locks, so that a reader that holds a shared one never sees it half written; a writer waits for its turn at
  // most kLongestTurnWait, and then fails as kBusy. Only the file that the name gave when the writer looked at it is
  // written into; where another writer's rename has taken the name since, the writer looks again.
  kKeepFile,
  // Only ever by renaming, for files that others read without a lock: the new file is the caller's, of the old
  // file's group and permissions as far as the caller may give them, and other links keep the old content. A folder
  // that the caller may not write, or a sticky one, refuses it.
  kWholeOnly,
};

// Makes the `size` bytes at `bytes` the content of the UTF-8 `path`, which is created if need be.
//
// A new file, or an existing one that the caller can replace by an exact copy of it (one link, and the same owner,
// group, permissions and extended attributes, ACLs among them), is written to a temporary file in the same folder,
// synced and renamed over the target, so that a failure or a crash at any moment leaves the old file whole. Any other
// existing file is written as `replacement` says.
//
// A temporary file is gone when its writer is: it has no name where the file system allows, and is locked by its
// writer while it has one. A writer that is killed leaves, at most, one that the next writer of the target removes.
// Its name is made from the target's and stays within the 255 bytes of a name, however long the target's.
// Where the file system has no locks, a killed writer's file cannot be told from a live one's, and stays.
// Writing clears set-id bits and a file capability; both are put back where the caller may set them.
// A writer that finds the name taken from the file it opened by another writer's rename still renames its own file
// over it. Symbolic links are followed and stay. An existing file whose permissions forbid the caller writing is
// refused; one that the caller may write but not read is written. A target that is no regular file, such as a device
// or a pipe that has a reader, is written in place. A regular file or a pipe that the system would refuse to create,
// as one that another user put in a sticky folder, is refused.
KOV_API ReplaceStatus HostReplaceFile(const char* path, const uint8_t* bytes, int64_t size, ReplaceMode replacement);

}  // namespace kov
