// Starting inputs for calls_fuzzer. Any bytes spell calls, so random ones of a useful length will do.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

int main(int argc, char** argv) {
  constexpr int kSeeds = 100;
  constexpr int kBytesPerSeed = 300;
  if (argc != 2) return 1;
  std::mt19937 random;
  for (int seed = 0; seed < kSeeds; ++seed) {
    std::ofstream file(std::filesystem::path(argv[1]) / std::to_string(seed), std::ios::binary);
    for (int i = 0; i < kBytesPerSeed; ++i) file.put(static_cast<char>(random()));
  }
}
