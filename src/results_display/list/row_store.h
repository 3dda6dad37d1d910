#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "results_display/list/result_row.h"

namespace kov::pat {

// The top-level rows of a results list, oldest first, each with its tree. Rows never move. Removing one takes two
// steps, so that what points at it stays valid until the list is ready to rebuild its display.
class RowStore {
 public:
  struct TopRow {
    ResultRow row;
    int64_t queuePlace = 0;  // from 1; 0 while it is not queued for removal
  };
  using TopRows = std::list<TopRow>;

  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // Queued rows included.
  TopRows& Rows() { return rows_; }
  const TopRows& Rows() const { return rows_; }

  void AppendTopRow(ResultRow row);
  // There must be a top-level row.
  void AttachUnderLast(ResultRow child, bool open);
  // The first row with this key at any depth, or null.
  ResultRow* Find(RowKey key) const;

  // Queues the top-level row that holds the key, or moves it to the end of the queue.
  void QueueTreeOf(RowKey key);
  // Queues the rows in order of age.
  void QueueAll();
  bool IsQueued(RowKey key) const;
  int64_t UnqueuedCount() const { return std::ssize(rows_) - std::ssize(queue_); }
  // There must be an unqueued row.
  ResultRow& QueueOldest();
  // Takes the queued rows out, in the order of the queue.
  TopRows TakeQueued();

 private:
  using Position = TopRows::iterator;
  struct Place {
    ResultRow* row;
    Position top;
  };

  const Place* FindPlace(RowKey key) const;
  void Queue(Position top);
  void AddToIndex(ResultRow& subtree);
  void RemoveFromIndex(ResultRow& subtree);

  TopRows rows_;
  std::multimap<RowKey, Place> index_;  // equal keys stay in order of age
  std::vector<Position> queue_;
  int64_t lastQueuePlace_ = 0;
  std::optional<Position> queuedUpTo_;  // this row and all before it are known to be queued
};

}  // namespace kov::pat
