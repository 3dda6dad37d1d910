/*
 * Picks the host call that records a caller's array, by the data type bits of the caller's type
 * word, so that the record carries the element type that was asked for.
 */
#include "api/frame/params.h"

namespace kov::pat {
namespace {

enum ExtendedType : int64_t {
  kArrayType1 = 0x1000000000,
  kArrayType2 = 0x2000000000,
  kArrayType4 = 0x4000000000,
  kArrayType9 = 0x9000000000,
};

auto AddFunctionFor(int64_t dataType, bool allowsExtended) {
  if (dataType == K_AS_INT32) return HostCallAddInt32Array;
  if (dataType == K_AS_INT64) return HostCallAddInt64Array;
  // Without allowsExtended the switch sees K_AS_DOUBLE, so a type such as kArrayType4 ends in the
  // default.
  switch (allowsExtended ? dataType : K_AS_DOUBLE) {
    case kArrayType1:
      return HostCallAddArrayType1;
    case kArrayType2:
      return HostCallAddArrayType2;
    case kArrayType4:
      return HostCallAddArrayType4;
    case kArrayType9:
      return HostCallAddArrayType9;
    default:
      return HostCallAddDoubleArray;
  }
}

}  // namespace

void AddUserArrayParameter(CallRecord* record, int index, void* array, int64_t count, int64_t typeWord,
                           UserArrayTypes types) {
  const int64_t dataType = typeWord & kDataTypeBits;
  // An id type where ids are not allowed goes to the other branch and is recorded as double.
  if (dataType == K_AS_ID && types.allowsIds) {
    HostCallAddIdPointer(record, index, static_cast<KovId*>(array), count, {ObjectType::kNone, Direction::kIdOut});
  } else {
    AddFunctionFor(dataType, types.allowsExtended)(record, index, array, count, Direction::kOut);
  }
}

}  // namespace kov::pat
