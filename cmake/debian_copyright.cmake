# Writes the package's copyright file in the machine-readable Debian format from the project's
# LICENSE: its "Copyright (c) YEAR HOLDER" line and the licence text below it.
# Usage: cmake -DLICENSE=.../LICENSE -DCONTACT=... -DOUTPUT=.../copyright -P debian_copyright.cmake
foreach(required LICENSE CONTACT OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "debian_copyright.cmake: ${required} is not set")
  endif()
endforeach()

file(READ "${LICENSE}" license)
string(REPLACE "\r\n" "\n" license "${license}")
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.+)$")
  message(FATAL_ERROR "${LICENSE}: no \"Copyright (c) YEAR HOLDER\" line followed by the text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)

# The format's continuation lines: each line indented by one space, an empty line as " .".
string(REGEX REPLACE "\n" "\n " text " ${text}")
string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")

# The licence is the one Debian calls Expat (the MIT licence of this exact wording).
file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zep
Upstream-Contact: ${CONTACT}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${text}
")
