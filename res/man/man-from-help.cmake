# Writes a manual page from its template: each line "@WABRIN ARGS@" or "@TOOL ARGS@" becomes
# what the built program prints for ARGS (its --help texts), as a block set as printed, so
# that the page and --help say the same. @VERSION@ becomes the version.
#   cmake -DTEMPLATE=... -DOUT=... -DWABRIN=... -DTOOL=... -DVERSION=... -P man-from-help.cmake
cmake_policy(VERSION 3.22)
file(READ "${TEMPLATE}" page)
string(REGEX MATCHALL "@(WABRIN|TOOL) [^@\n]*@" placeholders "${page}")
foreach(placeholder IN LISTS placeholders)
  string(REGEX REPLACE "^@(WABRIN|TOOL) ([^@]*)@$" "\\1" program "${placeholder}")
  string(REGEX REPLACE "^@(WABRIN|TOOL) ([^@]*)@$" "\\2" args "${placeholder}")
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${${program}} ${args}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${program}} ${args} exited with ${status}")
  endif()
  # Set as printed: backslashes and hyphens as themselves, no line taken as a request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "${placeholder}" ".nf\n${text}\n.fi" page "${page}")
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE "${OUT}" "${page}")
