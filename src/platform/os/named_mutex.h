#pragma once

#include <memory>
#include <string_view>

namespace kov::pat {

class FileLock;

// One hold on a mutex that all processes of a user share by name. A thread may hold the same mutex through several
// objects; it is free again when the last of them has let go, or when the thread or its process ends.
class NamedMutex {
 public:
  NamedMutex() = default;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits without limit. False if this object holds a mutex already, if the name is no plain file name, or if there
  // is no private runtime folder.
  bool Lock(std::string_view name);

  // False if this object holds nothing.
  bool Unlock();

 private:
  std::shared_ptr<FileLock> lock_;
};

}  // namespace kov::pat
