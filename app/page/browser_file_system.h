#pragma once

// The file layer of the page's module, which runs in a Web Worker: the
// browser gives no file names, so the worker's script keeps a table of the
// files a run may use (the File the user chose, by its name; each output
// under the name the page gave it) and the calls below reach that table
// through hooks it sets on the module (Module.browserFiles). Reads are
// synchronous slices of the File (FileReaderSync); each write hands its
// bytes to the page at once, so neither side holds a whole file.

#include "file_system.h"

namespace csvtotav {

class BrowserFileSystem : public FileSystem {
public:
    // A name the worker has no File for fails with 2; a read of a File the
    // browser can no longer read (moved, deleted or changed since it was
    // chosen) with 2 or 5.
    IoCode OpenForReading(const std::string& name, FileHandle& file) override;
    // Every name the page gave as an output may be created; any other fails
    // with 3. The outputs are never the File being read.
    IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) override;
    // Every file is a Disk file: the outputs are written in whole blocks.
    IoCode KindOf(FileHandle file, FileKind& kind) override;
    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override;
    IoCode Write(FileHandle file, const char* data, std::size_t size) override;
    IoCode Close(FileHandle file) override;
};

}  // namespace csvtotav
