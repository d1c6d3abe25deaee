# Sourced by the test scripts. run_ctest DIR [CTEST ARGUMENTS...] runs the
# tests of the tree DIR, and where $CSVTOTAV_TEST_RESULTS names a folder
# (the test command sets it) writes their results there as TREE.xml, for
# scripts/skipped_tests.py to list what was skipped.
run_ctest() {
    local dir=$1
    shift
    local junit=()
    if [ -n "${CSVTOTAV_TEST_RESULTS:-}" ]; then
        mkdir -p "$CSVTOTAV_TEST_RESULTS"
        junit=(--output-junit "$CSVTOTAV_TEST_RESULTS/$(basename "$dir").xml")
    fi
    (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)" "${junit[@]}" "$@")
}
