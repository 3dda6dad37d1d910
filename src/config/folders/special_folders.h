// The working folders of the library family. Every `out` is written only on success.
#pragma once

#include <cstdint>

#include "foundation/text/wide_string.h"

namespace kov::pat {

// The first source that yields something wins. These three names compare without case:
//   "TEMP"         the debug setting "TempFolder" if that folder exists, the variable TEMP
//   "TRACEFOLDER"  the debug setting "TraceFolder" if that folder exists, the variable TRACEFOLDER, then as "TEMP"
//   "KOV_PATH"     the variable KOV_PATH64, the variable KOV_PATH
// Any other name is an environment variable. A variable's text is taken as it is, if it is UTF-8.
bool FindSpecialFolder(WideString& out, WideView name);

// Reads a string or a qword below "Settings\Debug", the user's before the machine's. `valuePath` is the value's name,
// which may be led by a sub-key and a backslash.
bool ReadFolderFromRegistry(WideView valuePath, WideString& out);
bool ReadFolderFromRegistry(WideView valuePath, uint64_t& out);

// Both follow symbolic links. A file is whatever exists and is no folder.
bool DirectoryExists(WideView path);
bool FileExists(WideView path);

}  // namespace kov::pat
