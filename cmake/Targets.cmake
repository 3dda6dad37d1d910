# The kinds of target that the project is made of.

# kovpat_add_library(<name> SOURCES <file>... [DEPENDS <target>...])
# One source folder: a static library whose headers are included by their path below src/.
function(kovpat_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

# kovpat_compile_for_avx2(<file>...), kovpat_compile_for_sse41(<file>...)
# Only single kernel files get an instruction set. They must keep to raw pointers and internal linkage, or the
# linker may pick their copy of an inline function for code that has to run on any processor.
function(kovpat_compile_for_avx2)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mfma)
endfunction()

function(kovpat_compile_for_sse41)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -msse4.1)
endfunction()

# kovpat_add_test(<name> SOURCES <file>... [DEPENDS <target>...])
# One GoogleTest program. Tests with "Thread" in their suite or test name also run under ThreadSanitizer.
function(kovpat_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} kovpat_test_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 600)
endfunction()

# kovpat_add_benchmark(<name> SOURCES <file>... [DEPENDS <target>...])
function(kovpat_add_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} benchmark::benchmark)
endfunction()

# kovpat_add_fuzzer(<name> [SOURCES <file>...] [DEPENDS <target>...])
# One libFuzzer program, <name>_fuzzer, from <name>_fuzzer.cpp; scripts/fuzz finds it by that file. If <name>_seeds.cpp
# exists, it becomes the program <name>_seeds, which writes starting inputs into the folder that it is given. SOURCES
# and DEPENDS go into both. Without KOVPAT_FUZZ the fuzzer is only compiled, so that every build keeps it up to date.
function(kovpat_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  if(KOVPAT_FUZZ)
    add_executable(${name}_fuzzer ${name}_fuzzer.cpp ${arg_SOURCES})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  else()
    add_library(${name}_fuzzer OBJECT ${name}_fuzzer.cpp ${arg_SOURCES})
  endif()
  target_link_libraries(${name}_fuzzer PRIVATE ${arg_DEPENDS})

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}_seeds.cpp)
    add_executable(${name}_seeds ${name}_seeds.cpp ${arg_SOURCES})
    target_link_libraries(${name}_seeds PRIVATE ${arg_DEPENDS})
    add_dependencies(${name}_fuzzer ${name}_seeds)
  endif()
endfunction()
