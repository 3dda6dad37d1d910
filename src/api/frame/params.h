// The kinds of parameter that an export can have.
//
// A kind names the argument's type (Value), adds it to a call record (Add) and reads it back (Get). One whose entry
// in the record depends on other arguments has AddGiven instead of Add, which receives all arguments of the call.
// The kinds of id also have IsLive, which reports one that is dead or of another type.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "kov/kpat.h"

namespace kov::pat {

template <typename... Kinds>
struct ParamList {};

// ---- Ids ----

template <ObjectType Type, Direction Way>
struct IdParam {
  using Value = KovId;
  static constexpr ParamDescriptor kIdDescriptor{Type, Way};
  static bool IsLive(KovId id) { return HostCheckId(id, kIdDescriptor); }
  static void Add(CallRecord* record, int index, KovId id) { HostCallAddId(record, index, id, kIdDescriptor); }
  static constexpr auto Get = HostCallGetId;
};

using SystemIn = IdParam<ObjectType::kSystem, Direction::kIn>;
using ImageIn = IdParam<ObjectType::kImage, Direction::kImageIn>;
using SearchedImage = IdParam<ObjectType::kImage, Direction::kSearchedImage>;
using ModelIn = IdParam<ObjectType::kModel, Direction::kIn>;
using ModelInOut = IdParam<ObjectType::kModel, Direction::kInOut>;
using ResultIn = IdParam<ObjectType::kResult, Direction::kIn>;
using ResultOut = IdParam<ObjectType::kResult, Direction::kOut>;
using ModelOrResultIn = IdParam<ObjectType::kModelOrResult, Direction::kIn>;

// ---- Numbers ----

// A code. The record keeps all 64 bits, because some codes carry a data type above bit 32.
struct Int32 {
  using Value = int64_t;
  static constexpr auto Add = HostCallAddInt32;
  static constexpr auto Get = HostCallGetInt32;
};

struct Int64 {
  using Value = int64_t;
  static constexpr auto Add = HostCallAddInt64;
  static constexpr auto Get = HostCallGetInt64;
};

struct Double {
  using Value = double;
  static constexpr auto Add = HostCallAddDouble;
  static constexpr auto Get = HostCallGetDouble;
};

// ---- Pointers, which may all be null ----

// The base of every kind that is a pointer.
template <typename T>
struct PointerParam {
  using Value = T*;
  static constexpr auto Get = HostCallGetPointerTo<T>;
};

template <ObjectType Type, Direction Way>
struct IdPointer : PointerParam<KovId> {
  static void Add(CallRecord* record, int index, KovId* id) { HostCallAddIdPointer(record, index, id, 1, {Type, Way}); }
};

template <Direction Way>
struct Int64Pointer : PointerParam<int64_t> {
  static void Add(CallRecord* record, int index, int64_t* number) {
    HostCallAddInt64Pointer(record, index, number, 1, Way);
  }
};

using NewModelOut = IdPointer<ObjectType::kModel, Direction::kIdOut>;
using NewResultOut = IdPointer<ObjectType::kResult, Direction::kIdOut>;
using NumberOut = Int64Pointer<Direction::kOut>;

// The kinds of return slot.
using ReturnedModel = IdPointer<ObjectType::kModel, Direction::kReturnedId>;
using ReturnedResult = IdPointer<ObjectType::kResult, Direction::kReturnedId>;
using ReturnedNumber = Int64Pointer<Direction::kReturnedNumber>;

// Writes through an optional pointer of the caller's, and passes the value on.
inline int64_t AlsoStore(int64_t* destination, int64_t value) {
  if (destination != nullptr) *destination = value;
  return value;
}

// ---- Arrays whose element type the caller chooses ----

// The bits of a result type or a question that hold a K_AS_ value.
inline constexpr int64_t kDataTypeBits = 0xF000000000;

struct UserArrayTypes {
  bool allowsIds = false;
  bool allowsExtended = false;  // the four further element types that the host knows
};

// An element type that is not allowed, or not known, is recorded as double.
void AddUserArrayParameter(CallRecord* record, int index, void* array, int64_t count, int64_t typeWord,
                           UserArrayTypes types = {});

}  // namespace kov::pat
