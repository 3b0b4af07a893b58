# Install rules, CMake package and Debian packages of the project.
#
# zemr_install() installs, by component:
#   Runtime      the shared libraries made by zemr_add_library (package libzemr1);
#   Development  their headers below include/zemr/, the .so links and the CMake
#                package that makes find_package(ZEMR CONFIG) work (libzemr-dev);
#   Program      the command-line host zemr, its manual page and the sample
#                print-parameter file in share/zemr/ (zemr).
# Every destination comes from GNUInstallDirs: configured with the prefix /usr
# on Debian, the libraries go to the multiarch folder (lib/x86_64-linux-gnu)
# and the CMake package to its cmake/ZEMR folder.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZEMR_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZEMR"
  CACHE STRING "Folder below the prefix for the CMake package files")
set(ZEMR_PACKAGE_MAINTAINER "ZEMR maintainers <maintainers@zemr.example.org>"
  CACHE STRING "Maintainer field of the Debian packages")

# The manual page zemr(1), made from the program's own --help and the help of
# each command it lists, so that it says what the program says. Needs help2man
# and a program that runs on the build machine.
find_program(ZEMR_HELP2MAN help2man)
set(zemr_manual_default OFF)
if(ZEMR_HELP2MAN AND NOT CMAKE_CROSSCOMPILING AND UNIX)
  set(zemr_manual_default ON)
endif()
option(ZEMR_MANUAL_PAGE "Make and install the manual page zemr(1) with help2man" ${zemr_manual_default})

# Package names of the components, for the documents each package carries.
set(ZEMR_PACKAGE_Runtime "libzemr${PROJECT_VERSION_MAJOR}")
set(ZEMR_PACKAGE_Development "libzemr-dev")
set(ZEMR_PACKAGE_Program "zemr")

function(zemr_manual_page)
  if(NOT ZEMR_HELP2MAN)
    message(FATAL_ERROR "ZEMR_MANUAL_PAGE is ON but help2man is not installed: install the "
                        "Debian package help2man (or configure with -DZEMR_MANUAL_PAGE=OFF)")
  endif()
  set(page "${PROJECT_BINARY_DIR}/man/zemr.1")
  set(commands "${PROJECT_BINARY_DIR}/man/commands.h2m")
  # The program never looks at a user's own folder here.
  set(run_zemr "${CMAKE_COMMAND}" -E env ZEMR_HOME=${PROJECT_BINARY_DIR}/man)
  add_custom_command(
    OUTPUT "${page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND ${run_zemr} "${CMAKE_COMMAND}" -DZEMR=$<TARGET_FILE:zemr> -DOUTPUT=${commands}
      -P "${PROJECT_SOURCE_DIR}/cmake/ZEMRManualCommands.cmake"
    COMMAND ${run_zemr} "${ZEMR_HELP2MAN}" --no-info --section=1 --include=${commands}
      "--name=put STL, 3MF and OBJ models on a 3-D printer's platform, merge and slice them"
      --output=${page} $<TARGET_FILE:zemr>
    COMMAND gzip -9nf "${page}"
    DEPENDS zemr "${PROJECT_SOURCE_DIR}/cmake/ZEMRManualCommands.cmake"
      "${PROJECT_SOURCE_DIR}/cmake/ZEMRManualSections.h2m"
    COMMENT "Manual page zemr(1) from zemr --help"
    VERBATIM)
  # zemr-samples(1), from its own --help.
  set(samples "${PROJECT_BINARY_DIR}/man/zemr-samples.1")
  add_custom_command(
    OUTPUT "${samples}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND "${ZEMR_HELP2MAN}" --no-info --section=1 --no-discard-stderr
      "--name=write zemr's sample models" --version-string=${PROJECT_VERSION}
      --output=${samples} $<TARGET_FILE:zemr-samples>
    COMMAND gzip -9nf "${samples}"
    DEPENDS zemr-samples
    COMMENT "Manual page zemr-samples(1) from zemr-samples --help"
    VERBATIM)
  add_custom_target(zemr-manual-page ALL DEPENDS "${page}.gz" "${samples}.gz")
  install(FILES "${page}.gz" "${samples}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT Program)
endfunction()

function(zemr_install)
  get_property(libraries GLOBAL PROPERTY ZEMR_LIBRARY_TARGETS)
  get_property(include_dirs GLOBAL PROPERTY ZEMR_LIBRARY_INCLUDE_DIRS)
  list(REMOVE_DUPLICATES include_dirs)

  # Installed binaries find the libraries beside them (libraries) or in the
  # library folder seen from the program folder, wherever the tree is unpacked.
  if(UNIX AND NOT APPLE)
    file(RELATIVE_PATH bin_to_lib
      "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
    if(TARGET zemr)
      set_target_properties(zemr PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
    endif()
  endif()

  install(TARGETS ${libraries}
    EXPORT ZEMRTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
      NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  foreach(dir IN LISTS include_dirs ZEMR_GENERATED_INCLUDE_DIR)
    install(DIRECTORY "${dir}/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zemr
      COMPONENT Development
      FILES_MATCHING PATTERN "*.h")
  endforeach()

  install(EXPORT ZEMRTargets
    NAMESPACE ZEMR::
    DESTINATION ${ZEMR_INSTALL_CMAKEDIR}
    COMPONENT Development)
  set(ZEMR_CONFIG_LIBRARIES ${libraries})
  configure_package_config_file(
    "${PROJECT_SOURCE_DIR}/cmake/ZEMRConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/cmake-package/ZEMRConfig.cmake"
    INSTALL_DESTINATION ${ZEMR_INSTALL_CMAKEDIR})
  write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/cmake-package/ZEMRConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
  install(FILES
    "${PROJECT_BINARY_DIR}/cmake-package/ZEMRConfig.cmake"
    "${PROJECT_BINARY_DIR}/cmake-package/ZEMRConfigVersion.cmake"
    DESTINATION ${ZEMR_INSTALL_CMAKEDIR}
    COMPONENT Development)

  if(TARGET zemr)
    install(TARGETS zemr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Program)
    # The program's data folder: its presence marks an installed program, whose
    # program directory is then the user's own (platform/include/platform/Module.h).
    install(FILES "${PROJECT_SOURCE_DIR}/examples/PrintParameter.ini"
      DESTINATION ${CMAKE_INSTALL_DATADIR}/zemr COMPONENT Program)
    # The sample models and the program that writes them, for a first try.
    file(GLOB samples "${PROJECT_SOURCE_DIR}/examples/*.stl")
    install(FILES ${samples} DESTINATION ${CMAKE_INSTALL_DATADIR}/zemr/examples
      COMPONENT Program)
    install(TARGETS zemr-samples RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Program)
    if(ZEMR_MANUAL_PAGE)
      zemr_manual_page()
    endif()
  endif()

  # Each Debian package carries its copyright and change log.
  if(UNIX AND NOT APPLE)
    string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(ZEMR_CHANGELOG_DATE "${changelog_date}")
    set(components Runtime Development)
    if(TARGET zemr)
      list(APPEND components Program)
    endif()
    foreach(component IN LISTS components)
      set(ZEMR_PACKAGE_NAME "${ZEMR_PACKAGE_${component}}")
      set(doc "${PROJECT_BINARY_DIR}/package-doc/${ZEMR_PACKAGE_NAME}")
      configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in" "${doc}/changelog" @ONLY)
      execute_process(COMMAND gzip -9nc "${doc}/changelog" OUTPUT_FILE "${doc}/changelog.gz"
        COMMAND_ERROR_IS_FATAL ANY)
      install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${doc}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZEMR_PACKAGE_NAME}
        COMPONENT ${component})
    endforeach()
  endif()
endfunction()

# zemr_package(): the Debian packages libzemr1, libzemr-dev and zemr, one per
# component of zemr_install().
option(ZEMR_DEBIAN_PACKAGES "Check at configure time for the tools cpack -G DEB needs" OFF)

macro(zemr_package)
  if(ZEMR_DEBIAN_PACKAGES)
    find_program(ZEMR_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT ZEMR_DPKG_SHLIBDEPS)
      message(FATAL_ERROR "dpkg-shlibdeps is missing, which the Debian packages need: install "
                          "the Debian package dpkg-dev")
    endif()
  endif()
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGE_NAME "zemr")
  set(CPACK_PACKAGE_VENDOR "ZEMR developers")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  # CPack's own default summary: CPackDeb then takes the first line of each
  # component's description as that package's synopsis instead of prepending one.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
  set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/deb")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Runtime Development)
  if(TARGET zemr)
    list(APPEND CPACK_COMPONENTS_ALL Program)
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEMR_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # dpkg-shlibdeps finds the project's own libraries in libzemr1's staging
  # folder; the dependency on them is the exact version below.
  set(CPACK_PACKAGE_FILE_NAME "zemr-${PROJECT_VERSION}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_FILE_NAME}/Runtime${CMAKE_INSTALL_FULL_LIBDIR}")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  # libzemr-dev and zemr need the libraries of their own version.
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
  set(CPACK_COMPONENT_PROGRAM_DEPENDS Runtime)

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${ZEMR_PACKAGE_Runtime}")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "libs")
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/triggers")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian/DropLdconfigScripts.cmake")
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION [=[model-handling libraries for fused-filament 3-D printing
The shared libraries of the ZEMR model-handling core: geometry (points,
vectors, matrices, planes and the triangle mesh of a model), STL reading and
writing, the print-parameter file and the log, edit commands, layout and merge
of the models on the platform, the slicer command line and the machine
packets, with working stand-ins for a host's entity database, machine-control
and language libraries.]=])

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "${ZEMR_PACKAGE_Development}")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION [=[model-handling libraries for fused-filament 3-D printing (development)
The headers (below /usr/include/zemr), the shared-library links and the CMake
package of the ZEMR model-handling libraries: find_package(ZEMR CONFIG) gives
the imported targets ZEMR::ZEMRGeometry, ZEMR::ZEMRFileIO and the others, with
their include folder and links.]=])

  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME "${ZEMR_PACKAGE_Program}")
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION "graphics")
  set(CPACK_DEBIAN_PROGRAM_DESCRIPTION [=[command-line host for fused-filament 3-D printer models
zemr puts STL, 3MF and OBJ models on a printer's platform, edits, arranges
and merges them, writes the merged print model (STL or 3MF) and a top view,
prints the slicer's command line or runs the slicer, checks print values and
turns G-code into machine packets. Each user's print-parameter file and merged
model live in ~/.local/share/zemr, seeded from
/usr/share/zemr/PrintParameter.ini; sample models to try it on are in
/usr/share/zemr/examples, and zemr-samples writes them again.]=])
  include(CPack)
endmacro()
