#include "results_display/list/result_index_array.h"

#include <algorithm>

namespace kov::pat {

void ResultIndexArray::Add(ResultRow* row) {
  int64_t slot = std::ssize(slots_);
  if (slot == capacity_ && !holes_.empty()) {
    slot = holes_.extract(holes_.begin()).value();
    slots_[slot] = row;
  } else {
    slots_.push_back(row);
    capacity_ = std::max(capacity_, slot + 1);
  }
  slotOfRow_[row] = slot;
}

bool ResultIndexArray::Remove(const ResultRow* row) {
  const auto entry = slotOfRow_.extract(row);
  if (entry.empty()) return false;
  slots_[entry.mapped()] = nullptr;
  holes_.insert(entry.mapped());
  while (!slots_.empty() && slots_.back() == nullptr) {
    slots_.pop_back();
    holes_.erase(std::ssize(slots_));
  }
  if (slots_.empty()) capacity_ = 0;
  return true;
}

void ResultIndexArray::SetCount(int64_t count) {
  slots_.resize(count);
  capacity_ = count == 0 ? 0 : std::max(capacity_, count);
  Recount();
}

void ResultIndexArray::Recount() {
  holes_.clear();
  slotOfRow_.clear();
  for (int64_t slot = 0; slot < std::ssize(slots_); ++slot) {
    if (slots_[slot] == nullptr) {
      holes_.insert(slot);
    } else {
      slotOfRow_[slots_[slot]] = slot;
    }
  }
}

}  // namespace kov::pat
