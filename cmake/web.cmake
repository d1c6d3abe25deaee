# The settings of the WebAssembly build, in one place: the root
# CMakeLists.txt includes this when the toolchain is Emscripten's (the
# toolchain itself is cmake/emscripten.cmake), and the other folders read
# the variables set at the end instead of asking for Emscripten.
#
# Every failure is an exception that carries its message: without them on,
# a throw ends the program. WebAssembly's own exceptions, not Emscripten's
# JavaScript ones, which route every call that may throw through a
# JavaScript function (a point's BOX line among them: 12 % of a run's time
# under node). Chromium, Firefox, Safari and node have had them since 2022;
# in this Emscripten they do not work with -pthread. No -pthread: threads
# in a browser need the host to isolate the page (cross-origin headers), so
# the core writes the BOX lines on the run's own thread here
# (kBoxLineThreadBuilt).
# The programs that run under node (csv2tav, the tests) use the machine's
# own files and standard streams (NODERAWFS, with the streams' names that
# fstat needs) and grow their memory as a run needs; a module for a browser
# sets CSVTOTAV_IN_BROWSER on its target and chooses its own.
add_compile_options(-fwasm-exceptions)
check_cxx_source_compiles([[
#include <bit>
int main() { return std::bit_cast<int>(0.0f); }
]] CSVTOTAV_HAVE_BIT_CAST)
if(NOT CSVTOTAV_HAVE_BIT_CAST)
    add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/core/web/bit_cast.h")
endif()
add_link_options(-fwasm-exceptions
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:CSVTOTAV_IN_BROWSER>>>:-sNODERAWFS=1;-sALLOW_MEMORY_GROWTH=1;--pre-js;${PROJECT_SOURCE_DIR}/core/web/node_standard_streams.js>")

# No threads (above): the core writes the BOX lines on the run's own thread.
add_compile_definitions(CSVTOTAV_ONE_THREAD)
# Emscripten duplicates a descriptor by opening its file's name again, and
# a standard stream has none under node: the file layer uses the streams'
# own descriptors.
add_compile_definitions(CSVTOTAV_STANDARD_STREAMS_SHARED)

# ---- What the other folders read ----

# node needs nothing set: the programs reach the machine's files themselves
# (NODERAWFS, above).
set(CSVTOTAV_EMULATOR_ENVIRONMENT "")
# The page (app/page): the generation run in the browser.
set(CSVTOTAV_BUILD_PAGE ON)
# csv2tav_cases leaves out what node cannot do (FIFOs, sockets, signals).
set(CSVTOTAV_TEST_RUNNER_ENVIRONMENT CSVTOTAV_UNDER_NODE=1)
# WebAssembly runs on any processor.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)
# Why fault_tests has no real faults here.
set(CSVTOTAV_NO_REAL_FAULTS "under node, which has no mount, fork or setrlimit")
