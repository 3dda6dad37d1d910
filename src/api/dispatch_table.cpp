/*
 * Gathers the operations that the export files list into two parallel arrays, twins and names,
 * with the low byte of the opcode as the index, and hands out pointers to them. The table is built
 * once, at the first inquiry, and stays unchanged, so the pointers remain valid between calls.
 */
#include "api/dispatch_table.h"

#include <array>

#include "api/frame/params.h"
#include "foundation/memory/fatal_exit.h"
#include "kov/kpat.h"

namespace kov::pat {
namespace {

constexpr size_t kSlotCount = 35;
constexpr uint32_t kSlotBits = 0xFF;

struct UnpackDispatchTable {
  std::array<KpatTwin, kSlotCount> twins{};
  std::array<const wchar_t*, kSlotCount> names{};
};

UnpackDispatchTable BuildTable() {
  UnpackDispatchTable table;
  // A slot that no operation claims thus has an empty name, not a null pointer.
  table.names.fill(L"");
  for (const auto operationsOfFile :
       {ModelOperations, AutoModelOperations, ResultOperations, SettingOperations, AngleSettingOperations,
        InquiryOperations, FindOperations, DrawOperations, StreamOperations}) {
    for (const Operation& operation : operationsOfFile()) {
      // KpatDraw's opcode 0x40808C06 gives slot 6. A low byte of 35 or more makes at() throw, and
      // of two operations with the same low byte the later one stays.
      table.twins.at(operation.opcode & kSlotBits) = operation.twin;
      table.names.at(operation.opcode & kSlotBits) = operation.name;
    }
  }
  return table;
}

}  // namespace
}  // namespace kov::pat

using namespace kov::pat;

void KpatUnpackInquire(const KpatTwin** twins, const wchar_t* const** names, int64_t* count) {
  static const UnpackDispatchTable kTable = ExitOnExhaustedMemory(BuildTable);
  if (twins != nullptr) *twins = kTable.twins.data();
  if (names != nullptr) *names = kTable.names.data();
  AlsoStore(count, kSlotCount);
}
