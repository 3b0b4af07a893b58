# Shared build settings of the project's targets.
include_guard(GLOBAL)
include(GenerateExportHeader)
include(GNUInstallDirs)
include(GoogleTest)

set(ZEMR_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/generated/include")
# The wine prefix of a Windows cross build's tests, set up by cmake/WineSession.sh.
set(ZEMR_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix")

# Compile options every target of the project gets.
function(zemr_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8)
    if(ZEMR_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ZEMR_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# zemr_add_library(<name>
#   HEADER_FOLDER <folder>      folder name under include/ that the export header joins
#   [INCLUDE_DIR <dir>]         public include directory (default: include/ of this folder)
#   SOURCES <files...>
#   [PUBLIC <targets...>] [PRIVATE <targets...>])
#
# A shared library with hidden default visibility and an export header
# <HEADER_FOLDER>/<name>Export.h defining <NAME>_EXPORT.
function(zemr_add_library name)
  cmake_parse_arguments(ARG "" "HEADER_FOLDER;INCLUDE_DIR" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_HEADER_FOLDER)
    message(FATAL_ERROR "zemr_add_library(${name}): HEADER_FOLDER is required")
  endif()
  if(NOT ARG_INCLUDE_DIR)
    set(ARG_INCLUDE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/include")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  add_library(ZEMR::${name} ALIAS ${name})
  zemr_target_defaults(${name})
  string(TOUPPER "${name}" upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME "${ZEMR_GENERATED_INCLUDE_DIR}/${ARG_HEADER_FOLDER}/${name}Export.h")
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${ARG_INCLUDE_DIR}>"
    "$<BUILD_INTERFACE:${ZEMR_GENERATED_INCLUDE_DIR}>"
    "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zemr>")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(WIN32)
    # A Windows DLL is named after its library: ZEMRGeometry.dll.
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
  # Recorded for zemr_install().
  set_property(GLOBAL APPEND PROPERTY ZEMR_LIBRARY_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY ZEMR_LIBRARY_INCLUDE_DIRS "${ARG_INCLUDE_DIR}")
endfunction()

# zemr_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
#
# One GoogleTest executable; CTest sees each of its cases as a test of its own,
# named <name>.<Suite>.<Case>, so that a failure names its case and ctest -R
# selects cases. The cases are listed when ctest starts (DISCOVERY_MODE
# PRE_TEST), by running the program with --gtest_list_tests: in a Windows cross
# build under the emulator, which is then ready. The label "threads" marks the
# tests that run code on several threads: the tsan test preset runs only those.
# Every case runs without a ZEMR_HOME of the caller's: the tests expect each
# program's own folder as its program directory.
function(zemr_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zemr_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  set(properties ENVIRONMENT_MODIFICATION "ZEMR_HOME=unset:")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # The target zemr-tests-<label> builds every test program of that label
  # (the ThreadSanitizer leg builds only zemr-tests-threads).
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET zemr-tests-${label})
      add_custom_target(zemr-tests-${label})
    endif()
    add_dependencies(zemr-tests-${label} ${name})
  endforeach()
  set(timeout 30)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # The emulator readies the wine prefix first (cmake/WineSession.sh), and
    # the fixture "wine" ends its server after the last test (tests/windows).
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/cmake/WineSession.sh;run;${ZEMR_WINEPREFIX};${CMAKE_CROSSCOMPILING_EMULATOR}")
    list(APPEND properties FIXTURES_REQUIRED wine)
    # Creating a fresh prefix takes a while.
    set(timeout 600)
  endif()
  # A value-parameterised case is named by its index: the printed value of a
  # struct holds its bytes, pointers included, which change from run to run.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${timeout}
    PROPERTIES ${properties})
endfunction()

# zemr_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(zemr_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zemr_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
