// Studying a run in the page, as in the window: step and step back while
// paused, slower and faster, the speed and the frame in the status line;
// the looks (looks.js); and a start on a still first frame for those who
// asked their system for less motion.
import {look} from './looks.js';
import {page, sendCommand} from './session.js';
import {setLook} from './view.js';

const study = {
  state: null,      // the PC's latest state, as the module tells it
  frame: 0,         // the frame last shown
  motionNote: null, // the note of a start paused for less motion
  waitingForPlay: false,
  held: false,      // that start's pause has come
  pauseAtFirst: false,
  buttons: {},
  frameStatus: null,
  frameStatusAt: -Infinity,  // when the frame and speed were last written
  frameStatusLater: 0,       // the timer that writes them when due
};

// The buttons beside Pause, each a command to the PC, and the frame and
// speed after the status.
export function makeStudyButtons() {
  const made = [
    ['step', 'step', '. while paused: the next frame'],
    ['back', 'back', ', while paused: the frame before'],
    ['slower', 'slower', 'Ctrl+F11: half the speed, down to 1/8'],
    ['faster', 'faster', 'Ctrl+F12: twice the speed, up to 8'],
  ].map(([id, label, title]) => {
    const button = Object.assign(document.createElement('button'), {type: 'button', id, textContent: label, title, disabled: true});
    button.addEventListener('click', () => sendCommand(id));
    study.buttons[id] = button;
    return button;
  });
  document.getElementById('pause').after(...made);
  study.frameStatus = document.createElement('span');
  study.frameStatus.id = 'frame-status';
  study.frameStatus.setAttribute('aria-hidden', 'true');  // the status itself says what matters, paused
  document.getElementById('status').after(study.frameStatus);
}

// Whether the user chose to play once paused for less motion, kept for
// the next visits.
const MOTION_KEY = 'mode13-plays-on-reduced-motion';

// Played: the note goes (it is there: the start paused made it).
function choosePlay() {
  study.waitingForPlay = false;
  try {
    localStorage.setItem(MOTION_KEY, 'yes');
  } catch (e) {
    // Kept for this visit only.
  }
  if (study.motionNote) study.motionNote.hidden = true;
}

function motionNote() {
  const note = document.createElement('p');
  note.id = 'motion-note';
  note.append('Paused on the first frame: your system asks for less motion. ');
  const play = Object.assign(document.createElement('button'), {type: 'button', id: 'play', textContent: 'play'});
  play.addEventListener('click', () => {
    if (!page.run) return;
    choosePlay();
    sendCommand('pause');
  });
  note.append(play);
  document.getElementById('status-line').after(note);
  return note;
}

function showMotionNote(shown) {
  if (!study.motionNote) study.motionNote = motionNote();
  study.motionNote.hidden = !shown;
}

const speedName = step => (step < 0 ? `1/${2 ** -step}` : `${2 ** step}x`);

// While the PC runs, its frames go by faster than their number can be
// read: a new number alone is written a few times a second (and the last
// one once it is due), which spares the page a layout and paint of the
// status at every frame; paused, stepped or at another speed, at once.
const RUNNING_NUMBER_MS = 250;
const withoutNumber = text => text.replace(/^frame \d+/, '');

export function showFrameStatus() {
  const state = study.state;
  const parts = [];
  if (state && study.frame) parts.push(`frame ${study.frame}`);
  if (state && state.speedStep) parts.push(`at ${speedName(state.speedStep)} speed`);
  const text = parts.join(', ');
  const shown = study.frameStatus.textContent;
  if (shown === text) return;
  const wait = study.frameStatusAt + RUNNING_NUMBER_MS - performance.now();
  if (state && !state.paused && withoutNumber(shown) === withoutNumber(text) && wait > 0) {
    if (!study.frameStatusLater) {
      study.frameStatusLater = setTimeout(() => {
        study.frameStatusLater = 0;
        showFrameStatus();
      }, wait);
    }
    return;
  }
  study.frameStatus.textContent = text;
  study.frameStatusAt = performance.now();
}

// The PC's state changed (or the run ended: null).
export function studyState(state) {
  study.state = state;
  const paused = !!(state && state.paused);
  study.buttons.step.disabled = study.buttons.back.disabled = !paused;
  study.buttons.slower.disabled = !state || state.speedStep <= -3;
  study.buttons.faster.disabled = !state || state.speedStep >= 3;
  if (state && state.look && state.look !== look.name) setLook(state.look);
  if (state && paused && state.pausedAt) study.frame = state.pausedAt;
  // Played after a start held for less motion, by any button or key: the
  // choice is kept for the next visit.
  if (state && paused && study.waitingForPlay) study.held = true;
  if (state && !paused && study.waitingForPlay && study.held) choosePlay();
  showFrameStatus();
}

// Each frame drawn, told within its present: a pause asked for here is
// taken by the look at the keys that follows it, before the next frame.
export function studyFrame(number) {
  if (number > 0) study.frame = number;
  if (number > 0 && study.pauseAtFirst && page.run) {
    study.pauseAtFirst = false;
    sendCommand('pause');
  }
}

// A start for those who asked for less motion: the PC pauses on the first
// frame until played; unless the user once chose to play.
export function studyStart() {
  const reduce = matchMedia('(prefers-reduced-motion: reduce)').matches;
  let played = false;
  try {
    played = localStorage.getItem(MOTION_KEY) === 'yes';
  } catch (e) {
    // No storage (a private window): asked again each visit.
  }
  study.frame = 0;
  study.waitingForPlay = reduce && !played;
  study.held = false;
  showMotionNote(study.waitingForPlay);
  study.pauseAtFirst = study.waitingForPlay;
}
