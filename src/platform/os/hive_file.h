#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/os/hive_text.h"

namespace kov::pat {

enum class KeyLifetime { kPersistent, kVolatile };

// One file of the registry, shared with other threads and processes. The object itself is for one thread at a time.
class HiveFile {
 public:
  // A volatile file counts only in a private folder, and only if it is no symbolic link.
  HiveFile(std::filesystem::path path, KeyLifetime lifetime) : path_(std::move(path)), lifetime_(lifetime) {}

  // The content as it is now, valid until the next call; null if the file exists but cannot be read.
  // Takes no lock and creates nothing.
  const HiveText* Read();

  // Locks out other writers, reads the file, applies `edit` and, if that returns true, replaces the file in one step.
  bool Update(const std::function<bool(HiveText&)>& edit);

 private:
  bool IsTrusted() const;
  void MakeFolder() const;

  std::filesystem::path path_;
  KeyLifetime lifetime_;
  std::vector<uint8_t> parsedBytes_;  // spares the parsing while the file stays the same
  HiveText parsed_;
};

}  // namespace kov::pat
