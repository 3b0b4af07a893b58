# The header-only libraries of the command-line host (CLI11, nlohmann-json)
# and the XML reader of its tests (tinyxml2), from Debian's packages.
#
# A cross build must not search /usr/include (glibc's headers would come
# with it): it gets a private folder holding links to just these headers.
include_guard(GLOBAL)

add_library(ZEMRCommandLineLibraries INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(ZEMR_HOST_HEADER_DIR "/usr/include" CACHE PATH
      "Folder holding the CLI and nlohmann header folders for cross builds")
  set(private "${PROJECT_BINARY_DIR}/host-libraries/include")
  file(MAKE_DIRECTORY "${private}")
  foreach(folder CLI nlohmann)
    set(header "${ZEMR_HOST_HEADER_DIR}/${folder}")
    if(NOT IS_DIRECTORY "${header}")
      message(FATAL_ERROR "${header} is missing: install libcli11-dev and nlohmann-json3-dev")
    endif()
    file(CREATE_LINK "${header}" "${private}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(ZEMRCommandLineLibraries SYSTEM INTERFACE "${private}")
else()
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 CONFIG REQUIRED)
  target_link_libraries(ZEMRCommandLineLibraries INTERFACE CLI11::CLI11 nlohmann_json::nlohmann_json)
endif()
