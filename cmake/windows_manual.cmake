# Writes the Windows manual: the manual page rendered as plain text with its
# Windows passages (the register "windows" set), without hyphenation, so that
# a word copied from it is the word, and with the CR LF line ends every
# Windows editor shows. A warning from groff fails the build.
#
#   cmake -DGROFF=groff -DSOURCE=csv2tav.1 -DOUTPUT=csv2tav.txt -P windows_manual.cmake

execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -ww -rwindows=1 -rHY=0 ${SOURCE}
                OUTPUT_VARIABLE text ERROR_VARIABLE warnings COMMAND_ERROR_IS_FATAL ANY)
if(NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${SOURCE}:\n${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
