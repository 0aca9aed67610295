// What the PC makes, screenshots and captures (GIF, APNG): offered as downloads,
// to share where the browser shares such a file (the Web Share API) and a
// screenshot to copy where it allows (the Clipboard API); the page's
// buttons for the PC's commands; the size they are made at.
import {compiledWasm} from './loading.js';
import {page, sendCommand} from './session.js';
import {settings} from './settings.js';
import {showNote} from './status.js';

const shareButton = document.getElementById('share');
const copyButton = document.getElementById('copy');
const CLIPBOARD = Boolean(navigator.clipboard && navigator.clipboard.write && window.ClipboardItem);

const made = {
  // The names of the files offered so far, PROGRAM-0001.png, ...: each new
  // module is given them as empty files where it makes its own, so that it
  // numbers its files on from them, as the PC does in a folder.
  offered: new Set(),
  shareable: null,  // the last file made, {program, file}, where the browser shares it
  copyable: null,   // the last screenshot, {program, file}, for the clipboard
};

export function takenNames(module) {
  for (const name of made.offered) {
    if (!module.FS.analyzePath(name).exists) module.FS.writeFile(name, new Uint8Array(0));
  }
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// A finished file the PC made, screenshot or capture, from its bytes,
// under the name its note gave it.
export function deliver(program, bytes, name, type) {
  made.offered.add(name);
  const file = new File([bytes], name, {type});
  download(file, name);
  made.shareable = navigator.canShare && navigator.canShare({files: [file]}) ? {program, file} : null;
  shareButton.disabled = !made.shareable;
  shareButton.title = made.shareable ? `share ${name}` : '';
  if (type === 'image/png') made.copyable = {program, file};
  // Shown once there is a screenshot to copy: a phone's side panel has no
  // room to spare for a button that cannot be used yet.
  copyButton.hidden = copyButton.disabled = !(CLIPBOARD && made.copyable);
  copyButton.title = made.copyable ? `copy ${made.copyable.file.name}` : '';
}

// The PC shoots the frame it holds; after the run, the program shoots the
// last frame it showed, which the page still shows.
export function screenshot() {
  if (page.run) {
    sendCommand('screenshot');
  } else if (page.shownModule) {
    takenNames(page.shownModule);  // those another module made since
    page.shownModule._page_screenshot();
  }
}

// Said as the PC says how a file went; a share the user called off says
// nothing.
function share() {
  if (!made.shareable) return;
  const {program, file} = made.shareable;
  navigator.share({files: [file], title: file.name}).then(
    () => showNote(program, `shared ${file.name}`),
    error => {
      if (!error || error.name !== 'AbortError') showNote(program, `${file.name} not shared: ${(error && error.message) || error}`);
    });
}

// The Clipboard API takes a PNG where the browser allows it (a secure page:
// localhost or https), to paste where people talk.
function copy() {
  if (!made.copyable) return;
  const {program, file} = made.copyable;
  navigator.clipboard.write([new ClipboardItem({'image/png': file})]).then(
    () => showNote(program, `copied ${file.name}`),
    error => showNote(program, `${file.name} not copied: ${(error && error.message) || error}`));
}

// The size of screenshots and captures: the query's, then the user's
// choice, from the next run on and for a screenshot after a run (a module
// is not called into while its program runs: it waits inside its turns).
export function offerSizes() {
  const captureSize = document.getElementById('capture-size');
  captureSize.value = settings.VGA_CAPTURE_SIZE || 'raw';
  captureSize.addEventListener('change', () => {
    settings.VGA_CAPTURE_SIZE = captureSize.value;
    if (!page.run && page.shownModule) page.shownModule.ccall('page_capture_size', 'string', ['string'], [captureSize.value]);
  });
}

export function offerCaptures() {
  for (const name of ['pause', 'capture', 'replay']) {
    document.getElementById(name).addEventListener('click', () => sendCommand(name));
  }
  document.getElementById('screenshot').addEventListener('click', screenshot);
  // Where the browser shares files at all, the button keeps its place from
  // the start, so that the picture does not move when there is one to share.
  shareButton.hidden = !navigator.canShare;
  shareButton.addEventListener('click', share);
  copyButton.addEventListener('click', copy);
}

// The writers of what the PC makes (the PNG and GIF writers, a replay's
// frames) are a module of their own, mode13.deferred.wasm, split from the
// programs' (web/split_captures.py): fetched and compiled once the first
// frame is shown, and made for a program's module at its first call into
// them. One asked for before it came is fetched there and then.
const WRITERS = 'mode13.deferred.wasm';
const writers = {code: null, coming: null};

export function fetchCaptureWriters() {
  writers.coming = writers.coming || compiledWasm(WRITERS).then(code => (writers.code = code), () => {
    writers.coming = null;
  });
}

// Emscripten's loader asks for them so (its loadSplitModule).
export function captureWriters(file, imports) {
  if (!writers.code) {
    // Only a synchronous request can answer a call made from WebAssembly.
    const request = new XMLHttpRequest();
    request.open('GET', WRITERS, false);
    request.overrideMimeType('text/plain; charset=x-user-defined');
    request.send();
    if (request.status !== 200) throw new Error(`cannot load ${WRITERS}`);
    writers.code = new WebAssembly.Module(Uint8Array.from(request.responseText, c => c.charCodeAt(0) & 0xff));
  }
  return [new WebAssembly.Instance(writers.code, imports), writers.code];
}

// What that loader says as it makes them, which is no message of the program's.
export function loaderLine(line) {
  return /^(placeholder function called: |instantiated deferred module)/.test(line);
}
