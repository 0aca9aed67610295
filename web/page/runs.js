// A run: the chosen program started on its picture in a fresh instance of
// the module that holds both programs on one PC (both_programs.cpp), its
// frames drawn, its state shown, its end said with its exit status.
import {typeOf} from './capture_formats.js';
import {captureWriters, deliver, fetchCaptureWriters, loaderLine, takenNames} from './captures.js';
import {exposeFirstFrame, exposeFrames, exposeRun} from './exposed.js';
import {showKeysIdle, showKeysOf} from './keys.js';
import {compiledWasm, loadModule, once} from './loading.js';
import {learnOrders, orders} from './orders.js';
import {currentPhoto, dropUnreadable, offerOurs, photoToConvert, picture} from './pictures.js';
import {PROGRAM_NAMES, PROGRAMS} from './programs.js';
import {page} from './session.js';
import {notStarted, settingProblems, settings} from './settings.js';
import {setPcState, setStatus, showNote, showProblems} from './status.js';
import {showFrameStatus, studyFrame, studyStart, studyState} from './study.js';
import {drawView} from './view.js';

const frameCanvas = document.getElementById('frame');
const pauseButton = document.getElementById('pause');
const captureButton = document.getElementById('capture');
const replayButton = document.getElementById('replay');

// The module's script and its compiled WebAssembly, each fetched once.
const loaded = new Map();
function loadProgram() {
  return Promise.all([loadModule('./mode13.js').then(script => script.default),
                      once(loaded, 'mode13.wasm', () => compiledWasm('mode13.wasm'))]);
}

// The controls and the status after it follow the PC's state, while it runs.
function showRunState() {
  const state = page.run ? page.run.state : null;
  pauseButton.setAttribute('aria-pressed', String(Boolean(state && state.paused)));
  captureButton.setAttribute('aria-pressed', String(Boolean(state && state.capturing)));
  pauseButton.disabled = captureButton.disabled = replayButton.disabled = !page.run;
  studyState(state);
  showKeysIdle(!page.run);
  setPcState(state);
}

function stopRunning() {
  if (!page.run) return;
  const {module} = page.run;
  // A capture still running is finished and offered first, as a window
  // closing finishes its own.
  module._page_finish_capture();
  // A stopped module is never woken again and is dropped with its page turn.
  module.stopped = true;
  module.keyQueue = null;
  page.run = null;
}

// `number` counts the presents; 0 is the blank screen of the mode set. The
// view is redrawn once an animation frame, however many presents came.
let viewPending = false;
function frameDrawn(run, number) {
  page.shownModule = run.module;
  if (number > 0) {
    run.frames = number;
    exposeFrames(number);
  }
  studyFrame(number);
  if (viewPending) return;
  viewPending = true;
  requestAnimationFrame(() => {
    viewPending = false;
    drawView();
    showFrameStatus();
    if (run.frames) {
      exposeFirstFrame();
      fetchCaptureWriters();
    }
  });
}

// A new instance of the module for `run`, told which program to run. One
// that cannot be made never calls receive: its failure ends the wait
// instead.
function makeModule(factory, wasm, run) {
  return new Promise((resolve, reject) => {
    factory({
      canvas: frameCanvas,
      keyQueue: [],
      noInitialRun: true,
      // The C library reads its environment as the module starts. A photo's
      // name goes in the recipe of the files, as on the desktop.
      preRun: [m => Object.assign(m.ENV, settings, {MODE13_PROGRAM: run.program},
                                  run.picture.from === 'photo' ? {VGA_PICTURE_NAME: run.picture.name} : {})],
      onFrame: number => frameDrawn(run, number),
      onState: state => {
        if (page.run !== run) return;
        run.state = state;
        showRunState();
      },
      onScreenshot: (bytes, name) => deliver(run.program, bytes, name, 'image/png'),
      onCapture: (bytes, name) => deliver(run.program, bytes, name, typeOf(name)),
      onNote: line => showNote(run.program, line),
      print: line => run.messages.push(line),
      printErr: line => loaderLine(line) || run.messages.push(line),
      loadSplitModule: captureWriters,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then(instance => receive(instance), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

// The program's module made and its picture at hand.
async function load(run, token) {
  const [[factory, wasm], pic] = await Promise.all([loadProgram(), picture(run.program)]);
  if (token === page.starts) offerOurs(pic.from !== 'ours');
  run.picture = pic;
  run.module = await makeModule(factory, wasm, run);
}

function showChosen(program) {
  for (const p of PROGRAM_NAMES) document.getElementById('program-' + p).setAttribute('aria-pressed', String(p === program));
}

// Whether the query's problems, or the settings the module finds
// malformed, keep the program from starting; they are listed either way.
function refused(run, queryProblems) {
  const problems = queryProblems.concat(settingProblems(run.module));
  showProblems(problems.map(p => p.line));
  if (!problems.length) return false;
  // No program was chosen where the one asked for is none.
  if (problems.some(p => p.kind === 'program')) showChosen(null);
  setStatus(notStarted(run.program, problems), false);
  return true;
}

// Runs the program to its end; its exit status, or null where it failed.
async function runToEnd(run) {
  const {program, module} = run;
  try {
    return await module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  } catch (e) {
    if (e && e.name === 'ExitStatus') return e.status;
    if (page.run === run) {
      page.run = null;
      showRunState();
      setStatus(`${program} failed: ${(e && e.message) || e}`, true);
    }
    return null;
  }
}

async function runProgram(run) {
  const {program, module, picture: pic} = run;
  module.FS.writeFile(PROGRAMS[program].picture, pic.bytes);
  takenNames(module);
  page.run = run;
  studyStart();
  showRunState();
  setStatus([`${program} is running on `, {name: pic.name, after: ':'}], false, PROGRAMS[program].ends);
  const status = await runToEnd(run);
  if (status === null) return;
  // The last present is on the canvas now, not at the next animation frame.
  module.showFrame?.();
  if (page.run !== run) return;
  page.run = null;
  showRunState();
  // A file of the user's that the program never showed a frame of is one
  // it could not start on.
  if (status !== 0 && run.frames === 0 && pic.from !== 'ours') run.messages.unshift(dropUnreadable(program, pic));
  showProblems(run.messages);
  setStatus(`${program} ended: exit status ${status}`, true);
  exposeRun(program, pic.name, status);
}

// Starts `program` afresh, on its picture; the latest start wins over any
// still loading. `queryProblems`: what the query string got wrong.
export async function start(program, queryProblems = []) {
  stopRunning();
  showRunState();
  exposeFrames(undefined);
  const token = ++page.starts;
  page.chosen = program;
  showChosen(program);
  showKeysOf(program);
  const photo = photoToConvert(program);
  setStatus(photo ? [`${program}: loading, and converting `, {name: photo}, ' for it'] : `${program}: loading`, false);
  const run = {program, module: null, picture: null, state: {paused: false, capturing: false}, frames: 0, messages: []};
  try {
    await load(run, token);
  } catch (error) {
    if (token === page.starts) {
      offerOurs(currentPhoto() !== null);
      setStatus(`${program} could not be loaded: ${error.message || error}`, true);
    }
    return;
  }
  if (token !== page.starts) return;
  page.layoutModule = run.module;
  learnOrders(run.module);
  frameCanvas.width = orders.screen.width;
  frameCanvas.height = orders.screen.height;
  if (!refused(run, queryProblems)) await runProgram(run);
}
