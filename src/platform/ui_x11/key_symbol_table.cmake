# Writes the table of the key symbols that stand for a character, from the system's key symbol definitions, whose
# comments give each symbol's Unicode character; in parentheses where the match is not exact, which is still the
# character that a layout with that symbol means.
# Usage: cmake -DDEFINITIONS=<X11/keysymdef.h> -DOUTPUT=<file> -P key_symbol_table.cmake
file(STRINGS "${DEFINITIONS}" lines REGEX "^#define XK_[A-Za-z0-9_]+ +0x[0-9a-fA-F]+ +/\\*[(<]? *U\\+[0-9A-Fa-f]+")
set(pairs "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^#define XK_[A-Za-z0-9_]+ +0x([0-9a-fA-F]+) +/\\*[(<]? *U\\+([0-9A-Fa-f]+)" match "${line}")
  set(symbol "${CMAKE_MATCH_1}")
  set(character "${CMAKE_MATCH_2}")
  string(LENGTH "${symbol}" digits)
  # Symbols of eight digits are Unicode characters plus 0x01000000, which need no table.
  if(digits LESS 7)
    math(EXPR padded "0x${symbol}" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND pairs "${padded}:${character}")
  endif()
endforeach()
# Sorted by the symbol's value, for a binary search; a symbol that several names share comes once.
set(keyed "")
foreach(pair IN LISTS pairs)
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 symbol)
  list(GET parts 1 character)
  math(EXPR value "${symbol}")
  math(EXPR key "100000000 + ${value}")  # same width for every key, so that text order is numeric order
  list(APPEND keyed "${key}:${symbol}:${character}")
endforeach()
list(SORT keyed)
set(body "")
set(last "")
foreach(entry IN LISTS keyed)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 1 symbol)
  list(GET parts 2 character)
  if(NOT symbol STREQUAL last)
    string(APPEND body "    {${symbol}, 0x${character}},\n")
    set(last "${symbol}")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by key_symbol_table.cmake from the system's key symbol definitions. Do not edit.
#pragma once

#include <utility>

namespace kov::pat::ui::x11 {

// Key symbols below the Unicode ones and the characters that they stand for, by symbol.
inline constexpr std::pair<unsigned long, char32_t> kSymbolCharacters[] = {
${body}};

}  // namespace kov::pat::ui::x11
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
