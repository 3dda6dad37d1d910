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
