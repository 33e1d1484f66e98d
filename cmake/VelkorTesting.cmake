# velkor_add_gtest(NAME source...): a GoogleTest executable linked with the core, its
# cases registered with CTest one by one; under an emulator (wine), the whole program is
# one CTest test.
include_directories(${PROJECT_SOURCE_DIR}/generators/support ${PROJECT_SOURCE_DIR}/tests/support)
include(GoogleTest)

function(velkor_add_gtest name)
  add_executable(${name} ${ARGN})
  # Test programs live apart from the programs, so no RGD_DIC.TXT lies beside them
  # unless a test puts one there.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
  target_link_libraries(${name} PRIVATE velkor_core GTest::gtest GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Under wine a process start costs far more than most test cases: every case runs in
    # one process, and GoogleTest's summary names each case that failed.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C" TIMEOUT 600)
  else()
    # No RGD_DIC.TXT of the user's (in the data folder, read before the one beside the
    # programs) names the keys: the folder named here does not exist.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "LC_ALL=C;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/no-data-home")
  endif()
  set_property(GLOBAL APPEND PROPERTY VELKOR_GTEST_TARGETS ${name})
endfunction()

# The test drivers (everything under tests/) are built with less optimising than the
# code under test, which is built as it ships: GoogleTest's and QTest's macros make the
# drivers the larger part of an optimised build's compile time, and the checks they
# make do not depend on how the drivers themselves are optimised. Under the sanitizers
# the reports need file and line only (-g1), not full debug information.
add_compile_options($<$<CONFIG:Release>:-O1> $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
