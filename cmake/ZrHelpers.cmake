# Small helpers shared by the directories of the project.

# Adds every direct child directory of DIR that holds a CMakeLists.txt, so that each area owns
# its own list of targets.
function(zr_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zr_unit_test(NAME name SOURCES ... LIBS ... [LABELS label] [ENVIRONMENT VAR=value] [TIMEOUT s])
# (one label and one ENVIRONMENT entry: the test discovery splits a list of them)
# A GoogleTest executable whose cases are registered with CTest one by one. The cases of one
# executable share a working directory (and often a port or a log file), so they never run at the
# same time; different executables do.
function(zr_unit_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(test_${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_state_home.cpp)
  target_link_libraries(test_${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The console's per-user state of a test run stays in the build tree.
  # (a property of that one file in this directory, so the test's own sources keep their flags)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/test_state_home.cpp
    PROPERTIES COMPILE_DEFINITIONS ZR_TEST_STATE_HOME="${CMAKE_CURRENT_BINARY_DIR}/state")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The properties reach the discovered tests as one flat list: an empty value would drop out and
  # shift its neighbours, so LABELS and ENVIRONMENT appear only with a value.
  set(_props TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK test_${T_NAME})
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND _props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(test_${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# zr_fuzz_target(NAME name SOURCES ... LIBS ... [CORPUS dir])
# A libFuzzer target; CTest replays its seed corpus once so the target stays runnable.
function(zr_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${F_NAME} ${F_SOURCES})
  target_compile_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
  if(F_CORPUS AND IS_DIRECTORY ${F_CORPUS})
    add_test(NAME fuzz.${F_NAME} COMMAND fuzz_${F_NAME} -runs=0 ${F_CORPUS})
  else()
    add_test(NAME fuzz.${F_NAME} COMMAND fuzz_${F_NAME} -runs=2000 -seed=1)
  endif()
  set_tests_properties(fuzz.${F_NAME} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()

# zr_benchmark(NAME name SOURCES ... LIBS ...)
function(zr_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${B_NAME} ${B_SOURCES})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
