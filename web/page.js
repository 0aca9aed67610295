// The page around the two programs: which one runs, on which picture, with
// which settings; the keyboard, the sharp 4:3 view, fullscreen, screenshots
// and the exit status.
'use strict';

const PROGRAMS = {
  rotate: {picture: "Q'Varen.Cel", ends: 'release Esc to end', pattern: /\.cel$/i},
  torvex: {picture: 'texture.PCX', ends: 'type q to end', pattern: /\.pcx$/i},
};
// Query parameters and the machine's settings they stand for.
const SETTINGS = {frames: 'VGA_FRAMES', keys: 'VGA_KEYS', fps: 'VGA_FPS'};

const frame = document.getElementById('frame');
const view = document.getElementById('view');
const screenBox = document.getElementById('screen');
const statusLine = document.getElementById('status');
const againButton = document.getElementById('again');
const problemList = document.getElementById('problems');

const factories = {};   // program -> promise of its module factory
const compiled = {};    // program -> promise of its compiled WebAssembly module
const pictures = {};    // program -> promise of {name, bytes}, ours or the user's
const ours = {};        // program -> the bytes of our picture, once fetched
let running = null;     // {program, module}
let chosen = 'rotate';
let layoutModule = null;  // the latest program loaded, which lays the view out
const settings = {};    // VGA_* name -> value, from the query string

// ---- loading -------------------------------------------------------------

// Keeps a promise under key, and forgets it if it fails, so that starting
// again tries afresh instead of meeting the same failure.
function remember(table, key, promise) {
  const kept = promise.catch(error => {
    if (table[key] === kept) delete table[key];
    throw error;
  });
  table[key] = kept;
  return kept;
}

// The program's script and its compiled WebAssembly, each fetched once.
function loadProgram(program) {
  if (!factories[program]) {
    remember(factories, program, new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = program + '.js';
      script.onload = () => resolve(window['start_' + program]);
      script.onerror = () => reject(new Error('cannot load ' + script.src));
      document.head.appendChild(script);
    }));
  }
  if (!compiled[program]) {
    const wasm = program + '.wasm';
    // Compiled while it arrives, where the server names its type.
    remember(compiled, program, WebAssembly.compileStreaming(fetch(wasm))
      .catch(() => fetch(wasm).then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes))));
  }
  return Promise.all([factories[program], compiled[program]]);
}

function ourPicture(program) {
  const name = PROGRAMS[program].picture;
  return fetch('pictures/' + encodeURIComponent(name))
    .then(r => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('cannot load our ' + name))))
    .then(buffer => ({name: name + ' (ours)', bytes: (ours[program] = new Uint8Array(buffer))}));
}

function picture(program) {
  if (!pictures[program]) remember(pictures, program, ourPicture(program));
  return pictures[program];
}

// ---- settings --------------------------------------------------------------

// Reads the query string. Returns the program asked for and lists every
// parameter that is not understood; values are checked once a module is
// there, by the machine's own reader.
function readQuery() {
  const problems = [];
  let program = 'rotate';
  for (const [name, value] of new URLSearchParams(location.search)) {
    if (name === 'program') {
      if (Object.hasOwn(PROGRAMS, value)) program = value;
      else problems.push(`program: '${value}' is not rotate or torvex`);
    } else if (Object.hasOwn(SETTINGS, name)) {
      settings[SETTINGS[name]] = value;
    } else {
      problems.push(`${name}: not a setting of this page (program, frames, keys, fps)`);
    }
  }
  return {program, problems};
}

// Every malformed setting, each named by its query parameter.
function settingProblems(module) {
  const problems = [];
  for (const [parameter, variable] of Object.entries(SETTINGS)) {
    if (!(variable in settings)) continue;
    const error = module.ccall('setting_error', 'string', ['string', 'string'], [variable, settings[variable]]);
    if (error) problems.push(error.replace(variable, parameter));
  }
  return problems;
}

function showProblems(problems) {
  problemList.replaceChildren(...problems.map(text => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

// ---- running ---------------------------------------------------------------

function setStatus(text, canStartAgain) {
  statusLine.textContent = text;
  document.title = text + ' - mode13';
  againButton.hidden = !canStartAgain;
}

function stopRunning() {
  if (!running) return;
  // A stopped module is never woken again and is dropped with its page turn.
  running.module.stopped = true;
  running.module.keyQueue = null;
  running = null;
}

let starts = 0;  // the latest start wins over any still loading

async function start(program, queryProblems = []) {
  stopRunning();
  window.frameCount = undefined;  // counts this run's presents, from none
  const token = ++starts;
  chosen = program;
  for (const p of Object.keys(PROGRAMS)) {
    document.getElementById('program-' + p).setAttribute('aria-pressed', String(p === program));
  }
  setStatus(program + ': loading', false);
  const messages = [];
  let module, pic;
  try {
    let factory, wasmModule;
    [[factory, wasmModule], pic] = await Promise.all([loadProgram(program), picture(program)]);
    // A module that cannot be made never calls receive: its failure ends
    // the wait instead.
    let cannotInstantiate;
    const instantiateFailed = new Promise((_, reject) => { cannotInstantiate = reject; });
    module = await Promise.race([instantiateFailed, factory({
      canvas: frame,
      keyQueue: [],
      noInitialRun: true,
      // The C library reads its environment as the module starts.
      preRun: [m => Object.assign(m.ENV, settings)],
      onFrame: frameDrawn,
      print: line => messages.push(line),
      printErr: line => messages.push(line),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasmModule, imports).then(instance => receive(instance), cannotInstantiate);
        return {};
      },
    })]);
  } catch (error) {
    if (token === starts) setStatus(`${program} could not be loaded: ${error.message || error}`, true);
    return;
  }
  if (token !== starts) return;
  layoutModule = module;
  const problems = queryProblems.concat(settingProblems(module));
  showProblems(problems);
  if (problems.length) {
    setStatus(`${program} was not started: its settings are malformed (listed below)`, false);
    return;
  }
  module.FS.writeFile(PROGRAMS[program].picture, pic.bytes);
  const run = {program, module};
  running = run;
  setStatus(`${program} is running on ${pic.name}: ${PROGRAMS[program].ends}`, false);
  let status;
  try {
    status = await module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  } catch (e) {
    if (!e || e.name !== 'ExitStatus') {
      if (running === run) {
        running = null;
        setStatus(`${program} failed: ${(e && e.message) || e}`, true);
      }
      return;
    }
    status = e.status;
  }
  if (running !== run) return;
  running = null;
  // A file of the user's that the program could not start on is dropped,
  // so that starting again runs on our picture.
  if (status !== 0 && window.frameCount === undefined && pic.bytes !== ours[program]) {
    delete pictures[program];
    messages.unshift(`${pic.name}: ${program} cannot read it; starting again runs on our picture`);
  }
  showProblems(messages);
  setStatus(`${program} ended: exit status ${status}`, true);
  window.lastRun = {program, picture: pic.name, status};
}

// `number` counts the presents; 0 is the blank screen of the mode set. The
// view is redrawn once an animation frame, however many presents came.
let viewPending = false;
function frameDrawn(number) {
  if (number > 0) window.frameCount = number;
  if (viewPending) return;
  viewPending = true;
  requestAnimationFrame(() => {
    viewPending = false;
    drawView();
    if (window.frameCount && window.firstFrameMs === undefined) window.firstFrameMs = performance.now();
  });
}

// ---- the view: whole-number prescale, then a smooth fit into 4:3 ----------

const prescaled = document.createElement('canvas');

function drawView() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(view.clientWidth * ratio));
  const height = Math.max(1, Math.round(view.clientHeight * ratio));
  if (view.width !== width || view.height !== height) {
    view.width = width;
    view.height = height;
  }
  const out = view.getContext('2d');
  out.fillStyle = '#000';
  out.fillRect(0, 0, width, height);
  // Until a program has loaded there is nothing to show, and nothing to ask.
  if (!layoutModule) return;
  // The box and the whole-number prescale, as the window lays them out.
  const [boxX, boxY, boxWidth, boxHeight, kx, ky] =
      [0, 1, 2, 3, 4, 5].map(figure => layoutModule._view_layout(width, height, figure));
  // Just larger than the box, so the smoothing only ever shrinks it by less
  // than half and blurs at most one pixel along each edge.
  if (prescaled.width !== 320 * kx || prescaled.height !== 200 * ky) {
    prescaled.width = 320 * kx;
    prescaled.height = 200 * ky;
  }
  const pre = prescaled.getContext('2d');
  pre.imageSmoothingEnabled = false;
  pre.drawImage(frame, 0, 0, prescaled.width, prescaled.height);
  out.imageSmoothingEnabled = true;
  out.imageSmoothingQuality = 'high';
  out.drawImage(prescaled, boxX, boxY, boxWidth, boxHeight);
}

new ResizeObserver(drawView).observe(view);

// ---- keys --------------------------------------------------------------------

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else screenBox.requestFullscreen().catch(() => {});
}

function onKey(event) {
  const down = event.type === 'keydown';
  if (down && (event.code === 'F11' || (event.altKey && event.code === 'Enter'))) {
    event.preventDefault();
    toggleFullscreen();
    return;
  }
  if (!running) return;
  // The key's character, and unshifted as far as the page can tell.
  const types = [...event.key].length === 1;
  const text = types ? event.key.codePointAt(0) : 0;
  const layout = types ? event.key.toLowerCase().codePointAt(0) : 0;
  const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
                    (event.getModifierState('NumLock') ? 4 : 0);
  running.module.keyQueue.push({code: event.code, down, text, layout, modifiers});
  // The program has the keyboard, but the browser keeps its own shortcuts.
  if (!event.ctrlKey && !event.metaKey) event.preventDefault();
}
window.addEventListener('keydown', onKey);
window.addEventListener('keyup', onKey);

// ---- the user's pictures -------------------------------------------------------

// A .cel goes to rotate and a .pcx to torvex; any other file is a photo
// for the program on screen, converted in the page (photo_drop.js) while
// the program runs on. The program then starts again on it; a file that
// cannot be converted is named, and changes nothing.
function usePicture(file) {
  const program = Object.keys(PROGRAMS).find(p => PROGRAMS[p].pattern.test(file.name));
  if (program) {
    remember(pictures, program, file.arrayBuffer().then(buffer => ({name: file.name, bytes: new Uint8Array(buffer)})));
    start(program);
    return;
  }
  const target = chosen, token = ++photos;
  showProblems([`${file.name}: converting it for ${target}`]);
  photoConverter().then(convert => convert(file, PROGRAMS[target].picture)).then(converted => {
    if (token !== photos) return;
    remember(pictures, target, Promise.resolve({name: file.name, bytes: converted.bytes}));
    if (chosen === target) start(target);
    else showProblems([`${file.name}: converted for ${target}`]);
  }, error => {
    if (token === photos) showProblems([error.message]);
  });
}

let photos = 0;  // the latest photo wins over any still converting
let photoDrop = null;  // promise of convertPhoto, once photo_drop.js is loaded
function photoConverter() {
  if (!photoDrop) {
    photoDrop = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'photo_drop.js';
      script.onload = () => resolve(window.convertPhoto);
      script.onerror = () => {
        script.remove();
        photoDrop = null;  // tried afresh with the next photo
        reject(new Error('the photo converter could not be loaded'));
      };
      document.head.appendChild(script);
    });
  }
  return photoDrop;
}

document.getElementById('picture').addEventListener('change', event => {
  if (event.target.files.length) usePicture(event.target.files[0]);
  event.target.value = '';  // the same file chosen again is a new choice
  event.target.blur();
});
window.addEventListener('dragover', event => {
  event.preventDefault();
  screenBox.classList.add('dropping');
});
window.addEventListener('dragleave', () => screenBox.classList.remove('dropping'));
window.addEventListener('drop', event => {
  event.preventDefault();
  screenBox.classList.remove('dropping');
  if (event.dataTransfer.files.length) usePicture(event.dataTransfer.files[0]);
});

// ---- buttons ---------------------------------------------------------------------

for (const p of Object.keys(PROGRAMS)) {
  document.getElementById('program-' + p).addEventListener('click', event => {
    event.target.blur();
    start(p);
  });
}
againButton.addEventListener('click', () => start(chosen));
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
document.getElementById('screenshot').addEventListener('click', () => {
  frame.toBlob(blob => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `${chosen}-${String(window.frameCount || 0).padStart(6, '0')}.png`;  // named by its frame, as the recordings are
    link.click();
    URL.revokeObjectURL(link.href);
  }, 'image/png');
});

const query = readQuery();
start(query.program, query.problems);
