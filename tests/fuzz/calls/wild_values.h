// Turns a fuzzer's bytes into arguments. Most bytes give a value that makes sense where it is asked for, so that a
// sequence of calls gets far; the others give one from the edges of its type or from codes that mean something else.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace kov::test {

class WildValues {
 public:
  explicit WildValues(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool IsUsedUp() const { return bytes_.empty(); }

  // These are never wild. Once the bytes are used up, each gives its first value.
  uint8_t Byte();
  int64_t Between(int64_t least, int64_t most);
  bool Rarely();
  template <typename T>
  const T& Pick(std::span<const T> values) {
    return values[Byte() % values.size()];
  }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    return Pick(std::span<const T>(values));
  }

  int64_t WildInteger();
  double WildReal();

  int64_t Code(std::initializer_list<int64_t> usual) { return Rarely() ? WildInteger() : Pick(usual); }
  int64_t Integer(int64_t least, int64_t most) { return Rarely() ? WildInteger() : Between(least, most); }
  double Real(std::initializer_list<double> usual) { return Rarely() ? WildReal() : Pick(usual); }
  double Real(double least, double most);

  // A side of something that is allocated: small, or such that no machine could hold it.
  int64_t Extent();

 private:
  uint64_t Word();

  std::span<const uint8_t> bytes_;
};

}  // namespace kov::test
