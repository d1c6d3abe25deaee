# Copies a text file with CR LF line ends, as Windows editors expect them
# (older Notepad shows a file of LF ends as one long line).
#
#   cmake -DSOURCE=README.md -DOUTPUT=README.md -P crlf_text.cmake

file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
