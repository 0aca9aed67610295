// The page around the two programs: which one runs, on which picture, with
// which settings; the keyboard and the keys on screen, the PC's own commands
// (pause, screenshot, GIF capture; step, back and the speeds in study.js),
// the sharp 4:3 view (its other looks in study.js), fullscreen and the
// exit status; offline, through its service worker.
'use strict';

// The keys on screen: each a list of key events as a keyboard sends them,
// pressed in order and released in reverse. Q is Shift with q.
const ESC = {code: 'Escape', text: 0, layout: 0};
const SHIFT = {code: 'ShiftLeft', text: 0, layout: 0, modifiers: 8};
const PROGRAMS = {
  rotate: {picture: "Q'Varen.Cel", ends: 'release Esc to end', pattern: /\.cel$/i,
           keys: {Esc: [ESC]}},
  torvex: {picture: 'texture.PCX', ends: 'type q to end', pattern: /\.pcx$/i,
           keys: {q: [{code: 'KeyQ', text: 113, layout: 113}],
                  Q: [SHIFT, {code: 'KeyQ', text: 81, layout: 113, modifiers: 8}]}},
};
// Query parameters and the machine's settings they stand for.
const SETTINGS = {frames: 'VGA_FRAMES', keys: 'VGA_KEYS', fps: 'VGA_FPS', aspect: 'VGA_ASPECT', speed: 'VGA_SPEED',
                  look: 'VGA_LOOK', capture_size: 'VGA_CAPTURE_SIZE', replay_seconds: 'VGA_REPLAY_SECONDS'};

const frame = document.getElementById('frame');
const view = document.getElementById('view');
const pictureArea = document.getElementById('picture-area');
const screenBox = document.getElementById('screen');
const statusLine = document.getElementById('status');
const againButton = document.getElementById('again');
const oursButton = document.getElementById('ours');
const problemList = document.getElementById('problems');
const pauseButton = document.getElementById('pause');
const captureButton = document.getElementById('capture');
const replayButton = document.getElementById('replay');
const shareButton = document.getElementById('share');
const keyBar = document.getElementById('keys');
const showKeysButton = document.getElementById('show-keys');

const factories = {};   // module -> promise of its factory
const compiled = {};    // module -> promise of its compiled WebAssembly
const pictures = {};    // program -> promise of {name, bytes, from}: 'ours', 'photo' or 'file' (the user's own CEL or PCX)
const ours = {};        // program -> the bytes of our picture, once fetched
let photo = null;       // the user's photo (a File), converted for whichever program runs, until ours is chosen again
let running = null;     // {program, module}
let chosen = 'rotate';
let layoutModule = null;  // the latest program loaded, which lays the view out and knows the PC's keys
let shownModule = null;   // the program whose frame the canvas shows, which shoots it after its run
let machineState = {paused: false, capturing: false};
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

// The module holding both programs on one PC (both_programs.cpp): its
// script and its compiled WebAssembly, each fetched once; each start makes
// a fresh instance of it, told which program to run.
const MODULE = 'mode13';
function loadProgram() {
  if (!factories[MODULE]) {
    remember(factories, MODULE, new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = MODULE + '.js';
      script.onload = () => resolve(window['start_' + MODULE]);
      script.onerror = () => {
        script.remove();
        reject(new Error('cannot load ' + script.src));
      };
      document.head.appendChild(script);
    }));
  }
  if (!compiled[MODULE]) {
    const wasm = MODULE + '.wasm';
    // Compiled while it arrives, where the server names its type.
    remember(compiled, MODULE, WebAssembly.compileStreaming(fetch(wasm))
      .catch(() => fetch(wasm).then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes))));
  }
  return Promise.all([factories[MODULE], compiled[MODULE]]);
}

// The capture writers (the PNG and GIF writers, a replay's frames) are a
// module of their own, mode13.deferred.wasm: fetched and compiled once the
// first frame is shown, and made for a program's module when it first
// calls into them. Asked for before it came, it is fetched there and then.
let deferredCode = null;  // the compiled module, once it has come
let deferredFetch = null;
function fetchDeferredCode() {
  const wasm = MODULE + '.deferred.wasm';
  deferredFetch = deferredFetch || WebAssembly.compileStreaming(fetch(wasm))
    .catch(() => fetch(wasm).then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)))
    .then(code => (deferredCode = code), () => { deferredFetch = null; });
}
function deferredInstance(file, imports) {
  if (!deferredCode) {
    // Only a synchronous request can answer a call made from WebAssembly.
    const request = new XMLHttpRequest();
    request.open('GET', file, false);
    request.overrideMimeType('text/plain; charset=x-user-defined');
    request.send();
    if (request.status !== 200) throw new Error(`cannot load ${file}`);
    deferredCode = new WebAssembly.Module(Uint8Array.from(request.responseText, c => c.charCodeAt(0) & 0xff));
  }
  return [new WebAssembly.Instance(deferredCode, imports), deferredCode];
}
// What Emscripten's loader says as it makes it, which is no message of the program's.
const DEFERRED_LINES = /^(placeholder function called: |instantiated deferred module)/;

function ourPicture(program) {
  const name = PROGRAMS[program].picture;
  const bytes = ours[program] ? Promise.resolve(ours[program]) : fetch('pictures/' + encodeURIComponent(name))
    .then(r => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('cannot load our ' + name))))
    .then(buffer => (ours[program] = new Uint8Array(buffer)));
  return bytes.then(bytes => ({name: name + ' (ours)', bytes, from: 'ours'}));
}

// The photo as the program's picture file, converted in the page
// (photo_drop.js); a failure is one line that begins with the photo's name.
function convertedPhoto(program, file) {
  return photoConverter().then(convert => convert(file, PROGRAMS[program].picture)).then(
    converted => ({name: file.name, bytes: converted.bytes, from: 'photo'}),
    error => Promise.reject(error.message.startsWith(file.name + ': ') ? error : new Error(`${file.name}: ${error.message}`)));
}

function picture(program) {
  if (!pictures[program]) remember(pictures, program, photo ? convertedPhoto(program, photo) : ourPicture(program));
  return pictures[program];
}

// ---- settings --------------------------------------------------------------

const notAProgram = name => `"${name}" is not a program: rotate or torvex`;

// Reads the query string. Returns the program asked for and each problem,
// {parameter, kind, value, line}: a program that is not one, a parameter that is
// not a setting; values are checked once a module is there, by the
// machine's own reader.
function readQuery() {
  const problems = [];
  let program = 'rotate';
  for (const [name, value] of new URLSearchParams(location.search)) {
    if (name === 'program') {
      if (Object.hasOwn(PROGRAMS, value)) program = value;
      else problems.push({parameter: name, kind: 'program', value, line: `${name}: ${notAProgram(value)}`});
    } else if (Object.hasOwn(SETTINGS, name)) {
      settings[SETTINGS[name]] = value;
    } else {
      problems.push({parameter: name, kind: 'unknown',
                     line: `${name}: not a setting of this page (${['program', ...Object.keys(SETTINGS)].join(', ')})`});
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
    if (error) problems.push({parameter, kind: 'malformed', line: error.replace(variable, parameter)});
  }
  return problems;
}

// The status for a start the query's problems stopped: what was wrong,
// by the parameters' names; the list beside it says how.
function notStarted(program, problems) {
  const names = list => (list.length < 2 ? list.join('') : `${list.slice(0, -1).join(', ')} and ${list.at(-1)}`);
  const asked = problems.find(p => p.kind === 'program');
  if (asked) {
    const others = problems.filter(p => p.kind !== 'program').map(p => p.parameter);
    const too = others.length === 1 ? `; ${others[0]} is wrong too` : others.length ? `; ${names(others)} are wrong too` : '';
    return `nothing was started: ${notAProgram(asked.value)}${too}`;
  }
  const of = kind => problems.filter(p => p.kind === kind).map(p => p.parameter);
  const [malformed, unknown] = [of('malformed'), of('unknown')];
  const parts = [];
  if (malformed.length === 1) parts.push(`its setting ${malformed[0]} is malformed`);
  if (malformed.length > 1) parts.push(`its settings ${names(malformed)} are malformed`);
  if (unknown.length === 1) parts.push(`${unknown[0]} is not one of its settings`);
  if (unknown.length > 1) parts.push(`${names(unknown)} are not among its settings`);
  return `${program} was not started: ${parts.join(', and ')}`;
}

function showProblems(problems) {
  problemList.replaceChildren(...problems.map(text => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

// ---- running ---------------------------------------------------------------

// The status line: what the page is doing (running on what, ended how),
// and after it how to end the program and the PC's state, as the window's
// title has them; a note on a screenshot, capture or share stands beside
// it for a few seconds, never in its place. Both keep their height, so
// that the picture stays where it is whatever they say: the status's first
// part (its file name, say) is cut short where its line is too short for
// it, and the rest kept whole (page.css).
let status = {what: [''], rest: ''};
// `what` is a string or a list of strings and {name: a file's name, after:
// the mark right after it}.
function setStatus(what, canStartAgain, rest = '') {
  status = {what: [what].flat(), rest};
  againButton.hidden = !canStartAgain;
  showState();
}

// As long as the window's title keeps a note.
const NOTE_MS = 5000;
const noteLine = document.getElementById('note');
let note = null, noteTimer = 0;
function showNote(program, line) {
  clearTimeout(noteTimer);
  note = `${program}: ${line}`;
  noteTimer = setTimeout(() => {
    note = null;
    showState();
  }, NOTE_MS);
  showState();
}

let shown = '';  // what the status line shows, built again only when it changes
function showState() {
  const state = running ? machineState : {paused: false, capturing: false};
  pauseButton.setAttribute('aria-pressed', String(state.paused));
  captureButton.setAttribute('aria-pressed', String(state.capturing));
  pauseButton.disabled = captureButton.disabled = replayButton.disabled = !running;
  studyState(running ? machineState : null);
  // The program's keys on screen are for a program that runs.
  keyBar.classList.toggle('idle', !running);
  // Said again, the same note would be read out again.
  if (noteLine.textContent !== (note || '')) {
    noteLine.textContent = note || '';
    noteLine.title = note || '';  // the whole of it, where it is cut short
  }
  const pcState = [state.paused && '(paused)', state.capturing && '(capturing)'].filter(Boolean);
  const what = status.what;
  const rest = [status.rest, ...pcState].filter(Boolean).join(' ');
  // Said again, the same status would be read out again.
  const now = JSON.stringify([what, rest]);
  if (now === shown) return;
  shown = now;
  const first = document.createElement('span');
  first.className = 'what';
  first.append(...what.map(part => {
    if (typeof part === 'string') return part;
    // The name and the mark after it stay on one line.
    const named = document.createElement('span');
    named.className = 'named';
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = part.name;
    named.append(name, part.after || '');
    return named;
  }));
  const parts = [first];
  if (rest) {
    // The space is the line's where both share one, and goes where they do not.
    first.append(' ');
    const second = document.createElement('span');
    second.className = 'rest';
    second.textContent = rest;
    parts.push(second);
  }
  statusLine.replaceChildren(...parts);
  const text = statusLine.textContent;
  statusLine.title = text;  // the whole of it, where it is cut short
  document.title = text + ' - mode13';
}

function stopRunning() {
  if (!running) return;
  // A capture still running is finished and offered first, as a window
  // closing finishes its own.
  running.module._page_finish_capture();
  // A stopped module is never woken again and is dropped with its page turn.
  running.module.stopped = true;
  running.module.keyQueue = null;
  running = null;
  showState();
}

let starts = 0;  // the latest start wins over any still loading

async function start(program, queryProblems = []) {
  stopRunning();
  window.frameCount = undefined;  // counts this run's presents, from none
  const token = ++starts;
  chosen = program;
  machineState = {paused: false, capturing: false};
  for (const p of Object.keys(PROGRAMS)) {
    document.getElementById('program-' + p).setAttribute('aria-pressed', String(p === program));
  }
  showKeysOf(program);
  setStatus(photo && !pictures[program] ? [`${program}: loading, and converting `, {name: photo.name}, ' for it'] : `${program}: loading`, false);
  const messages = [];
  let module, pic;
  try {
    let factory, wasmModule;
    [[factory, wasmModule], pic] = await Promise.all([loadProgram(), picture(program)]);
    if (token === starts) oursButton.hidden = pic.from === 'ours';
    // A module that cannot be made never calls receive: its failure ends
    // the wait instead.
    let cannotInstantiate;
    const instantiateFailed = new Promise((_, reject) => { cannotInstantiate = reject; });
    module = await Promise.race([instantiateFailed, factory({
      canvas: frame,
      keyQueue: [],
      noInitialRun: true,
      // The C library reads its environment as the module starts.
      preRun: [m => Object.assign(m.ENV, settings, {MODE13_PROGRAM: program})],
      onFrame: number => {
        shownModule = module;
        frameDrawn(number);
      },
      onState: state => {
        if (running && running.module === module) {
          machineState = state;
          showState();
        }
      },
      onScreenshot: (bytes, name) => deliver(program, bytes, name, 'image/png'),
      onCapture: (bytes, name) => deliver(program, bytes, name, 'image/gif'),
      onNote: line => showNote(program, line),
      print: line => messages.push(line),
      printErr: line => DEFERRED_LINES.test(line) || messages.push(line),
      loadSplitModule: deferredInstance,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasmModule, imports).then(instance => receive(instance), cannotInstantiate);
        return {};
      },
    })]);
  } catch (error) {
    if (token === starts) {
      oursButton.hidden = !photo;
      setStatus(`${program} could not be loaded: ${error.message || error}`, true);
    }
    return;
  }
  if (token !== starts) return;
  layoutModule = module;
  const problems = queryProblems.concat(settingProblems(module));
  showProblems(problems.map(p => p.line));
  if (problems.length) {
    // No program was chosen where the one asked for is none.
    if (problems.some(p => p.kind === 'program')) {
      for (const p of Object.keys(PROGRAMS)) document.getElementById('program-' + p).setAttribute('aria-pressed', 'false');
    }
    setStatus(notStarted(program, problems), false);
    return;
  }
  module.FS.writeFile(PROGRAMS[program].picture, pic.bytes);
  takenNames(module);
  const run = {program, module};
  running = run;
  studyStart();
  setStatus([`${program} is running on `, {name: pic.name, after: ':'}], false, PROGRAMS[program].ends);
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
  // The last present is on the canvas now, not at the next animation frame.
  module.showFrame?.();
  if (running !== run) return;
  running = null;
  // A file of the user's that the program could not start on is dropped,
  // so that starting again runs on the photo, if another was chosen, or ours.
  if (status !== 0 && window.frameCount === undefined && pic.from !== 'ours') {
    if (pic.from === 'photo') photo = null;
    delete pictures[program];
    oursButton.hidden = !photo;
    messages.unshift(`${pic.name}: ${program} cannot read it; starting again runs on ${photo ? photo.name : 'our picture'}`);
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
  studyFrame(number);
  if (viewPending) return;
  viewPending = true;
  requestAnimationFrame(() => {
    viewPending = false;
    drawView();
    showFrameStatus();
    if (window.frameCount && window.firstFrameMs === undefined) {
      window.firstFrameMs = performance.now();
      fetchDeferredCode();
    }
  });
}

// ---- the view: 4:3, sharp at any size ---------------------------------------
//
// Laid out as the window lays it out (pc/core/view.h): each pixel
// repeated a whole number of times across and down, just enough to cover
// the box, and that smoothed down to the box. The page does the first, a
// nearest blow-up into the view canvas; the browser's compositor does the
// second, showing that canvas at the box's size, smoothed, off the page's
// own thread (the shrink is by less than half, so it blurs at most one
// pixel along each edge). The bars around the box are the background.

function drawView() {
  // Until a program has loaded there is nothing to show, and nothing to ask.
  if (!layoutModule) return;
  const ratio = window.devicePixelRatio || 1;
  // The whole device pixels of the area, wherever it lies: the box starts
  // on one, so the compositor's smoothing meets the pixels as the window's
  // does, and ends inside the area.
  const area = pictureArea.getBoundingClientRect();
  const inward = (edge, round) => round(edge * ratio + (round === Math.ceil ? -1e-3 : 1e-3));
  const [left, top] = [inward(area.left, Math.ceil), inward(area.top, Math.ceil)];
  const width = Math.max(1, inward(area.right, Math.floor) - left);
  const height = Math.max(1, inward(area.bottom, Math.floor) - top);
  // The box and the whole-number prescale, as the window lays them out.
  const [x, y, boxWidth, boxHeight, kx, ky, across, down] =
      [0, 1, 2, 3, 4, 5, 6, 7].map(figure => layoutModule._view_layout(width, height, figure, studyLookNumber()));
  // The picture's shape (4:3, or 16:10 with square pixels), for the layouts
  // that size the area to it (page.css).
  const shape = `${across} / ${down}`;
  if (pictureArea.style.getPropertyValue('--shape') !== shape) pictureArea.style.setProperty('--shape', shape);
  if (view.width !== 320 * kx || view.height !== 200 * ky) {
    view.width = 320 * kx;
    view.height = 200 * ky;
  }
  const place = {left: (left + x) / ratio - area.left, top: (top + y) / ratio - area.top,
                 width: boxWidth / ratio, height: boxHeight / ratio};
  for (const [side, value] of Object.entries(place)) {
    if (view.style[side] !== value + 'px') view.style[side] = value + 'px';
  }
  studyPlaced(place, kx, ky);
  const out = view.getContext('2d');
  out.imageSmoothingEnabled = false;
  out.drawImage(frame, 0, 0, view.width, view.height);
}

new ResizeObserver(drawView).observe(pictureArea);

// ---- keys --------------------------------------------------------------------

// The Fullscreen API, or older WebKit's prefixed one; none on a phone that
// has neither (an iPhone's), where the page offers no fullscreen at all.
const FULLSCREEN = [
  {request: 'requestFullscreen', exit: 'exitFullscreen', element: 'fullscreenElement', change: 'fullscreenchange'},
  {request: 'webkitRequestFullscreen', exit: 'webkitExitFullscreen', element: 'webkitFullscreenElement',
   change: 'webkitfullscreenchange'},
].find(api => typeof screenBox[api.request] === 'function') || null;
const fullscreenElement = () => (FULLSCREEN ? document[FULLSCREEN.element] : null);

function toggleFullscreen() {
  if (!FULLSCREEN) return;
  // The prefixed request returns nothing; a refusal is the browser's to show.
  if (fullscreenElement()) Promise.resolve(document[FULLSCREEN.exit]()).catch(() => {});
  else Promise.resolve(screenBox[FULLSCREEN.request]()).catch(() => {});
}

// A class for the style, which cannot name the pseudo-classes of both; and
// `resting` while the pointer rests in fullscreen, which hides the way out
// that lies over the picture where there is a keyboard.
const RESTING_MS = 2500;
let restingTimer = 0;
function pointerMoved() {
  clearTimeout(restingTimer);
  screenBox.classList.remove('resting');
  if (screenBox.classList.contains('full')) restingTimer = setTimeout(() => screenBox.classList.add('resting'), RESTING_MS);
}
if (FULLSCREEN) {
  document.addEventListener(FULLSCREEN.change, () => {
    screenBox.classList.toggle('full', fullscreenElement() === screenBox);
    pointerMoved();
  });
  screenBox.addEventListener('pointermove', pointerMoved);
}

const PC_KEYS = ['fullscreen', 'pause', 'screenshot', 'capture', 'slower', 'faster', 'look', 'replay'];  // pc/core/pc_keys.h's order
const modifiersOf = event => (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
                             (event.getModifierState('NumLock') ? 4 : 0) | (event.shiftKey ? 8 : 0);

function sendKey(key) {
  if (running) running.module.keyQueue.push(key);
}

// A PC command, from its button: a running PC takes it as from its keys.
function command(name) {
  sendKey({command: name});
}

// The machine's rule for its own keys. Asked while the program waits,
// through the module's own buffer: nothing is put on the program's stack.
function pcKeyOf(module, code, modifiers) {
  module.stringToUTF8(code, module._page_key_code(), 32);
  return module._page_pc_key(modifiers);
}

let keyboardSeen = false;

function onKey(event) {
  // Keys typed into the photo's options (photo_drop.js) are theirs.
  if (event.target instanceof Element && event.target.closest('#photo-options')) return;
  const down = event.type === 'keydown';
  if (!keyboardSeen && event.isTrusted) {
    keyboardSeen = true;
    showKeysOf(chosen);
  }
  const modifiers = modifiersOf(event);
  // The PC's own keys, by the machine's rule: fullscreen is done here,
  // within the key's own event, where alone the browser allows it; the
  // others reach the PC with the rest. The browser keeps none of them.
  // Without fullscreen in the page, its keys are the browser's.
  const pcKey = down && layoutModule ? PC_KEYS[pcKeyOf(layoutModule, event.code, modifiers)] : undefined;
  const browsers = pcKey === 'fullscreen' && !FULLSCREEN;
  if (pcKey && !browsers) event.preventDefault();
  if (pcKey === 'fullscreen' && !event.repeat) toggleFullscreen();
  if (!running) {
    if (pcKey === 'screenshot' && !event.repeat) screenshot();
    return;
  }
  // The key's character, and unshifted as far as the page can tell.
  const types = [...event.key].length === 1;
  const text = types ? event.key.codePointAt(0) : 0;
  const layout = types ? event.key.toLowerCase().codePointAt(0) : 0;
  sendKey({code: event.code, down, text, layout, modifiers, repeat: event.repeat});
  // The program has the keyboard, but the browser keeps its own shortcuts.
  if (!event.ctrlKey && !event.metaKey && !browsers) event.preventDefault();
}
window.addEventListener('keydown', onKey);
window.addEventListener('keyup', onKey);

// The keys on screen, where there is no keyboard or the user asks for them:
// a press and a release each, as from a keyboard, however the pointer goes.
const touchOnly = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
let keysAsked = null;  // the user's choice, once made

function showKeysOf(program) {
  const shown = keysAsked ?? (touchOnly && !keyboardSeen);
  showKeysButton.setAttribute('aria-pressed', String(shown));
  keyBar.classList.toggle('shown', shown);
  const buttons = Object.entries(PROGRAMS[program].keys).map(([label, events]) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    button.textContent = label;
    button.setAttribute('aria-label', `the ${label} key`);
    let held = false;
    const release = () => {
      if (!held) return;
      held = false;
      for (const key of [...events].reverse()) sendKey({...key, down: false, modifiers: key.modifiers || 0});
    };
    button.addEventListener('pointerdown', event => {
      event.preventDefault();  // no focus, no text selection, no emulated mouse
      if (held) return;
      held = true;
      button.setPointerCapture(event.pointerId);
      for (const key of events) sendKey({...key, down: true, modifiers: key.modifiers || 0});
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
    return button;
  });
  document.getElementById('key-buttons').replaceChildren(...buttons);
}

showKeysButton.addEventListener('click', () => {
  keysAsked = showKeysButton.getAttribute('aria-pressed') !== 'true';
  showKeysOf(chosen);
});
document.getElementById('leave-fullscreen').addEventListener('click', toggleFullscreen);

// ---- the user's pictures -------------------------------------------------------

// A .cel goes to rotate and a .pcx to torvex; any other file is a photo,
// converted in the page for the program on screen while it runs on, which
// then starts again on it. The photo stays the picture of both programs,
// converted for the other when it is chosen, until another photo or ours is
// chosen. A file that cannot be converted is named, and changes nothing;
// so is one refused before it is read (picture_check.js).
async function usePicture(file) {
  const program = Object.keys(PROGRAMS).find(p => PROGRAMS[p].pattern.test(file.name));
  const checked = ++photos;  // a photo still converting, or a file still checked, would start over it
  const problem = await pictureProblem(file, program ? PROGRAMS[program].picture : null);
  if (checked !== photos) return;
  if (problem) {
    showProblems([`${file.name}: ${problem}`]);
    return;
  }
  if (program) {
    remember(pictures, program, file.arrayBuffer().then(buffer => ({name: file.name, bytes: new Uint8Array(buffer), from: 'file'})));
    start(program);
    return;
  }
  showProblems([`${file.name}: converting it for ${chosen}`]);
  convertAndStart(file);
}

// The photo converted for the program on screen, which runs on meanwhile
// and then starts again on it: the photo of both programs from then on.
function convertAndStart(file) {
  const target = chosen, token = ++photos;
  convertedPhoto(target, file).then(converted => {
    if (token !== photos) return;
    photo = file;
    for (const p of Object.keys(PROGRAMS)) delete pictures[p];
    remember(pictures, target, Promise.resolve(converted));
    start(chosen);
  }, error => {
    if (token === photos) showProblems([error.message]);
  });
}

// An option of the photo panel's (photo_drop.js) changed: the photo again.
window.photoOptionsChanged = () => {
  if (photo) convertAndStart(photo);
};

// Back to our own pictures, for both programs.
function useOurs() {
  ++photos;
  photo = null;
  for (const p of Object.keys(PROGRAMS)) delete pictures[p];
  start(chosen);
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

// ---- the PC's commands and what they make ------------------------------------

// The names of the files offered so far, PROGRAM-0001.png, ...: each new
// module is given them as empty files where it makes its own, so that it
// numbers its files on from them, as the PC does in a folder.
const offered = new Set();
function takenNames(module) {
  for (const name of offered) {
    if (!module.FS.analyzePath(name).exists) module.FS.writeFile(name, new Uint8Array(0));
  }
}

function offer(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// A finished file the PC made, screenshot or capture, from its bytes (or a
// blob of them), under the name its note gave it: offered as a download,
// and to the share button where the browser shares such a file (the Web
// Share API).
let shareable = null;  // the last such file, {program, file}
let copyable = null;   // the last screenshot, {program, file}, for the clipboard
const copyButton = document.getElementById('copy');
const CLIPBOARD = Boolean(navigator.clipboard && navigator.clipboard.write && window.ClipboardItem);
function deliver(program, parts, name, type) {
  offered.add(name);
  const file = new File([parts], name, {type});
  offer(file, name);
  shareable = navigator.canShare && navigator.canShare({files: [file]}) ? {program, file} : null;
  shareButton.disabled = !shareable;
  shareButton.title = shareable ? `share ${name}` : '';
  if (type === 'image/png') copyable = {program, file};
  // Shown once there is a screenshot to copy: a phone's side panel has no
  // room to spare for a button that cannot be used yet.
  copyButton.hidden = copyButton.disabled = !(CLIPBOARD && copyable);
  copyButton.title = copyable ? `copy ${copyable.file.name}` : '';
}

pauseButton.addEventListener('click', () => command('pause'));
captureButton.addEventListener('click', () => command('capture'));
replayButton.addEventListener('click', () => command('replay'));
// The PC shoots the frame it holds; after the run, the program shoots the
// last frame it showed, which the page still shows.
function screenshot() {
  if (running) {
    command('screenshot');
  } else if (shownModule) {
    takenNames(shownModule);  // those another module made since
    shownModule._page_screenshot();
  }
}
document.getElementById('screenshot').addEventListener('click', screenshot);
// Where the browser shares files at all, the button keeps its place from
// the start, so that the picture does not move when there is one to share.
shareButton.hidden = !navigator.canShare;
// Said as the PC says how a file went; a share the user called off says
// nothing.
shareButton.addEventListener('click', () => {
  if (!shareable) return;
  const {program, file} = shareable;
  navigator.share({files: [file], title: file.name}).then(
    () => showNote(program, `shared ${file.name}`),
    error => {
      if (!error || error.name !== 'AbortError') showNote(program, `${file.name} not shared: ${(error && error.message) || error}`);
    });
});

// The Clipboard API takes a PNG where the browser allows it (a secure page:
// localhost or https), to paste where people talk.
copyButton.addEventListener('click', () => {
  if (!copyable) return;
  const {program, file} = copyable;
  navigator.clipboard.write([new ClipboardItem({'image/png': file})]).then(
    () => showNote(program, `copied ${file.name}`),
    error => showNote(program, `${file.name} not copied: ${(error && error.message) || error}`));
});

// ---- buttons ---------------------------------------------------------------------

for (const p of Object.keys(PROGRAMS)) {
  document.getElementById('program-' + p).addEventListener('click', event => {
    event.target.blur();
    start(p);
  });
}
againButton.addEventListener('click', () => start(chosen));
oursButton.addEventListener('click', useOurs);
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
document.getElementById('fullscreen').hidden = !FULLSCREEN;
// Dropping is for a mouse; the help says "choose" where there is none.
document.body.classList.toggle('touch', touchOnly);

// ---- offline ----------------------------------------------------------------------

// The service worker keeps this build for offline use. A newer build's
// waits while a page runs on this one; the page offers to load it, as a
// whole: the newer worker takes over, and the page loads afresh.
if ('serviceWorker' in navigator) {
  const updateButton = document.getElementById('update');
  let takingOver = false;
  // After the load, so that it takes nothing from the first frame.
  window.addEventListener('load', () => navigator.serviceWorker.register('offline.js').then(registration => {
    const offer = () => {
      updateButton.hidden = !(registration.waiting && navigator.serviceWorker.controller);
    };
    offer();
    registration.addEventListener('updatefound', () => registration.installing.addEventListener('statechange', offer));
    updateButton.addEventListener('click', () => {
      takingOver = true;
      if (registration.waiting) registration.waiting.postMessage('take over');
    });
  }).catch(() => {}));
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (takingOver) location.reload();
  });
}

const query = readQuery();
// The size of screenshots and captures: the query's, then the user's
// choice, from the next run on and for a screenshot after a run (a module
// is not called into while its program runs: it waits inside its turns).
const captureSize = document.getElementById('capture-size');
captureSize.value = settings.VGA_CAPTURE_SIZE || 'raw';
captureSize.addEventListener('change', () => {
  settings.VGA_CAPTURE_SIZE = captureSize.value;
  if (!running && shownModule) shownModule.ccall('page_capture_size', 'string', ['string'], [captureSize.value]);
});
start(query.program, query.problems);
