#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/os/hive_text.h"

namespace kov::pat {

enum class KeyLifetime { kPersistent, kVolatile };

// One file of the registry, shared with other threads and processes. The object itself is for one thread at a time.
//
// A file is read and parsed once per process, and again only after it has changed: a change shows in its device, inode,
// size or modification time, and a file that was written within the last seconds is compared byte for byte.
class HiveFile {
 public:
  // A volatile file counts only in a private folder, and only if it is no symbolic link.
  HiveFile(std::filesystem::path path, KeyLifetime lifetime) : path_(std::move(path)), lifetime_(lifetime) {}

  // The content as it is now, valid until the next call; null if the file exists but cannot be read.
  // Takes no lock and creates nothing.
  const HiveText* Read();

  // Locks out other writers, reads the file, applies `edit` and, if that returns true, replaces the file in one step.
  // `edit` changes nothing when it returns false.
  bool Update(const std::function<bool(HiveText&)>& edit);

  struct Parse;

 private:
  friend class HiveWriteBatch;

  // What this thread should see of the file; null if it cannot be read.
  std::shared_ptr<const Parse> Current() const;
  const HiveText* ReadUnderLock();
  bool IsTrusted() const;
  void MakeFolder() const;
  std::filesystem::path LockPath() const { return path_.string() + ".lock"; }
  // Under the lock: replaces the file with `text`, unless that is what it holds.
  bool Write(const HiveText& text) const;

  std::filesystem::path path_;
  KeyLifetime lifetime_;
  std::shared_ptr<const Parse> parse_;  // what Read returned last
};

// Has this thread see each file of the registry as it was when the scope first read it, so that a walk through many
// keys reads each file once and sees one state of it. Changes that the thread makes meanwhile show at once.
class HiveReadScope {
 public:
  HiveReadScope();
  ~HiveReadScope();
  HiveReadScope(const HiveReadScope&) = delete;
  HiveReadScope& operator=(const HiveReadScope&) = delete;

 private:
  friend class HiveFile;

  bool isOuter_;
  std::map<std::filesystem::path, std::shared_ptr<const HiveFile::Parse>> seen_;
};

// Gathers what this thread changes in the registry's files while the object lives, and writes each file once: when
// Commit is called or the object ends, or before a change goes to another file. Meanwhile the file stays locked for
// other writers, and this thread reads its own changes; other threads and processes see them only once written. A
// batch on a thread that has one already adds nothing to it. A kill before the end leaves each file as it was.
class HiveWriteBatch {
 public:
  HiveWriteBatch();
  ~HiveWriteBatch();
  HiveWriteBatch(const HiveWriteBatch&) = delete;
  HiveWriteBatch& operator=(const HiveWriteBatch&) = delete;

  // Whether every file that the batch has written so far was written.
  bool Commit();

 private:
  friend class HiveFile;
  struct Pending;

  static HiveWriteBatch* OfThisThread();
  const HiveText* PendingText(const std::filesystem::path& path) const;
  bool Edit(HiveFile& file, const std::function<bool(HiveText&)>& edit);
  bool WritePending();

  bool isOuter_;
  bool written_ = true;
  std::unique_ptr<Pending> pending_;
};

}  // namespace kov::pat
