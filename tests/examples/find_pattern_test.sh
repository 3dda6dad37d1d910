#!/usr/bin/env bash
# Runs the example as a person would. Argument: the folder that holds the programs.
set -euo pipefail
PATH=$1:$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Every bracket that was placed is reported once, within a quarter of a pixel and of a degree, and nothing else is.
expect_all_brackets() {
  find_pattern "$@" belt.png >found.txt
  awk 'function near(a, b) { return (a - b) ^ 2 < 0.25 ^ 2 }
       FNR <= 2 { next }
       NR == FNR { x[++placed] = $1; y[placed] = $2; angle[placed] = $3; next }
       { ++found
         for (i in x) if (near($2, x[i]) && near($3, y[i]) && (near($4, angle[i]) || near($4, angle[i] + 360))) hit[i] }
       END { for (i in hit) ++hits; exit !(placed > 0 && found == placed && hits == placed) }' placed.txt found.txt ||
    { echo "find_pattern $*"; cat placed.txt found.txt; exit 1; }
}

# expect_failure MESSAGE ARGUMENT...
expect_failure() {
  if find_pattern "${@:2}" 2>message.txt || ! grep -qF "$1" message.txt; then
    echo "find_pattern ${*:2} should have failed with: $1"
    exit 1
  fi
}

make_demo_scene sample.png belt.png >placed.txt
model=(--model sample.png --rect 64,76,128,104 --angle 180)
expect_all_brackets "${model[@]}" --output found.png
expect_all_brackets "${model[@]}" --overscan --save bracket.mod
expect_all_brackets --load bracket.mod
[[ -s found.png && $(find_pattern --help) == Usage:* ]]

expect_failure "does not reside within the buffer's limits" --rect 0,0,5000,5 belt.png
expect_failure "File does not contain valid model." --load sample.png belt.png
expect_failure "A rectangle is X,Y,W,H." --rect 1,2,3 belt.png
