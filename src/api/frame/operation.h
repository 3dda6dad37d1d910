#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace kov::pat {

// How the host knows an export.
struct Operation {
  const wchar_t* name = L"";
  uint32_t opcode = 0;  // its low byte is the slot in the dispatch table
  UnpackFunction twin = nullptr;
};

}  // namespace kov::pat
