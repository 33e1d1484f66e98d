# velkor_add_gtest(NAME source...): a GoogleTest executable linked with the core,
# its cases registered with CTest one by one.
include(GoogleTest)

function(velkor_add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE velkor_core GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "LC_ALL=C")
endfunction()
