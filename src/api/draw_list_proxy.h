#pragma once

#include <cstdint>

#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"

namespace kov::pat {

inline bool IsGraphicListDestination(KovId destination) {
  return TypeOfObject(destination) == ObjectType::kGraphicList;
}

// Stands in for a caller's graphic list while an operation draws, so that one which fails leaves the list untouched.
// An image, or a list that takes drawing directly, needs no stand-in.
class DrawListProxy {
 public:
  DrawListProxy(KovId destination, uint32_t opcode) : destination_(destination) {
    isActive_ =
        IsGraphicListDestination(destination) && HostGraListInquire(destination, ListItem::kTakesDirectDrawing) == 0;
    if (!isActive_) return;
    standIn_.Reset(HostGraListAlloc());
    if (standIn_) HostGraListControl(standIn_.Id(), ListItem::kBeginDrawing, opcode);
  }

  ~DrawListProxy() {
    if (!standIn_) return;
    HostGraListControl(standIn_.Id(), ListItem::kEndDrawing, K_DEFAULT);
    if (isCommitted_) HostGraListCopy(standIn_.Id(), destination_);
  }

  DrawListProxy(const DrawListProxy&) = delete;
  DrawListProxy& operator=(const DrawListProxy&) = delete;

  // Where to draw. K_NULL if the host could not make the stand-in, which it has reported.
  KovId Target() const { return isActive_ ? standIn_.Id() : destination_; }

  // What was drawn goes to the caller's list when the proxy ends.
  void Commit() { isCommitted_ = true; }

 private:
  KovId destination_;
  GraphicListHolder standIn_;
  bool isActive_ = false;
  bool isCommitted_ = false;
};

}  // namespace kov::pat
