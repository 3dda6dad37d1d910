# Sourced first by every script: stops on errors, moves to the project's root, and offers the shared steps.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/packages.sh

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}

# run_sanitized COMMAND...
# The sanitizers of g++ 12 and clang 14 cannot cope with the address randomisation of newer kernels.
run_sanitized() {
  if setarch -R true 2>/dev/null; then setarch -R "$@"; else "$@"; fi
}

# Prints the project's C and C++ files, committed or not.
source_files() {
  find include src examples bench tests -name '*.h' -o -name '*.c' -o -name '*.cpp' | sort
}

# The folder of photographs that the scene record makes its scenes from (package opencv-doc).
record_photos() {
  dirname "$(dpkg -L opencv-doc | grep -m1 '/examples/data/board.jpg$')"
}
