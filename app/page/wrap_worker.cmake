# Writes the worker's whole code as one function, csvtotavWorker: the
# module's glue (GLUE), then the worker's own script (WORKER). The page
# loads it as a plain script and starts the function's text as a worker.
file(READ ${GLUE} glue)
file(READ ${WORKER} worker)
file(WRITE ${OUTPUT}
    "// The page's worker, started by page.js from this function's text.\n"
    "function csvtotavWorker() {\n${glue}\n${worker}}\n")
