#pragma once

#include <cstdint>

#include "foundation/text/wide_string.h"

namespace kov::pat {

// What the system does not tell, or tells in other than UTF-8, stays empty or 0.
struct ProcessInfo {
  int64_t processId = 0;
  WideString directory;   // of the executable, with its final '/'
  WideString fileName;    // of the executable
  WideString arguments;   // without the program's name, separated by spaces
  int64_t startTime = 0;  // seconds since 1970-01-01 UTC
};

ProcessInfo QueryProcessInfo();

}  // namespace kov::pat
