# Shared build settings and the helpers every layer folder uses.

add_library(zanthe_options INTERFACE)
target_include_directories(zanthe_options INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
# A host's own warning flags must not fire on our headers: installed, they are system headers.
target_include_directories(zanthe_options SYSTEM INTERFACE
  $<INSTALL_INTERFACE:$<INSTALL_PREFIX>/include/QLZantheSDK>)
target_compile_options(zanthe_options INTERFACE
  $<BUILD_INTERFACE:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
  $<$<BOOL:${ZANTHE_WERROR}>:$<BUILD_INTERFACE:-Werror>>)
target_compile_features(zanthe_options INTERFACE cxx_std_23)
target_link_libraries(zanthe_options INTERFACE Threads::Threads)
if(ZANTHE_SANITIZE)
  target_compile_options(zanthe_options INTERFACE $<BUILD_INTERFACE:-fsanitize=${ZANTHE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined>)
  target_link_options(zanthe_options INTERFACE $<BUILD_INTERFACE:-fsanitize=${ZANTHE_SANITIZE}>)
endif()
set_property(GLOBAL PROPERTY ZANTHE_LIBRARY_TARGETS "")
set_property(GLOBAL PROPERTY ZANTHE_INSTALL_HEADER_DIRS "")

# zanthe_library(<name> [DEPS targets...] [PRIVATE_DEPS targets...])
# Builds every .cpp below the current folder (outside tests/) into the static library
# zanthe_<name>; headers live beside their sources and are included from the repository root.
function(zanthe_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  set(target zanthe_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_link_libraries(${target} PUBLIC zanthe_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE zanthe_options ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZANTHE_LIBRARY_TARGETS ${target})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY ZANTHE_INSTALL_HEADER_DIRS ${rel})
  if(ZANTHE_BUILD_TESTS)
    zanthe_tests(${name})
  endif()
endfunction()

# Test files are the */tests/*Test.cpp below the folder. Files named *ConcurrencyTest.cpp form a
# second executable labelled "concurrency" (also run under ThreadSanitizer).
function(zanthe_tests name)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  list(FILTER tests INCLUDE REGEX "/tests/[^/]*Test\\.cpp$")
  set(concurrency ${tests})
  list(FILTER concurrency INCLUDE REGEX "ConcurrencyTest\\.cpp$")
  list(FILTER tests EXCLUDE REGEX "ConcurrencyTest\\.cpp$")
  if(tests AND NOT ZANTHE_ONLY_CONCURRENCY_TESTS)
    zanthe_test_executable(${name}_tests unit ${name} ${tests})
  endif()
  if(concurrency)
    zanthe_test_executable(${name}_concurrency_tests "concurrency" ${name} ${concurrency})
  endif()
endfunction()

function(zanthe_test_executable exe label name)
  add_executable(${exe} ${ARGN})
  # zanthe_testing first: its fakes take their layers' symbols from the libraries after it.
  target_link_libraries(${exe} PRIVATE zanthe_testing zanthe_${name} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE ZANTHE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Without the parameter values (which gtest prints as raw bytes, pointers included), a test's
  # name is the same in every build and can be given back to ctest -R.
  gtest_discover_tests(${exe}
    NO_PRETTY_TYPES
    NO_PRETTY_VALUES
    PROPERTIES LABELS "${label};${name}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
