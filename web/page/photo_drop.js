// Photos given to the page, converted for a program in the page itself:
// a module of its own, loaded with the first photo (pictures.js), it starts
// the converter's worker (photo_converter.js and its WebAssembly, fetched
// then), hands it each file and gives back the converted picture file's
// bytes. It also puts the converter's options beside the status: as one
// changes, the page converts the photo again.
import {exposeConversion} from './exposed.js';

// The panel: each control, its label and the mode13-picture option it
// stands for.
const OPTION_CHOICES = {
  shape: [['keep shape', 'its shape kept'], ['fill', '--fill: the middle, the sides cut off'],
          ['stretch', '--stretch: filling the box, shape lost']],
  scaling: [['auto', 'smoothed, a small icon\'s pixels repeated'], ['smooth', '--smooth'], ['nearest', '--nearest: pixels repeated']],
  dither: [['none', '--dither none'], ['diffusion', '--dither diffusion'], ['ordered', '--dither ordered: a pattern that turns with it']],
};
const OPTION_LABELS = {shape: 'shape', scaling: 'scaling', dither: 'dithering', amount: 'amount', colours: 'colours'};
const photoOptions = {shape: 0, scaling: 0, dither: 1, amount: 1, colours: 0};

// Each control with its name beside it, which is also its accessible name.
function labelled(name, control) {
  const label = document.createElement('label');
  label.className = 'option';
  label.append(Object.assign(document.createElement('span'), {textContent: OPTION_LABELS[name]}), control);
  return label;
}

// The controls, each calling `changed` with its event once it has set its
// option.
function choiceControl(name, choices, changed) {
  const select = document.createElement('select');
  select.id = 'photo-' + name;
  choices.forEach(([text, title], value) => select.add(Object.assign(new Option(text, String(value)), {title})));
  select.value = String(photoOptions[name]);
  select.addEventListener('change', event => {
    photoOptions[name] = Number(select.value);
    changed(event);
  });
  return select;
}

function amountControl(changed) {
  const amount = Object.assign(document.createElement('input'),
                               {type: 'range', id: 'photo-amount', min: '0', max: '1', step: '0.05', value: '1',
                                title: '--dither-amount: how much dithering'});
  amount.addEventListener('change', event => {
    photoOptions.amount = Number(amount.value);
    changed(event);
  });
  return amount;
}

function coloursControl(changed) {
  const colours = Object.assign(document.createElement('input'),
                                {type: 'number', id: 'photo-colours', min: '2', max: '255', placeholder: 'all',
                                 title: '--colours: at most this many besides the background (empty: all)'});
  colours.addEventListener('change', event => {
    const count = Math.round(Number(colours.value));
    photoOptions.colours = colours.value !== '' && count >= 2 ? Math.min(count, 255) : 0;
    colours.value = photoOptions.colours ? String(photoOptions.colours) : '';
    changed(event);
  });
  return colours;
}

// In the status line, below the picture, where it moves nothing: with a
// keyboard and a fine pointer open in a row of its own beside the status;
// on a touch screen behind its summary, opened where it has room (in the
// column beside the picture on a phone on its side, over the rest of it).
// `optionsChanged` is called as one changes.
function optionsPanel(optionsChanged) {
  const panel = document.createElement('details');
  panel.id = 'photo-options';
  panel.open = !document.body.classList.contains('touch');
  panel.title = "how your photo is converted, as mode13-picture's options";
  const summary = document.createElement('summary');
  summary.textContent = 'photo options';
  const options = document.createElement('div');
  options.className = 'options';
  panel.append(summary, options);
  // The program gets the keys again once a choice is made.
  const changed = event => {
    event.target.blur();
    optionsChanged();
  };
  const amount = amountControl(changed);
  for (const [name, choices] of Object.entries(OPTION_CHOICES)) {
    const select = choiceControl(name, choices, changed);
    // No dithering has no amount.
    if (name === 'dither') select.addEventListener('change', () => { amount.disabled = photoOptions.dither === 0; });
    options.append(labelled(name, select));
  }
  options.append(labelled('amount', amount), labelled('colours', coloursControl(changed)));
  return panel;
}

const conversions = {
  worker: null,
  awaited: new Map(),  // request number -> {resolve, reject, name}
  requests: 0,
};

// Each photo waiting fails with `reason`, and the worker goes: the next
// photo makes a new one (fetched afresh if it could not be loaded).
function failAll(reason) {
  for (const {reject, name} of conversions.awaited.values()) reject(new Error(`${name}: ${reason}`));
  conversions.awaited.clear();
  conversions.worker.terminate();
  conversions.worker = null;
}

function answered({data}) {
  const request = conversions.awaited.get(data.id);
  conversions.awaited.delete(data.id);
  if (request && data.bytes) {
    exposeConversion({name: request.name, width: data.width, height: data.height,
                      decodeMs: data.decodeMs, convertMs: data.convertMs});
    request.resolve(data);
  } else if (request && data.unreadable) {
    request.reject(new Error(`${request.name}: not a picture this browser can read`));
  } else if (request && data.problem) {
    request.reject(new Error(`${request.name}: ${data.problem}`));
  } else if (request) {
    conversions.awaited.set(data.id, request);  // failed with the others below
  }
  if (data.broken) failAll('the photo converter could not be loaded');
}

function worker() {
  if (conversions.worker) return conversions.worker;
  conversions.worker = new Worker('photo_converter.js');
  conversions.worker.onmessage = answered;
  conversions.worker.onerror = event => {
    event.preventDefault();
    failAll('the photo converter could not be loaded');
  };
  return conversions.worker;
}

// Resolves to {bytes, width, height, decodeMs, convertMs}: `file` as the
// picture file named `picture` (a program's, programs/NAME.json), with the
// panel's options. Rejects with a one-line message that names the file.
function convertPhoto(file, picture) {
  return new Promise((resolve, reject) => {
    const id = ++conversions.requests;
    conversions.awaited.set(id, {resolve, reject, name: file.name});
    worker().postMessage({id, file, picture, options: Object.assign({}, photoOptions)});
  });
}

// Puts the panel beside the status; returns convertPhoto.
export function startPhotoDrop(optionsChanged) {
  document.getElementById('note').after(optionsPanel(optionsChanged));
  return convertPhoto;
}
