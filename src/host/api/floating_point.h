// The floating-point modes under which the library computes, whatever the application has set on its thread.
#pragma once

#include <fenv.h>

namespace kov {

// Rounds to nearest with every exception masked, no flush to zero, for its lifetime; afterwards the thread's own
// rounding, masks and flush modes are back. Status flags are left as the work inside left them.
class DefaultFloatingPointModes {
 public:
  DefaultFloatingPointModes() {
    fegetmode(&ownModes_);
    fesetmode(FE_DFL_MODE);
  }
  ~DefaultFloatingPointModes() { fesetmode(&ownModes_); }
  DefaultFloatingPointModes(const DefaultFloatingPointModes&) = delete;
  DefaultFloatingPointModes& operator=(const DefaultFloatingPointModes&) = delete;

 private:
  femode_t ownModes_;
};

}  // namespace kov
