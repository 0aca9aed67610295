// Photos given to the page, converted for a program in the page itself:
// loaded by page.js with the first photo, it starts the converter's worker
// (photo_converter.js and its WebAssembly, fetched then), hands it each
// file and gives back the converted picture file's bytes.
'use strict';

let converterWorker = null;
const awaited = new Map();  // request number -> {resolve, reject, name}
let requests = 0;

function failAll(error) {
  for (const {reject} of awaited.values()) reject(error);
  awaited.clear();
  // A worker that could not be loaded is made afresh for the next photo.
  converterWorker.terminate();
  converterWorker = null;
}

function worker() {
  if (converterWorker) return converterWorker;
  converterWorker = new Worker('photo_converter.js');
  converterWorker.onmessage = ({data}) => {
    const request = awaited.get(data.id);
    awaited.delete(data.id);
    if (data.broken) {
      failAll(new Error('the photo converter could not be loaded'));
      if (request && data.problem) request.reject(new Error(`${request.name}: ${data.problem}`));
      else if (request) request.reject(new Error('the photo converter could not be loaded'));
      return;
    }
    if (!request) return;
    if (data.bytes) {
      // For the page's cost report.
      window.lastConversion = {name: request.name, width: data.width, height: data.height, decodeMs: data.decodeMs, convertMs: data.convertMs};
      request.resolve(data);
    }
    else if (data.unreadable) request.reject(new Error(`${request.name}: this browser cannot read it`));
    else request.reject(new Error(`${request.name}: ${data.problem}`));
  };
  converterWorker.onerror = event => {
    event.preventDefault();
    failAll(new Error('the photo converter could not be loaded'));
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
