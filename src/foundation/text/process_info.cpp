#include "foundation/text/process_info.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "host/host_api.h"

namespace kov::pat {
namespace {

std::string ReadProcFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

WideString Widened(std::string_view text) { return WideString(DecodeUtf8(text).value_or(L"")); }

// The number that follows `skipped` other words, or 0.
int64_t NumberAfterWords(const std::string& text, int skipped) {
  std::istringstream words(text);
  words.imbue(std::locale::classic());
  for (std::string word; skipped > 0; --skipped) words >> word;
  int64_t number = 0;
  words >> number;
  return number;
}

WideString Arguments() {
  std::string commandLine = ReadProcFile("/proc/self/cmdline");
  commandLine.erase(0, commandLine.find('\0'));
  std::ranges::replace(commandLine, '\0', ' ');
  WideString arguments = Widened(commandLine);
  arguments.Trim();
  return arguments;
}

int64_t StartTime() {
  // The program's name may hold anything, so fields are counted from the bracket that closes it.
  constexpr int kFieldsFromBracketToStartTicks = 20;
  const std::string process = ReadProcFile("/proc/self/stat");
  const std::string system = ReadProcFile("/proc/stat");
  const size_t bracket = process.rfind(')');
  const size_t bootLine = system.find("\nbtime ");
  if (bracket == std::string::npos || bootLine == std::string::npos) return 0;
  const int64_t ticksSinceBoot = NumberAfterWords(process.substr(bracket), kFieldsFromBracketToStartTicks);
  return NumberAfterWords(system.substr(bootLine), 1) + ticksSinceBoot / sysconf(_SC_CLK_TCK);
}

}  // namespace

ProcessInfo QueryProcessInfo() {
  std::error_code unknown;
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe", unknown);
  const size_t nameStart = executable.rfind('/') + 1;
  return {.processId = getpid(),
          .directory = Widened(executable.substr(0, nameStart)),
          .fileName = Widened(executable.substr(nameStart)),
          .arguments = Arguments(),
          .startTime = StartTime()};
}

}  // namespace kov::pat
