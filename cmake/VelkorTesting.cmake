# velkor_add_gtest(NAME [SLOW] source...): a GoogleTest executable linked with the core,
# its cases registered with CTest one by one; under an emulator (wine), the whole program
# is one CTest test. SLOW marks a program with cases that take many times as long as the
# rest (property tests, slower still under the sanitizers): CTest starts its cases first,
# so that they do not run on alone at the end of a parallel run.
include_directories(${PROJECT_SOURCE_DIR}/generators/support ${PROJECT_SOURCE_DIR}/tests/support)
include(GoogleTest)

function(velkor_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SLOW" "" "")
  set(cost 0)
  if(arg_SLOW)
    set(cost 100)
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  # A test program's sources are compiled as one: the GoogleTest code each of them
  # instantiates (the assertions' templates for the same types) is then made once, which
  # takes a fifth to a quarter off each build that has the tests (bench/README.md). A
  # test source's helpers so share one namespace with those of the other sources of its
  # program, and their names must differ.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # Test programs live apart from the programs, so no RGD_DIC.TXT lies beside them
  # unless a test puts one there.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
  target_link_libraries(${name} PRIVATE velkor_core GTest::gtest GTest::gtest_main GTest::gmock)
  velkor_use_test_pch(${name} gtest)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Under wine a process start costs far more than most test cases: every case runs in
    # one process, and GoogleTest's summary names each case that failed.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C" TIMEOUT 600 COST ${cost})
  else()
    # No RGD_DIC.TXT of the user's (in the data folder, read before the one beside the
    # programs) names the keys: the folder named here does not exist. Each property holds
    # one value: the discovery passes them on as one list, which would split a list value.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "LC_ALL=C"
                                    ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/no-data-home"
                                    COST ${cost})
  endif()
  set_property(GLOBAL APPEND PROPERTY VELKOR_GTEST_TARGETS ${name})
endfunction()

# The test drivers (everything under tests/) are built with less optimising than the
# code under test, which is built as it ships: GoogleTest's and QTest's macros make the
# drivers the larger part of an optimised build's compile time, and the checks they
# make do not depend on how the drivers themselves are optimised. Under the sanitizers
# the reports need file and line only (-g1), not full debug information.
add_compile_options($<$<CONFIG:Release>:-O1> $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)

# Precompiled headers for the test drivers. Reading GoogleTest's headers and the standard
# ones the tests use takes much of the time of a test source, and the window's tests
# spend the same on Qt's; each set is read once per build folder into one precompiled
# header, which every test program of its kind reuses. The headers hold no declaration of
# the project's own, so a test sees its code under test only through what it includes.
#
# They pay with clang, which reads of a precompiled header only what a source uses, and in
# the Windows cross build, whose GoogleTest and system headers take longer to read. The
# Linux gcc build gains nothing from them: gcc loads the whole of a header's image into
# every source, which costs about as much as reading these headers, and making the images
# holds the test sources back; there the tests read their headers as before.
#
# A precompiled header serves only compilations with the flags it was made with, so each
# is made by a target of its own (velkor_gtest_pch, velkor_qtest_pch: one empty source),
# made in the folder of the first test that asks for it: the same directory options, the
# same libraries linked, and for Qt the same test-case folders (its tests all lie in
# tests/app). The definitions a test program adds for its own sources (VELKOR_SOURCE_DIR
# and the like) appear in no precompiled header, which gcc and clang both accept; clang
# refuses a header whose definitions differ from the command line's, and gcc says when it
# passes a header over (-Winvalid-pch, which CMake adds). -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# builds without them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR WIN32)
  set(VELKOR_TEST_PCH ON)
else()
  set(VELKOR_TEST_PCH OFF)
endif()
set(VELKOR_GTEST_PCH_LIBRARIES velkor_core GTest::gtest GTest::gtest_main GTest::gmock)
set(VELKOR_GTEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <cstdint> <cstdio> <cstring> <filesystem> <fstream> <functional> <limits> <map>
    <memory> <optional> <random> <string> <string_view> <utility> <vector>)
set(VELKOR_QTEST_PCH_LIBRARIES velkor_app Qt6::Test)
set(VELKOR_QTEST_PCH_HEADERS
    <QTest> <QApplication> <QClipboard> <QDir> <QFileDialog> <QFontInfo> <QFontMetrics> <QMimeData> <QPushButton>
    <QTextBlock> <QTextLayout> <QTimer> <QWindow> <filesystem> <string> <vector>)

# velkor_use_test_pch(TARGET KIND): where VELKOR_TEST_PCH holds, TARGET, a gtest or qtest
# program, is compiled with the precompiled header of its KIND, made on first use. A source
# of the programs' own that a test compiles again (one from app/, say) is compiled as the
# programs compile it.
function(velkor_use_test_pch target kind)
  if(NOT VELKOR_TEST_PCH)
    return()
  endif()
  set(holder velkor_${kind}_pch)
  if(NOT TARGET ${holder})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled only so that its target makes the precompiled header.\n")
    add_library(${holder} OBJECT ${source})
    string(TOUPPER ${kind} kind_upper)
    target_link_libraries(${holder} PRIVATE ${VELKOR_${kind_upper}_PCH_LIBRARIES})
    target_precompile_headers(${holder} PRIVATE ${VELKOR_${kind_upper}_PCH_HEADERS})
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  get_target_property(sources ${target} SOURCES)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source NORMALIZE)
    cmake_path(IS_PREFIX tests_dir "${source}" NORMALIZE in_tests)
    if(NOT in_tests)
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
