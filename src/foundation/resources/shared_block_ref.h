#pragma once

#include <memory>
#include <utility>

namespace kov::pat {

// One of several references to an object, which is destroyed when the last of them is released.
template <typename T>
class SharedBlockRef {
 public:
  explicit SharedBlockRef(std::unique_ptr<T> owned = nullptr) : owned_(std::move(owned)) {}

  T* Get() const { return owned_.get(); }
  void Release() { owned_.reset(); }

 private:
  std::shared_ptr<T> owned_;
};

}  // namespace kov::pat
