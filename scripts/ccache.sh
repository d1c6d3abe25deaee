# Sourced by the scripts that configure a tree: sets `launcher` to the CMake
# arguments that compile through ccache, where it is installed.
#
# ccache keeps the object files of every tree across runs: the test command
# builds the same sources several times over, and again after each change.
# Paths are hashed relative to the checkout, so that another clone of the
# same sources (a work tree beside this one, CI's fresh clone) reuses them;
# the debug information's folder then names the first clone that compiled a
# file, which no test reads.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
