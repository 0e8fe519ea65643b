# gasmixer_add_test(NAME <target> LABEL <label> SOURCES <files...> LIBS <libs...> [TIMEOUT s]
#                   [SLOW <suite patterns...>])
# One GoogleTest executable; every test case is registered with ctest under the
# label, with a timeout, and runs with the offscreen Qt platform. The suites
# SLOW names (gtest filter patterns) run in real time: their label is
# "<label>-slow", so `ctest -L <label>`
# still takes them and `ctest -LE slow` is a quick loop.
function(gasmixer_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;SLOW" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  gasmixer_tsan_suppressions(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One value a property: discovery splits a list into words.
  set(environment ENVIRONMENT QT_QPA_PLATFORM=offscreen
                  ENVIRONMENT_MODIFICATION XDG_STATE_HOME=set:${CMAKE_BINARY_DIR}/test-state)
  if(NOT T_SLOW)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${environment})
    return()
  endif()
  list(JOIN T_SLOW ":" slow)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}"
    PROPERTIES LABELS ${T_LABEL}-slow TIMEOUT ${T_TIMEOUT} ${environment})
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${slow}"
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${environment})
endfunction()
