#include "config/stamps/build_stamp.h"

#include <algorithm>

#include "foundation/text/wide_string.h"

namespace kov::pat {
namespace {

constexpr BuildStamp kVersionMask = 0xFFF;
constexpr BuildStamp kVersion = 1010;

struct Flag {
  int bit;
  const wchar_t* name;
  bool isSetHere;
};

// Other modules compare the word, so it is the same on every platform.
constexpr Flag kFlags[] = {
    {12, L"DEBUG", false},  {13, L"RELEASE", true}, {14, L"UNICODE_KOV", true}, {15, L"UNICODE_API", true},
    {16, L"WIN_CE", false}, {17, L"LINUX", false},  {18, L"WINDOWS", true},     {20, L"64_BIT", true},
    {21, L"VNTDMA", false}, {22, L"MEM_MGR", true}, {23, L"KOV_LITE", true},    {24, L"KOV_DLL", false},
};

}  // namespace

BuildStamp GetBuildStamp() {
  BuildStamp stamp = kVersion;
  for (const Flag& flag : kFlags) stamp |= BuildStamp{flag.isSetHere} << flag.bit;
  return stamp;
}

int64_t FormatBuildStamp(BuildStamp stamp, wchar_t* const* destination, int64_t size) {
  WideString text = WideString::Format(L"COMPVER=%u ", stamp & kVersionMask);
  for (const Flag& flag : kFlags) text += WideString::Format(L"%ls=%u ", flag.name, stamp >> flag.bit & 1U);
  if (destination != nullptr && *destination != nullptr && text.Count() <= size) {
    std::copy_n(text.Data(), text.Count(), *destination);
  }
  return text.Count();
}

}  // namespace kov::pat
