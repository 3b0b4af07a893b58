# The mingw-w64 run-time DLLs go beside the project's executables and DLLs, so
# that every library and the program share one C++ run-time and one heap.
include_guard(GLOBAL)

set(ZEMR_MINGW_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  # The compiler echoes the bare name when it has no such file.
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "mingw-w64 run-time DLL ${dll} not found by ${CMAKE_CXX_COMPILER}")
  endif()
  file(REAL_PATH "${path}" path)
  list(APPEND ZEMR_MINGW_RUNTIME_DLLS "${path}")
endforeach()

file(COPY ${ZEMR_MINGW_RUNTIME_DLLS} DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
include(GNUInstallDirs)
install(FILES ${ZEMR_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
