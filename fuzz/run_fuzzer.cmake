# Runs one fuzz target the fixed way CTest does: the committed seeds, then
# FUZZ_RUNS inputs in all from a fixed random seed. What the run finds new
# goes to a fresh folder in the build tree, never to the committed seeds, so
# every CTest run starts from the same corpus.
# OPTIONS names the target's own libFuzzer options, one a line.
#   cmake -DFUZZER=<exe> -DSEEDS=<dir> -DWORK=<dir> -DFUZZ_RUNS=<n> -DOPTIONS=<file> -P run_fuzzer.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(STRINGS ${OPTIONS} target_options)
set(options -runs=${FUZZ_RUNS} -seed=1 ${target_options} -artifact_prefix=${WORK}/)
execute_process(
    COMMAND ${FUZZER} ${options} ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input that failed is in ${WORK}")
endif()
