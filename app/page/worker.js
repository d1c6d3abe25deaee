// The page's worker. It runs after the module's glue, which defines
// createCsvToTavModule, inside one function that the page starts from a
// Blob URL (a worker never loads from file://). It runs the module on the
// File the page hands it. The script goes into a file of the origin's
// private file system (on disk, written in place), or into Blob parts where
// there is none (a page opened from disk), and is handed over whole at the
// end; the preview goes block by block to the page.
'use strict';

// The failure codes the module's file layer shows (see file_system.h).
const kFileNotFound = 2;
const kPathNotFound = 3;
const kAccessDenied = 5;
const kDiskFull = 112;

// Bytes per read of the File. Each read costs much the same whatever its
// size (about 45 ms a MiB-slice under load, measured at 10 million points),
// so the worker reads ahead in slices larger than the module's blocks.
const kReadAhead = 8 << 20;

// The slices read are ArrayBuffers, freed only by a garbage collection,
// which their bytes do not bring about: at 10,000,000 points 170 MiB of
// spent slices piled up in the worker. A buffer made with `new` is counted
// toward one, and one of this size, made and dropped before each read,
// sets it off; its pages are never touched, so it costs no memory.
const kCollectionNudge = 64 << 20;

function nudgeCollection() {
  try {
    void new ArrayBuffer(kCollectionNudge);
  } catch {
    // A browser short of address space (a phone's 32-bit one) refuses it:
    // the slices then wait for a collection of the browser's own choosing.
  }
}

// The private files of the scripts: one a run, those of earlier runs
// removed when the next starts.
const kPrivatePrefix = 'csvtotav-script-';

// The names under which the module asks for the run's files: the worker's
// own, so that no name the user gives makes the script and the preview one.
const kPointListFile = 'points';
const kScriptFile = 'script';
const kPreviewFile = 'preview';

// The files of the current run, by the names the module asks for; open
// files by handle.
let inputs = new Map();   // name -> File
let outputs = new Map();  // name -> 'private', 'parts', 'preview' or 'discard'
let inputSize = 0;        // of the point list when the page's user chose it
let privateScript = null; // the run's private file: { folder, name, handle, access }
let scriptParts = [];     // the run's script as Blob parts, without one
const open = new Map();
let nextHandle = 1;

const browserFiles = {
  open(name) {
    const file = inputs.get(name);
    if (file === undefined) {
      return -kFileNotFound;
    }
    const handle = nextHandle++;
    open.set(handle, { file, size: inputSize, offset: 0, ahead: new Uint8Array(0), used: 0, reader: new FileReaderSync() });
    return handle;
  },
  create(name) {
    const target = outputs.get(name);
    if (target === undefined) {
      return -kPathNotFound;
    }
    const handle = nextHandle++;
    open.set(handle, { target });
    if (target === 'private') {
      privateScript.access.truncate(0);
    }
    if (target !== 'discard') {
      postMessage({ type: 'created', target: target === 'preview' ? 'preview' : 'script' });
    }
    return handle;
  },
  // The next bytes of the File, from a slice read synchronously (which only
  // a worker may do) kReadAhead bytes at a time.
  read(handle, heap, pointer, size) {
    const entry = open.get(handle);
    if (entry.used === entry.ahead.length) {
      nudgeCollection();
      const end = Math.min(entry.offset + kReadAhead, entry.size);
      try {
        entry.ahead = new Uint8Array(entry.reader.readAsArrayBuffer(entry.file.slice(entry.offset, end)));
      } catch (error) {
        // The File was changed since it was chosen (NotReadableError).
        return error.name === 'NotFoundError' ? -kFileNotFound : -kAccessDenied;
      }
      // A File moved or deleted since it was chosen reads as no bytes, with
      // no error: its size when it was chosen is the only witness.
      if (entry.ahead.length !== end - entry.offset) {
        return -kFileNotFound;
      }
      entry.used = 0;
      entry.offset = end;
    }
    const count = Math.min(size, entry.ahead.length - entry.used);
    heap.set(entry.ahead.subarray(entry.used, entry.used + count), pointer);
    entry.used += count;
    return count;
  },
  // The block is copied out of the module's memory and moved, not copied
  // again, to the page.
  write(handle, heap, pointer, size) {
    const entry = open.get(handle);
    if (entry.target === 'discard') {
      return 0;
    }
    if (entry.target === 'private') {
      // Straight from the module's memory to the disk, in place.
      try {
        const written = privateScript.access.write(heap.subarray(pointer, pointer + size), { at: entry.offset ?? 0 });
        entry.offset = (entry.offset ?? 0) + written;
        return written === size ? 0 : kDiskFull;
      } catch (error) {
        return error.name === 'QuotaExceededError' ? kDiskFull : kAccessDenied;
      }
    }
    const bytes = heap.slice(pointer, pointer + size);
    if (entry.target === 'parts') {
      scriptParts.push(new Blob([bytes]));
      return 0;
    }
    postMessage({ type: 'chunk', target: entry.target, bytes }, [bytes.buffer]);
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

// A private file for a run's script, open for writing; null where the
// origin has no private file system (a page from disk). Making one takes
// a tenth of a second or more, so the worker makes the next run's as soon
// as it can: at its start and after each run.
async function makePrivateScript() {
  let folder;
  try {
    folder = await navigator.storage.getDirectory();
  } catch {
    return null;
  }
  // A name no earlier worker's run took, even one cancelled a moment ago
  // whose file is still held.
  const name = `${kPrivatePrefix}${Date.now()}-${Math.random().toString(36).slice(2)}`;
  const handle = await folder.getFileHandle(name, { create: true });
  return { folder, name, handle, access: await handle.createSyncAccessHandle() };
}

function prepareNextScript() {
  const next = makePrivateScript();
  next.catch(() => {});  // the run that takes it reports the failure
  return next;
}

let nextPrivateScript = prepareNextScript();

// The files of earlier runs' scripts, which the page no longer offers.
async function removeEarlierScripts(current) {
  for await (const name of current.folder.keys()) {
    if (name.startsWith(kPrivatePrefix) && name !== current.name) {
      // One still open elsewhere (another tab's run) stays.
      await current.folder.removeEntry(name).catch(() => {});
    }
  }
}

// Where the script went, for the page: the private file or the Blob of the
// parts (null when it went to the page block by block, or nowhere).
async function finishScript() {
  if (privateScript !== null) {
    // No flush: that would wait for the disk (half a second at 500 MB),
    // and the page reads the file back through the same file system.
    privateScript.access.close();
    const file = await privateScript.handle.getFile();
    privateScript = null;
    return file;
  }
  if (outputs.get(kScriptFile) === 'parts') {
    const blob = new Blob(scriptParts, { type: 'application/octet-stream' });
    scriptParts = [];
    return blob;
  }
  return null;
}

// One message, one run: { file, size (the file's when chosen), preview
// (the module's PreviewMode), scriptTo ('disk' for a private file or Blob
// parts, 'nowhere' for a run of the whole preview alone), boxSize, colorCode, decimalSeparator (one
// byte's code), fieldSeparator, columns, quote, header }.
onmessage = async ({ data }) => {
  const module = await ready;
  inputs = new Map([[kPointListFile, data.file]]);
  inputSize = data.size;
  let scriptTarget = 'discard';
  if (data.scriptTo === 'disk') {
    try {
      privateScript = await nextPrivateScript;
    } catch (error) {
      nextPrivateScript = prepareNextScript();
      postMessage({ type: 'done', outcome: 1, message: `The browser refused its storage: ${error.message}` });
      return;
    }
    if (privateScript !== null) {
      // As each removal is, the whole is done as far as it can be.
      await removeEarlierScripts(privateScript).catch(() => {});
    }
    nextPrivateScript = privateScript !== null ? prepareNextScript() : Promise.resolve(null);
    scriptTarget = privateScript !== null ? 'private' : 'parts';
  }
  outputs = new Map([[kScriptFile, scriptTarget]]);
  if (data.preview) {
    outputs.set(kPreviewFile, 'preview');
  }
  try {
    const outcome = module.ccall(
      'csvtotav_page_run', 'number',
      ['string', 'string', 'string', 'number', 'string', 'string', 'number', 'string', 'string', 'string', 'number'],
      [kPointListFile, kScriptFile, kPreviewFile, data.preview, data.boxSize, data.colorCode, data.decimalSeparator,
        data.fieldSeparator, data.columns, data.quote, data.header ? 1 : 0]);
    const pointer = module._csvtotav_page_message();
    const size = module._csvtotav_page_message_size();
    const message = new TextDecoder().decode(module.HEAPU8.subarray(pointer, pointer + size));
    postMessage({
      type: 'done', outcome, message, script: await finishScript(),
      points: module._csvtotav_page_points(), failedLine: module._csvtotav_page_failed_line(),
    });
  } catch (error) {
    // The module aborted (its memory exhausted beyond what the run catches):
    // it cannot run again, and the page starts a new worker.
    postMessage({ type: 'done', outcome: -1, message: String(error), script: await finishScript().catch(() => null) });
  }
};
