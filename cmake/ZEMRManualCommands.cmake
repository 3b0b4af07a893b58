# cmake -DZEMR=<program> -DOUTPUT=<file> -P ZEMRManualCommands.cmake
#
# Writes help2man's include file for zemr(1): a section COMMANDS with the help
# of each command that `zemr --help` lists (the lines below "Commands:"), as
# `zemr COMMAND --help` prints it, kept as preformatted text.
execute_process(COMMAND "${ZEMR}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ZEMR} --help failed: ${status}")
endif()
string(REGEX MATCH "Commands:\n(  [a-z]+[^\n]*\n)+" listing "${help}")
string(REGEX MATCHALL "\n  [a-z]+" names "${listing}")
if(NOT names)
  message(FATAL_ERROR "${ZEMR} --help lists no commands")
endif()

set(page "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND "${ZEMR}" ${name} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ZEMR} ${name} --help failed: ${status}")
  endif()
  # roff: a backslash is \e; a line starting with a dot or a quote is escaped.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(APPEND page ".SS \"zemr ${name}\"\n.nf\n${text}.fi\n")
endforeach()
# The sections --help does not hold: examples, files and the environment.
file(READ "${CMAKE_CURRENT_LIST_DIR}/ZEMRManualSections.h2m" sections)
file(WRITE "${OUTPUT}" "${page}${sections}")
