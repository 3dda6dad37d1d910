#include "results_display/list/row_store.h"

#include <algorithm>
#include <utility>

namespace kov::pat {

void RowStore::AppendTopRow(ResultRow row) {
  rows_.push_back({std::move(row)});
  AddToIndex(rows_.back().row);
}

void RowStore::AttachUnderLast(ResultRow child, bool open) {
  AddToIndex(rows_.back().row.AttachChild(std::move(child), open));
}

ResultRow* RowStore::Find(RowKey key) const {
  const Place* place = FindPlace(key);
  return place != nullptr ? place->row : nullptr;
}

const RowStore::Place* RowStore::FindPlace(RowKey key) const {
  const auto entry = index_.lower_bound(key);
  return entry != index_.end() && entry->first == key ? &entry->second : nullptr;
}

void RowStore::QueueTreeOf(RowKey key) {
  if (const Place* place = FindPlace(key)) Queue(place->top);
}

void RowStore::QueueAll() {
  for (auto top = rows_.begin(); top != rows_.end(); ++top) Queue(top);
}

bool RowStore::IsQueued(RowKey key) const {
  const Place* place = FindPlace(key);
  return place != nullptr && place->top->queuePlace != 0;
}

ResultRow& RowStore::QueueOldest() {
  auto top = queuedUpTo_.value_or(rows_.begin());
  while (top->queuePlace != 0) ++top;
  Queue(top);
  queuedUpTo_ = top;
  return top->row;
}

void RowStore::Queue(Position top) {
  if (top->queuePlace == 0) queue_.push_back(top);
  top->queuePlace = ++lastQueuePlace_;
}

RowStore::TopRows RowStore::TakeQueued() {
  std::ranges::sort(queue_, {}, &TopRow::queuePlace);
  TopRows taken;
  for (const Position top : queue_) {
    RemoveFromIndex(top->row);
    taken.splice(taken.end(), rows_, top);
  }
  queue_.clear();
  queuedUpTo_.reset();
  return taken;
}

void RowStore::AddToIndex(ResultRow& subtree) {
  subtree.ForEachInSubtree([this](ResultRow& row) { index_.emplace(row.key, Place{&row, std::prev(rows_.end())}); });
}

void RowStore::RemoveFromIndex(ResultRow& subtree) {
  subtree.ForEachInSubtree([this](const ResultRow& row) {
    auto entry = index_.lower_bound(row.key);
    while (entry->second.row != &row) ++entry;
    index_.erase(entry);
  });
}

}  // namespace kov::pat
