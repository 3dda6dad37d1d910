#include "config/interactive_dialogs.h"

#include "config/table/reg_control.h"

namespace kov::pat {

bool InteractiveDialogsEnabled() {
  constexpr int kOnByDefault = 1;
  return RegControl().GetValue(kSectionGeneral, L"UseInteractiveDialogs", kOnByDefault) != 0;
}

}  // namespace kov::pat
