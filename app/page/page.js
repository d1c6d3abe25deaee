// The page: the window's controls in the browser. The run itself happens in
// a worker (csvtotav-worker.js defines csvtotavWorker, its whole code), so
// the page stays responsive and can cancel it.
'use strict';

const kMissingFileName = 'Missing file name';
const kScriptExtension = '.scr';
// The caption of the window's error box: its application title, derived
// from the program file's name CSVtoTav.
const kErrorCaption = 'Csvtotav';
// A run shows its progress and Cancel once it has taken this long.
const kProgressDelayMs = 400;

// How the worker's module draws the preview (PreviewMode): from a bounded
// sample of the points on every run, every box when the user asks.
const kPreviewSample = 1;
const kPreviewWhole = 2;
const kPreviewSampleSize = 2000;

// What the worker's module gives back (PageOutcome).
const kConverted = 0;
const kFailed = 1;
const kOptionsRefused = 2;
const kPreviewFailed = 3;

const byId = (id) => document.getElementById(id);
const inputName = byId('input-name');
const inputFile = byId('input-file');
const outputName = byId('output-name');
const boxSize = byId('box-size');
const colorCode = byId('color-code');
const decimalSeparator = byId('decimal-separator');
const fieldSeparator = byId('field-separator');
const columns = byId('columns');
const quote = byId('quote');
const header = byId('header');
const create = byId('create');
const progress = byId('progress');
const progressBar = byId('progress-bar');
const progressText = byId('progress-text');
const outcome = byId('outcome');
const preview = byId('preview');
const previewImage = byId('preview-image');
const previewCaption = byId('preview-caption');
const errorBox = byId('error-box');

let chosenFile = null;  // the point list File; null while none is chosen
// Its size when it was chosen. A File learns its size from the disk when
// first asked, and one moved or deleted by then says 0: this is what the
// worker's reads are held against.
let chosenSize = 0;
let saveHandle = null;  // the save-file picker's file for the output name, where the browser has one
let worker = null;      // started when a point list is chosen, again after a cancel
let run = null;         // the run under way
const objectUrls = [];  // of the last run's outputs, released at the next

// ---- The decimal separator ----

function utf8Length(text) {
  return new TextEncoder().encode(text).length;
}

// The browser's language's decimal separator, as the window takes the
// locale's: one that is not exactly one byte gives ".".
function languageDecimalSeparator() {
  const part = new Intl.NumberFormat(navigator.languages).formatToParts(1.5).find((p) => p.type === 'decimal');
  return part !== undefined && utf8Length(part.value) === 1 ? part.value : '.';
}

decimalSeparator.value = languageDecimalSeparator();
byId('separator-source').textContent =
  `from the browser's language (${navigator.languages[0] || navigator.language}); changeable`;

// ---- Names ----

// The script beside a point list, as csv2tav names it: the extension
// replaced by ".scr", or ".scr" appended where there is none (a leading
// "." starts no extension). "points.csv" gives "points.scr".
function defaultScriptName(name) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + kScriptExtension;
}

// The window's rule for a typed output name: it stays when the fourth
// character from the end (or the first, in a shorter name) is ".", and gains
// ".scr" otherwise. "out" gives "out.scr"; "out.txt" stays.
function withScriptExtension(name) {
  const characters = Array.from(name);
  if (characters.length === 0) {
    return name;
  }
  return characters[Math.max(characters.length - 4, 0)] === '.' ? name : name + kScriptExtension;
}

// Chromium saves no download whose name passes 250 bytes (the file system's
// 255, less what it appends while the bytes arrive), and silently replaces
// these characters, so the file would not be the one the page names.
const kLongestScriptName = 250;
const kCharactersNoFileTakes = '/\\:*?"<>|';

// Why the browser cannot save a download under `name`, or "".
function scriptNameProblem(name) {
  const cannot = 'The browser cannot save a file named';
  if (utf8Length(name) > kLongestScriptName) {
    const start = Array.from(name).slice(0, 20).join('');
    return `${cannot} "${start}…": its name is longer than ${kLongestScriptName} bytes.`;
  }
  for (const character of name) {
    const code = character.codePointAt(0);
    if (code < 32 || code === 127) {
      return `${cannot} "${shownText(name)}": its name holds a control character.`;
    }
    if (kCharactersNoFileTakes.includes(character)) {
      return `${cannot} "${name}": its name holds "${character}".`;
    }
  }
  if (/^[. ]*$/.test(name)) {
    return `${cannot} "${name}".`;
  }
  return '';
}

// A name's control characters as escapes (\x09), as the window's messages
// show them.
function shownText(text) {
  return text.replace(/[\x00-\x1f\x7f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);
}

// The preview's download beside a script: its ".scr" replaced by ".svg",
// any other name extended by it, so the two names always differ.
function previewName(scriptName) {
  return (scriptName.endsWith(kScriptExtension) ? scriptName.slice(0, -kScriptExtension.length) : scriptName) +
    '.svg';
}

function markMissing(box, missing) {
  box.classList.toggle('red', missing);
}

function chooseInput(file) {
  chosenFile = file;
  chosenSize = file.size;
  inputName.value = file.name;
  outputName.value = defaultScriptName(file.name);
  saveHandle = null;
  // The converter starts now, so that the click finds its module compiled
  // and its script's file made.
  worker ??= startWorker();
}

byId('choose-input').addEventListener('click', () => inputFile.click());
inputFile.addEventListener('change', () => {
  // A cancelled choice keeps the file chosen before, as the window does.
  if (inputFile.files.length > 0) {
    chooseInput(inputFile.files[0]);
  }
  // Choosing the same file again is a change too: after it was edited, only
  // a new File reads it.
  inputFile.value = '';
});
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) {
    chooseInput(event.dataTransfer.files[0]);
  }
});

outputName.addEventListener('input', () => {
  saveHandle = null;
});
outputName.addEventListener('change', () => {
  outputName.value = withScriptExtension(outputName.value);
});

// Where the browser has a save-file picker the script goes straight to the
// file chosen there; elsewhere the name is typed, and Create offers the
// script as a download under it.
byId('choose-output').addEventListener('click', async () => {
  if (typeof window.showSaveFilePicker !== 'function') {
    outputName.focus();
    outputName.select();
    return;
  }
  try {
    const handle = await window.showSaveFilePicker({
      suggestedName: outputName.value || undefined,
      types: [{ description: 'SCR file (*.scr)', accept: { 'application/octet-stream': [kScriptExtension] } }],
    });
    saveHandle = handle;
    outputName.value = handle.name;
  } catch (error) {
    if (error.name !== 'AbortError') {
      showError(String(error.message || error));
    }
  }
});

// The colour text is one line of the script, and csv2tav refuses a control
// byte in it; a text box would quietly turn a pasted line end into a space.
colorCode.addEventListener('paste', (event) => {
  const text = event.clipboardData.getData('text');
  const control = Array.from(text).find((c) => c.codePointAt(0) < 32);
  if (control !== undefined) {
    event.preventDefault();
    showError(`Tav color code cannot hold a control byte (below 32), but the pasted text holds byte ${
      control.codePointAt(0)}.`);
  }
});

// ---- The error box ----

function showError(text) {
  focusBeforeError = document.activeElement !== document.body ? document.activeElement : null;
  byId('error-caption').textContent = kErrorCaption;
  byId('error-text').textContent = text;
  errorBox.showModal();
  byId('error-ok').focus();
}

byId('error-ok').addEventListener('click', () => errorBox.close());
let focusBeforeError = null;
errorBox.addEventListener('close', () => (focusBeforeError ?? create).focus());

// ---- Outputs ----

// Where a run's script goes. The worker writes it to disk (a private file;
// Blob parts where there is none) and hands over the whole at the end. A
// file the save-file picker chose takes it only then, copied by the browser
// from the worker's file: the page never holds the script, the worker
// never waits for the page, and a run that did not finish leaves the
// picked file as it was.
class ScriptSink {
  constructor(name, handle) {
    this.name = name;
    this.handle = handle;
    this.created = false;
    this.failure = null;
  }

  open() {
    this.created = true;
  }

  // Copies the whole script into the picked file; a failure is kept.
  async save(script) {
    let writable = null;
    try {
      writable = await this.handle.createWritable();
      await writable.write(script);
      await writable.close();
    } catch (error) {
      this.failure = error;
      await writable?.abort().catch(() => {});
    }
  }
}

function link(blob, name, text, className) {
  const url = URL.createObjectURL(blob);
  objectUrls.push(url);
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = name;
  anchor.textContent = text;
  if (className) {
    anchor.className = className;
  }
  return anchor;
}

function releaseOutputs() {
  for (const url of objectUrls.splice(0)) {
    URL.revokeObjectURL(url);
  }
  outcome.replaceChildren();
  preview.hidden = true;
  previewImage.removeAttribute('src');
}

// The failure to pass the script on to its file, as the error box says it:
// the texts of the run's own failures to write (IoFailureMessage).
function writeFailureText(error) {
  return error && error.name === 'QuotaExceededError' ? 'I/O error 112.' : 'File access denied.';
}

// ---- The run ----

function startWorker() {
  const source = `(${csvtotavWorker.toString()})();`;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const started = new Worker(url);
  URL.revokeObjectURL(url);
  started.onmessage = ({ data }) => onWorkerMessage(data);
  started.onerror = (event) => {
    event.preventDefault();
    if (run === null) {
      // A converter started ahead of any run: the next run starts another,
      // and reports it if that fails too.
      started.terminate();
      if (worker === started) {
        worker = null;
      }
      return;
    }
    endRun({ outcome: -1, message: event.message || 'The page could not start its converter.' });
  };
  return started;
}

create.addEventListener('click', () => {
  if (run !== null) {
    return;
  }
  markMissing(outputName, false);
  markMissing(inputName, false);
  if (chosenFile === null || outputName.value === '') {
    if (chosenFile === null) {
      markMissing(inputName, true);
      inputName.value = kMissingFileName;
    }
    if (outputName.value === '') {
      markMissing(outputName, true);
      outputName.placeholder = kMissingFileName;
    }
    return;
  }
  outputName.placeholder = '';
  if (utf8Length(decimalSeparator.value) !== 1) {
    showError('The decimal separator must be one character of one byte, such as "." or ",".');
    return;
  }
  const name = outputName.value;
  if (saveHandle === null) {
    const problem = scriptNameProblem(name);
    if (problem !== '') {
      releaseOutputs();
      showError(problem);
      return;
    }
  }
  releaseOutputs();
  lastRun = {
    file: chosenFile,
    size: chosenSize,
    name,
    boxSize: boxSize.value,
    colorCode: colorCode.value,
    decimalSeparator: decimalSeparator.value.charCodeAt(0),
    fieldSeparator: fieldSeparator.value,
    columns: columns.value,
    quote: quote.value,
    header: header.checked,
  };
  startRun({ script: new ScriptSink(name, saveHandle) },
    { ...lastRun, preview: kPreviewSample, scriptTo: 'disk' });
});

// The settings of the last run, which the whole preview is drawn with.
let lastRun = null;

function startRun(state, message) {
  run = {
    ...state,
    previewParts: [],
    points: 0,
    progressTimer: setTimeout(() => {
      progress.hidden = false;
    }, kProgressDelayMs),
  };
  // Marked, not disabled: a disabled button would lose the focus.
  create.setAttribute('aria-disabled', 'true');
  progressBar.max = Math.max(message.size, 1);
  progressBar.value = 0;
  progressText.textContent = '';
  worker ??= startWorker();
  worker.postMessage(message);
}

// The whole preview, every box as csv2tav --svg draws it, from a second
// reading of the point list: only when asked, since it grows with the file.
function drawWholePreview() {
  if (run !== null || lastRun === null) {
    return;
  }
  startRun({ wholePreview: true }, { ...lastRun, preview: kPreviewWhole, scriptTo: 'nowhere' });
}

function onWorkerMessage(data) {
  if (run === null) {
    return;
  }
  switch (data.type) {
  case 'created':
    if (data.target === 'script' && run.script) {
      run.script.open();
    }
    break;
  case 'chunk':
    run.previewParts.push(new Blob([data.bytes]));
    break;
  case 'progress':
    run.points = data.points;
    progressBar.value = data.bytes;
    progressText.textContent = `${data.points.toLocaleString()} points read`;
    break;
  case 'done':
    endRun(data);
    break;
  }
}

byId('cancel').addEventListener('click', () => {
  if (run === null) {
    return;
  }
  // The run cannot be reached inside the module; the worker goes with it,
  // and the next run starts a new one.
  worker.terminate();
  worker = null;
  endRun({ outcome: -2, message: '' });
});

async function endRun(result) {
  const ended = run;
  clearTimeout(ended.progressTimer);
  progress.hidden = true;
  if (result.outcome === -1) {
    worker.terminate();
    worker = null;
  }
  if (ended.wholePreview) {
    await endWholePreview(ended, result);
    return;
  }
  const name = ended.script.name;
  const ran = result.outcome === kConverted || result.outcome === kPreviewFailed;
  // The worker's file of the script (or Blob, from disk); none after a cancel.
  const blob = result.script ?? null;
  let failure = result.outcome === kFailed || result.outcome === -1 ? result.message : '';
  const kept = blob === null || (await isReadable(blob));
  if (!kept && failure === '') {
    failure = `The browser could not keep the script (${megabytes(blob.size)} MB): it is not created.`;
  }
  const picked = ended.script.handle !== null;
  if (picked && failure === '' && ran && blob !== null) {
    await ended.script.save(blob);
    if (ended.script.failure !== null) {
      failure = writeFailureText(ended.script.failure);
    }
  }
  const whole = failure === '' && ran;
  // The points read, as csv2tav counts them: every one on a whole run, those
  // before the failing line (which the text names) on a failed one.
  const count = (n) => `${n.toLocaleString('en')} point${n === 1 ? '' : 's'}`;
  const points = result.points ?? ended.points;
  if (!kept) {
    outcome.textContent = `${name} is not created: the browser could not keep it.`;
  } else if (whole) {
    if (picked) {
      outcome.textContent = `Written to ${name}: ${count(points)}.`;
    } else {
      // Saved when the user asks, never by itself.
      outcome.append(`Created ${name}: ${count(points)}. `, link(blob, name, `Save ${name}`, 'save'));
    }
  } else if (ended.script.created) {
    let said = 'The run failed';
    if (result.outcome === -2) {
      said = `Cancelled after ${count(points)}`;
    } else if (result.failedLine > 0) {
      said = `The run failed at line ${result.failedLine.toLocaleString('en')}, after ${count(points)}`;
    }
    outcome.append(`${said}: the script is incomplete.`);
    if (picked) {
      outcome.append(` ${name} is left as it was.`);
    }
    if (blob !== null) {
      outcome.append(' ', link(blob, name, `${name} (incomplete)`, 'incomplete'));
    }
  } else if (result.outcome === -2) {
    outcome.textContent = 'Cancelled before the script was created.';
  }
  // A cancelled run's preview stops mid-box, no picture at all.
  if (ended.previewParts.length > 0 && result.outcome !== kOptionsRefused && result.outcome !== -2) {
    const picture = new Blob(ended.previewParts, { type: 'image/svg+xml' });
    if (await isReadable(picture)) {
      showPreview(picture, previewName(name), result.points ?? 0);
    }
  }
  run = null;
  create.removeAttribute('aria-disabled');
  if (result.outcome === kOptionsRefused || result.outcome === kPreviewFailed || failure !== '') {
    showError(failure || result.message);
  }
}

// Whether the browser still holds all of a Blob: past its storage limits it
// breaks the Blob, and only a read (or a failed download) tells.
async function isReadable(blob) {
  try {
    await blob.slice(Math.max(blob.size - 1, 0)).arrayBuffer();
    return true;
  } catch {
    return false;
  }
}

function megabytes(size) {
  return (size / 1048576).toFixed(0);
}

// The preview of a run: its sample shown, and a button that draws every box.
function showPreview(blob, name, points) {
  previewImage.src = link(blob, name, '').href;
  previewImage.hidden = false;
  const whole = document.createElement('button');
  whole.type = 'button';
  whole.id = 'whole-preview';
  whole.textContent = 'Draw every box as SVG';
  whole.addEventListener('click', drawWholePreview);
  const sampled = points > kPreviewSampleSize
    ? ` (${kPreviewSampleSize.toLocaleString('en')} of ${points.toLocaleString('en')} points, a sample)` : '';
  previewCaption.replaceChildren(`The boxes${sampled}. `, whole);
  preview.hidden = false;
}

async function endWholePreview(ended, result) {
  run = null;
  create.removeAttribute('aria-disabled');
  if (result.outcome === -2) {
    return;
  }
  if (result.outcome !== kConverted) {
    showError(result.message);
    return;
  }
  const blob = new Blob(ended.previewParts, { type: 'image/svg+xml' });
  if (!(await isReadable(blob))) {
    showError(`The browser could not keep the picture (${megabytes(blob.size)} MB).`);
    return;
  }
  const name = previewName(lastRun.name);
  const anchor = link(blob, name, name);
  previewCaption.append(' ', anchor);
  anchor.click();
}
