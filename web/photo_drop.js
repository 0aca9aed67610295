// Photos given to the page, converted for a program in the page itself:
// loaded by page.js with the first photo, it starts the converter's worker
// (photo_converter.js and its WebAssembly, fetched then), hands it each
// file and gives back the converted picture file's bytes. It also puts the
// converter's options beside "your picture": as one changes, page.js
// converts the photo again (window.photoOptionsChanged).
'use strict';

// The panel: each control and the mode13-picture option it stands for.
const OPTION_CHOICES = {
  shape: [['keep shape', 'its shape kept'], ['fill', '--fill: the middle, the sides cut off'],
          ['stretch', '--stretch: filling the box, shape lost']],
  scaling: [['auto', 'smoothed, a small icon\'s pixels repeated'], ['smooth', '--smooth'], ['nearest', '--nearest: pixels repeated']],
  dither: [['no dithering', '--dither none'], ['diffusion', '--dither diffusion'], ['ordered', '--dither ordered: a pattern that turns with it']],
};
const photoOptions = {shape: 0, scaling: 0, dither: 1, amount: 1, colours: 0};

function optionsPanel() {
  const panel = document.createElement('span');
  panel.id = 'photo-options';
  panel.title = "how your photo is converted, as mode13-picture's options";
  // The program gets the keys again once a choice is made.
  const changed = event => {
    event.target.blur();
    if (window.photoOptionsChanged) window.photoOptionsChanged();
  };
  for (const [name, choices] of Object.entries(OPTION_CHOICES)) {
    const select = document.createElement('select');
    select.id = 'photo-' + name;
    choices.forEach(([text, title], value) => select.add(Object.assign(new Option(text, String(value)), {title})));
    select.value = String(photoOptions[name]);
    select.addEventListener('change', event => {
      photoOptions[name] = Number(select.value);
      amount.disabled = photoOptions.dither === 0;
      changed(event);
    });
    panel.append(select);
  }
  const amount = Object.assign(document.createElement('input'),
                               {type: 'range', id: 'photo-amount', min: '0', max: '1', step: '0.05', value: '1',
                                title: '--dither-amount: how much dithering'});
  amount.addEventListener('change', event => {
    photoOptions.amount = Number(amount.value);
    changed(event);
  });
  const colours = Object.assign(document.createElement('input'),
                                {type: 'number', id: 'photo-colours', min: '2', max: '255', placeholder: 'all',
                                 title: '--colours: at most this many besides the background (empty: all)'});
  colours.addEventListener('change', event => {
    const count = Math.round(Number(colours.value));
    photoOptions.colours = colours.value !== '' && count >= 2 ? Math.min(count, 255) : 0;
    colours.value = photoOptions.colours ? String(photoOptions.colours) : '';
    changed(event);
  });
  const colourLabel = document.createElement('label');
  colourLabel.append('colours ', colours);
  panel.append(amount, colourLabel);
  return panel;
}

document.querySelector('header label.picture').after(optionsPanel());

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
// picture file named `picture` ("Q'Varen.Cel", "texture.PCX"), with the
// panel's options. Rejects with a one-line message that names the file.
window.convertPhoto = (file, picture) => new Promise((resolve, reject) => {
  const id = ++requests;
  awaited.set(id, {resolve, reject, name: file.name});
  worker().postMessage({id, file, picture, options: Object.assign({}, photoOptions)});
});
