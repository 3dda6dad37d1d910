# The Debian packages that the project needs. Sourced by the scripts; defines install_missing_packages.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libpng-dev libjpeg62-turbo-dev libx11-dev libxft-dev libharfbuzz-dev libfribidi-dev)
# The fonts after DejaVu hold the CJK, Hangul, Devanagari and Thai that the dialogs' tests draw.
TEST_PACKAGES=(libstb-dev zlib1g-dev dosfstools libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool xclip x11-xkb-utils
  fonts-dejavu-core fonts-wqy-microhei fonts-lohit-deva fonts-tlwg-garuda-ttf)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
CHECK_PACKAGES=(clang-format clang-tidy qemu-user)
# The photographs that the scene record makes its scenes from; then what the record needs besides: the program that
# compares the builds, and the counter of instructions.
PHOTO_PACKAGES=(opencv-doc)
RECORD_PACKAGES=("${PHOTO_PACKAGES[@]}" python3 valgrind)
# Only for the benchmark of image files, which compares with another library.
BENCH_PACKAGES=(libopencv-imgcodecs-dev)

install_missing_packages() {
  local package missing=() as_root=()
  if ! command -v dpkg-query >/dev/null; then
    echo "Not a Debian system; make sure that the equivalents of these are installed: $*" >&2
    return
  fi
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing missing packages: ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  # Another script may be installing at the same time: wait up to ten minutes for its lock rather than fail.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  "${as_root[@]}" apt-get "${wait_for_lock[@]}" update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}
