# Install rules, CMake package and Debian package of the project.
#
# zemr_install() installs every library made by zemr_add_library (export set
# ZEMRTargets, namespace ZEMR::), their public headers and generated export
# headers, the command-line host `zemr` when it is built, and the package
# files that make find_package(ZEMR CONFIG) work on the installed tree.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZEMR_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZEMR"
  CACHE STRING "Folder below the prefix for the CMake package files")

function(zemr_install)
  get_property(libraries GLOBAL PROPERTY ZEMR_LIBRARY_TARGETS)
  get_property(include_dirs GLOBAL PROPERTY ZEMR_LIBRARY_INCLUDE_DIRS)
  list(REMOVE_DUPLICATES include_dirs)
  set(programs "")
  if(TARGET zemr)
    list(APPEND programs zemr)
  endif()

  # Installed binaries find the libraries beside them (libraries) or in the
  # library folder next to the program folder, wherever the tree is unpacked.
  if(UNIX AND NOT APPLE)
    file(RELATIVE_PATH bin_to_lib
      "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
    if(programs)
      set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
    endif()
  endif()

  install(TARGETS ${libraries} ${programs}
    EXPORT ZEMRTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  if(programs)
    # The program's data folder: its presence marks an installed program, whose
    # program directory is then the user's own (platform/include/platform/Module.h).
    install(FILES "${PROJECT_SOURCE_DIR}/examples/PrintParameter.ini"
      DESTINATION ${CMAKE_INSTALL_DATADIR}/zemr)
  endif()
  foreach(dir IN LISTS include_dirs)
    install(DIRECTORY "${dir}/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
      FILES_MATCHING PATTERN "*.h")
  endforeach()
  install(DIRECTORY "${ZEMR_GENERATED_INCLUDE_DIR}/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")

  install(EXPORT ZEMRTargets
    NAMESPACE ZEMR::
    DESTINATION ${ZEMR_INSTALL_CMAKEDIR})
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
    DESTINATION ${ZEMR_INSTALL_CMAKEDIR})
endfunction()

# zemr_package(): a Debian package of everything zemr_install() installs.
macro(zemr_package)
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGE_NAME "zemr")
  set(CPACK_PACKAGE_VENDOR "ZEMR developers")
  set(CPACK_PACKAGE_CONTACT "ZEMR developers <zemr@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/deb")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SECTION "libs")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  include(CPack)
endmacro()
