// Photos given to the page, converted for a program in the page itself:
// loaded by page.js with the first photo, it starts the converter's worker
// (photo_converter.js and its WebAssembly, fetched then), hands it each
// file and gives back the converted picture file's bytes.
'use strict';

let converterWorker = null;
const awaited = new Map();  // request number -> {resolve, reject, name}
let requests = 0;

// Each photo waiting fails with `reason`, and the worker goes: the next
// photo makes a new one (fetched afresh if it could not be loaded).
function failAll(reason) {
  for (const {reject, name} of awaited.values()) reject(new Error(`${name}: ${reason}`));
  awaited.clear();
  converterWorker.terminate();
  converterWorker = null;
}

function answered({data}) {
  const request = awaited.get(data.id);
  awaited.delete(data.id);
  if (request && data.bytes) {
    // For the page's cost report.
    window.lastConversion = {name: request.name, width: data.width, height: data.height,
                             decodeMs: data.decodeMs, convertMs: data.convertMs};
    request.resolve(data);
  } else if (request && data.unreadable) {
    request.reject(new Error(`${request.name}: not a picture this browser can read`));
  } else if (request && data.problem) {
    request.reject(new Error(`${request.name}: ${data.problem}`));
  } else if (request) {
    awaited.set(data.id, request);  // failed with the others below
  }
  if (data.broken) failAll('the photo converter could not be loaded');
}

function worker() {
  if (converterWorker) return converterWorker;
  converterWorker = new Worker('photo_converter.js');
  converterWorker.onmessage = answered;
  converterWorker.onerror = event => {
    event.preventDefault();
    failAll('the photo converter could not be loaded');
  };
  return converterWorker;
}

// Resolves to {bytes, width, height, decodeMs, convertMs}: `file` as the
// picture file named `picture` ("Q'Varen.Cel", "texture.PCX"). Rejects
// with a one-line message that names the file.
window.convertPhoto = (file, picture) => new Promise((resolve, reject) => {
  const id = ++requests;
  awaited.set(id, {resolve, reject, name: file.name});
  worker().postMessage({id, file, picture});
});
