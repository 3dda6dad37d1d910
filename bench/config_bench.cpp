// What the configuration costs a caller: the dialog switch, read on every call that may open a dialog, and a save of
// every declared key. The store holds a value for each of them, as a machine that has been set up in full does. Then
// what one key of many values costs: listing their names, and setting one of them; both should grow with the count.
#include <benchmark/benchmark.h>

#include <string>

#include "config/interactive_dialogs.h"
#include "config/table/reg_control.h"
#include "host/api/utf8.h"
#include "platform/os/registry_handle.h"
#include "support/scratch_registry.h"

namespace kov::pat {
namespace {

using namespace std::chrono_literals;

// Every declared key with a value, below the key that the table reads. `padding` more keys elsewhere make it larger.
std::string FullStore(int padding) {
  RegControl declared;
  std::string text;
  for (int section = 0; section < declared.SectionCount(); ++section) {
    const SectionRecord& record = *declared.SectionAt(section);
    text += test::ScratchRegistry::RuntimeHeading("Controls\\" + EncodeUtf8(record.name.View()));
    for (const KeyRecord* key : record.keys) text += EncodeUtf8(key->Name().View()) + " = dword:1\n";
  }
  for (int key = 0; key < padding; ++key) {
    text += "[Elsewhere\\Key" + std::to_string(key) + "]\nSomeValue = string:\"" + std::string(40, 'x') + "\"\n";
  }
  return text;
}

void DialogSwitch(benchmark::State& state) {
  const test::ScratchRegistry registry;
  const std::string store = FullStore(static_cast<int>(state.range()));
  test::WriteTextFile(registry.MachineFile(), store);
  // A store that was written a moment ago is compared byte for byte at every read, so make this one older.
  std::filesystem::last_write_time(registry.MachineFile(), std::filesystem::file_time_type::clock::now() - 1h);
  InteractiveDialogsEnabled();  // once read
  for (auto _ : state) benchmark::DoNotOptimize(InteractiveDialogsEnabled());
  state.counters["store_bytes"] = static_cast<double>(store.size());
}
BENCHMARK(DialogSwitch)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

void SaveEveryKey(benchmark::State& state) {
  const test::ScratchRegistry registry;
  test::WriteTextFile(registry.MachineFile(), FullStore(0));
  RegistryKey::EnableWriteAnyRoot();
  RegControl table;
  uint32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (int section = 0; section < table.SectionCount(); ++section) {
      for (KeyRecord* key : table.SectionAt(section)->keys) table.SetValue(section, key->Name(), value, true);
    }
    if (!table.SaveModified()) state.SkipWithError("the save failed");
  }
  RegistryKey::DisableWriteAnyRoot();
}
BENCHMARK(SaveEveryKey)->Unit(benchmark::kMillisecond);

// A user store whose one key holds `count` values, older than the moment at which a read compares it byte for byte.
std::optional<RegistryHandle> KeyOfManyValues(const test::ScratchRegistry& registry, int64_t count) {
  std::string text = "[Many]\n";
  for (int64_t value = 0; value < count; ++value) text += "Value" + std::to_string(value) + " = dword:1\n";
  test::WriteTextFile(registry.UserFile(), text);
  std::filesystem::last_write_time(registry.UserFile(), std::filesystem::file_time_type::clock::now() - 1h);
  return RegistryHandle::Open(Hive::kCurrentUser, L"Many", kKeyAllAccess);
}

void ValueNamesOfOneKey(benchmark::State& state) {
  const test::ScratchRegistry registry;
  const std::optional<RegistryHandle> key = KeyOfManyValues(registry, state.range());
  if (!key || key->ValueNames()->size() != static_cast<size_t>(state.range())) state.SkipWithError("no such key");
  for (auto _ : state) benchmark::DoNotOptimize(key->ValueNames());
}
BENCHMARK(ValueNamesOfOneKey)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Each set rewrites the store, so its cost should grow with the number of values, and no faster.
void SetOneValueOfMany(benchmark::State& state) {
  const test::ScratchRegistry registry;
  const std::optional<RegistryHandle> key = KeyOfManyValues(registry, state.range());
  uint32_t number = 0;
  for (auto _ : state) {
    const StoredValue value{StoredType::kDword, EncodeNumber(++number, 4)};
    if (!key || !key->SetValue(L"Value" + std::to_wstring(number % state.range()), value)) {
      state.SkipWithError("the set failed");
    }
  }
}
BENCHMARK(SetOneValueOfMany)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::pat

BENCHMARK_MAIN();
