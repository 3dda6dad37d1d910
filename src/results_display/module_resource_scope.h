#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kov/kov.h"
#include "platform/ui/event_loop.h"

namespace kov::pat {

class CResultsDialog;

using ResultTypes = std::vector<int64_t>;  // K_RESULT_ codes

// The base of whatever fills a results window. While it lives the thread is connected to the desktop, if there is one:
// a connection that it found is kept, and one that it made goes with it. The resources themselves are compiled in.
class ModuleResourceScope {
 public:
  virtual ~ModuleResourceScope() = default;

  // Loads the list of a dialog that has no window yet with these types of a result, or with all when there are none.
  virtual void Fill(KovId result, CResultsDialog& dialog, const ResultTypes& resultTypes) = 0;

 private:
  std::shared_ptr<ui::EventLoop> connection_ = ui::EventLoop::Open();
};

}  // namespace kov::pat
