// The page's worker. It runs after the module's glue, which defines
// createCsvToTavModule, inside one function that the page starts from a
// Blob URL (a worker never loads from file://). It runs the module on the
// File the page hands it and hands back the script and the preview in
// blocks as the run writes them.
'use strict';

// The failure codes the module's file layer shows (see file_system.h).
const kFileNotFound = 2;
const kPathNotFound = 3;
const kAccessDenied = 5;

// The names under which the module asks for the run's files: the worker's
// own, so that no name the user gives makes the script and the preview one.
const kPointListFile = 'points';
const kScriptFile = 'script';
const kPreviewFile = 'preview';

// The files of the current run, by the names the module asks for; open
// files by handle.
let inputs = new Map();   // name -> File
let outputs = new Map();  // name -> 'script', 'preview' or 'discard'
let inputSize = 0;        // of the point list when the page's user chose it
const open = new Map();
let nextHandle = 1;

const browserFiles = {
  open(name) {
    const file = inputs.get(name);
    if (file === undefined) {
      return -kFileNotFound;
    }
    const handle = nextHandle++;
    open.set(handle, { file, size: inputSize, offset: 0, reader: new FileReaderSync() });
    return handle;
  },
  create(name) {
    const target = outputs.get(name);
    if (target === undefined) {
      return -kPathNotFound;
    }
    const handle = nextHandle++;
    open.set(handle, { target });
    if (target !== 'discard') {
      postMessage({ type: 'created', target });
    }
    return handle;
  },
  // One slice of the File, read synchronously, which only a worker may do.
  read(handle, heap, pointer, size) {
    const entry = open.get(handle);
    const end = Math.min(entry.offset + size, entry.size);
    try {
      const slice = entry.file.slice(entry.offset, end);
      const bytes = new Uint8Array(entry.reader.readAsArrayBuffer(slice));
      // A File moved or deleted since it was chosen reads as no bytes, with
      // no error: its size when it was chosen is the only witness.
      if (bytes.length !== end - entry.offset) {
        return -kFileNotFound;
      }
      heap.set(bytes, pointer);
      entry.offset = end;
      return bytes.length;
    } catch (error) {
      // The File was changed since it was chosen (NotReadableError).
      return error.name === 'NotFoundError' ? -kFileNotFound : -kAccessDenied;
    }
  },
  // The block is copied out of the module's memory and moved, not copied
  // again, to the page.
  write(handle, heap, pointer, size) {
    if (open.get(handle).target === 'discard') {
      return 0;
    }
    const bytes = heap.slice(pointer, pointer + size);
    postMessage({ type: 'chunk', target: open.get(handle).target, bytes }, [bytes.buffer]);
    return 0;
  },
  close(handle) {
    open.delete(handle);
    return 0;
  },
};

const ready = createCsvToTavModule({
  browserFiles,
  runProgress(points, bytes) {
    postMessage({ type: 'progress', points, bytes });
  },
});

// One message, one run: { file, size (the file's when chosen), preview
// (the module's PreviewMode), discardScript (a run for the whole preview
// alone), boxSize, colorCode, decimalSeparator (one byte's code),
// fieldSeparator, columns, header }.
onmessage = async ({ data }) => {
  const module = await ready;
  inputs = new Map([[kPointListFile, data.file]]);
  inputSize = data.size;
  outputs = new Map([[kScriptFile, data.discardScript ? 'discard' : 'script']]);
  if (data.preview) {
    outputs.set(kPreviewFile, 'preview');
  }
  try {
    const outcome = module.ccall(
      'csvtotav_page_run', 'number',
      ['string', 'string', 'string', 'number', 'string', 'string', 'number', 'string', 'string', 'number'],
      [kPointListFile, kScriptFile, kPreviewFile, data.preview, data.boxSize, data.colorCode, data.decimalSeparator,
        data.fieldSeparator, data.columns, data.header ? 1 : 0]);
    const pointer = module._csvtotav_page_message();
    const size = module._csvtotav_page_message_size();
    const message = new TextDecoder().decode(module.HEAPU8.subarray(pointer, pointer + size));
    postMessage({
      type: 'done', outcome, message,
      points: module._csvtotav_page_points(), failedLine: module._csvtotav_page_failed_line(),
    });
  } catch (error) {
    // The module aborted (its memory exhausted beyond what the run catches):
    // it cannot run again, and the page starts a new worker.
    postMessage({ type: 'done', outcome: -1, message: String(error) });
  }
};
