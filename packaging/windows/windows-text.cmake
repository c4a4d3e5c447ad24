# Copies INPUT to OUTPUT as every Notepad shows it: with Windows' line endings
# (CR LF), and in plain ASCII, since a Notepad before Windows 10 1903 reads a
# text without a byte-order mark in the system's code page, not as UTF-8.
# The few characters beyond ASCII that korvil's texts use take their plain
# forms; any other stops the build, to be added here.
# Usage: cmake -DINPUT=FILE -DOUTPUT=FILE -P windows-text.cmake
file(READ "${INPUT}" text)
foreach(pair "×=x" "–=-" "—=--" "‘='" "’='" "“=\"" "”=\"" "…=..." "→=->" "±=+/-")
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} character)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${pair}" ${at} -1 plain)
  string(REPLACE "${character}" "${plain}" text "${text}")
endforeach()
string(REGEX MATCH "[^\t\n\r -~][^\n]*" beyond "${text}")
if(beyond)
  message(FATAL_ERROR "${INPUT} holds a character beyond plain ASCII, which Notepad may show garbled, "
                      "at: ${beyond}\nGive it its plain form in ${CMAKE_CURRENT_LIST_FILE}.")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
