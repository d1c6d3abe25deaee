// For the programs that run under node on the machine's own files
// (NODERAWFS). Emscripten's fstat looks a descriptor up by its stream's file
// name, and it gives the standard streams none, so fstat on them fails
// (ENOENT). Linux names them /dev/stdin, /dev/stdout and /dev/stderr, links
// to what the process holds, which the look-up then follows. Their writes
// and reads go by descriptor as before.
Module['onRuntimeInitialized'] = function () {
    ['/dev/stdin', '/dev/stdout', '/dev/stderr'].forEach(function (name, fd) {
        FS.streams[fd].path = name;
    });
};
