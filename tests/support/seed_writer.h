// The whole of a program that writes a fuzz target's starting inputs into the folder that it is given.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "kov/kov.h"
#include "support/text_file.h"

namespace kov::test {

// Writes each seed, a map from file name to bytes, and has `accepts` judge the written file: a seed that the library
// refuses would start the fuzzer nowhere. Returns the program's exit code.
template <typename Seeds, typename Accepts>
int WriteSeeds(int argc, char** argv, const Seeds& seeds, const Accepts& accepts) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  for (const auto& [name, bytes] : seeds) {
    const std::filesystem::path path = std::filesystem::path(argv[1]) / name;
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
    if (!accepts(path)) {
      std::fprintf(stderr, "The seed %s is refused: %s\n", std::string(name).c_str(), KovErrorMessage());
      return 1;
    }
  }
  return 0;
}

}  // namespace kov::test
