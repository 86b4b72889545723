# libFuzzer targets, one per tests/fuzz/fuzz_*.cpp, built with VT_FUZZ (on by
# default in the sanitizer tree when the compiler is clang; see the top
# CMakeLists.txt, which also gives the core the fuzzer's coverage hooks).
# tests/fuzz/run-fuzz.sh runs them; here only the targets' own link step needs
# libFuzzer's runtime.
if(VT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VT_FUZZ needs clang (libFuzzer)")
  endif()
  file(GLOB VT_FUZZERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  foreach(src ${VT_FUZZERS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE vantcore)
    target_compile_options(${name} PRIVATE ${VT_WARNINGS} -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
  # The workbook reader is fuzzed in the fuzzer's own process, with coverage,
  # rather than through the module the program loads.
  target_compile_options(vantxlsx PRIVATE -fsanitize=fuzzer-no-link)
  if(TARGET fuzz_xlsx)
    target_link_libraries(fuzz_xlsx PRIVATE vantxlsx)
  endif()
endif()
