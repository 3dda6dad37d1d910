// The account of a selection that K_PICK_TRACE asks for: one line for each window that got a trial.
#pragma once

#include <string>

#include "engine/auto_model/window_trial.h"
#include "host/host_api.h"

namespace kov::pat {

// Positions are given in the reduced image, and written at full size. A trace that is off does nothing.
class SelectionTrace {
 public:
  explicit SelectionTrace(bool isOn) : isOn_(isOn) {}

  // Adds the heading.
  void Begin(double reduction);
  void AddLostToSmoothing(PixelPoint centre);
  void Add(const Uniqueness& uniqueness);

  // Replaces "automode.dbg" in the working folder. A file that cannot be written is no error.
  void Save() const;

 private:
  template <typename... Values>
  void Print(const char* format, Values... values);
  int64_t AtFullSize(double coordinate) const { return Truncate(coordinate * reduction_); }

  bool isOn_;
  double reduction_ = 1;
  std::string text_;
};

}  // namespace kov::pat
