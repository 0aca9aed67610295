// Studying a run in the page, as in the window: step and step back while
// paused, slower and faster, the speed and the frame in the status line;
// the looks (sharp, pixel, crt), the CRT's scan lines an overlay drawn
// once per size, so that a frame costs no more than in the sharp look; and
// a start on a still first frame for those who asked their system for
// less motion. Put before page.js in the page's one script: only functions
// and the buttons here, which page.js calls once it runs.
'use strict';

var study = {
  looks: ['sharp', 'pixel', 'crt'],  // pc/core/look.h's order
  look: 'sharp',
  state: null,      // the PC's latest state, as the module tells it
  frame: 0,         // the frame last shown
  overlay: null,    // the CRT's scan lines over the view
  overlaySize: '',  // the overlay's canvas size, redrawn only when it changes
  motionNote: null, // the note of a start paused for less motion
  waitingForPlay: false,
  held: false,      // that start's pause has come
  pauseAtFirst: false,
  buttons: {},
};

// The buttons beside Pause, each a command to the PC.
(function makeStudyButtons() {
  const pause = document.getElementById('pause');
  const made = [
    ['step', 'step', '. while paused: the next frame'],
    ['back', 'back', ', while paused: the frame before'],
    ['slower', 'slower', 'Ctrl+F11: half the speed, down to 1/8'],
    ['faster', 'faster', 'Ctrl+F12: twice the speed, up to 8'],
  ].map(([id, label, title]) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = id;
    button.textContent = label;
    button.title = title;
    button.disabled = true;
    button.addEventListener('click', () => {
      if (running) running.module.keyQueue.push({command: id});
    });
    study.buttons[id] = button;
    return button;
  });
  pause.after(...made);
  const frameStatus = document.createElement('span');
  frameStatus.id = 'frame-status';
  frameStatus.setAttribute('aria-hidden', 'true');  // the status itself says what matters, paused
  document.getElementById('status').after(frameStatus);
  study.frameStatus = frameStatus;
})();

const speedName = step => (step < 0 ? `1/${2 ** -step}` : `${2 ** step}x`);

// The PC's state changed (or the run ended: null).
function studyState(state) {
  study.state = state;
  const paused = !!(state && state.paused);
  study.buttons.step.disabled = study.buttons.back.disabled = !paused;
  study.buttons.slower.disabled = !state || state.speedStep <= -3;
  study.buttons.faster.disabled = !state || state.speedStep >= 3;
  if (state && state.look && state.look !== study.look) {
    study.look = state.look;
    document.body.dataset.look = state.look;
    drawView();
  }
  if (state && paused && state.pausedAt) study.frame = state.pausedAt;
  // Played after a start held for less motion, by any button or key: the
  // choice is kept for the next visit.
  if (state && paused && study.waitingForPlay) study.held = true;
  if (state && !paused && study.waitingForPlay && study.held) choosePlay();
  showFrameStatus();
}

// Each frame drawn, told within its present: a pause asked for here is
// taken by the look at the keys that follows it, before the next frame.
function studyFrame(number) {
  if (number > 0) study.frame = number;
  if (number > 0 && study.pauseAtFirst && running) {
    study.pauseAtFirst = false;
    running.module.keyQueue.push({command: 'pause'});
  }
}

function showFrameStatus() {
  const state = study.state;
  const parts = [];
  if (state && study.frame) parts.push(`frame ${study.frame}`);
  if (state && state.speedStep) parts.push(`at ${speedName(state.speedStep)} speed`);
  const text = parts.join(', ');
  if (study.frameStatus.textContent !== text) study.frameStatus.textContent = text;
}

// The look's number for the layout (pc/web/view_layout.cpp).
function studyLookNumber() {
  return Math.max(0, study.looks.indexOf(study.look));
}

// The view was placed: the overlay lies over it, its canvas as wide as the
// view's whole-number blow-up and a whole number of rows for each of the
// 400 scan lines, so that the compositor smooths it as it does the view.
function studyPlaced(place, kx, ky) {
  if (study.look !== 'crt') {
    if (study.overlay) study.overlay.hidden = true;
    return;
  }
  if (!study.overlay) {
    study.overlay = document.createElement('canvas');
    study.overlay.id = 'look-overlay';
    document.getElementById('picture-area').append(study.overlay);
  }
  const overlay = study.overlay;
  overlay.hidden = false;
  for (const [side, value] of Object.entries(place)) {
    if (overlay.style[side] !== value + 'px') overlay.style[side] = value + 'px';
  }
  // At least four rows a scan line, so that each line's beam has a shape
  // to be smoothed down, not a row or two of flat grey.
  const rows = 400 * Math.max(4, Math.ceil(ky / 2));
  const size = `${320 * kx}x${rows}`;
  if (size === study.overlaySize) return;
  study.overlaySize = size;
  overlay.width = 320 * kx;
  overlay.height = rows;
  drawScanLines(overlay);
}

// Dark between the scan lines: each frame row is two lines, each line a
// beam whose light falls off from its middle; the corners a little darker.
function drawScanLines(canvas) {
  const context = canvas.getContext('2d');
  const rows = canvas.height, lines = 400;
  const spread = 0.27;  // the beam's, in lines, as the window's CRT look
  const beam = d => Math.exp(-0.5 * (d / spread) * (d / spread));
  const image = context.createImageData(1, rows);
  for (let y = 0; y < rows; ++y) {
    // The light at this row, averaged over it: the two nearest lines.
    let light = 0;
    for (let s = 0; s < 4; ++s) {
      const at = (y + (s + 0.5) / 4) * lines / rows - 0.5;
      const near = Math.floor(at);
      light += (beam(at - near) + beam(near + 1 - at)) / 4;
    }
    image.data[y * 4 + 3] = Math.round(255 * 0.55 * (1 - Math.min(1, light)));
  }
  context.clearRect(0, 0, canvas.width, rows);
  // One column, then spread across.
  const column = document.createElement('canvas');
  column.width = 1;
  column.height = rows;
  column.getContext('2d').putImageData(image, 0, 0);
  context.imageSmoothingEnabled = false;
  context.drawImage(column, 0, 0, canvas.width, rows);
  const shade = context.createRadialGradient(canvas.width / 2, rows / 2, rows * 0.35, canvas.width / 2, rows / 2,
                                             Math.hypot(canvas.width, rows) / 2);
  shade.addColorStop(0, 'rgba(0, 0, 0, 0)');
  shade.addColorStop(1, 'rgba(0, 0, 0, 0.25)');
  context.fillStyle = shade;
  context.fillRect(0, 0, canvas.width, rows);
}

// A start for those who asked for less motion: the PC pauses on the first
// frame until played; unless the user once chose to play.
const MOTION_KEY = 'mode13-plays-on-reduced-motion';
function studyStart() {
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

function choosePlay() {
  study.waitingForPlay = false;
  try {
    localStorage.setItem(MOTION_KEY, 'yes');
  } catch (e) {
    // Kept for this visit only.
  }
  showMotionNote(false);
}

function showMotionNote(shown) {
  if (!study.motionNote) {
    const note = document.createElement('p');
    note.id = 'motion-note';
    note.append('Paused on the first frame: your system asks for less motion. ');
    const play = document.createElement('button');
    play.type = 'button';
    play.id = 'play';
    play.textContent = 'play';
    play.addEventListener('click', () => {
      if (!running) return;
      choosePlay();
      running.module.keyQueue.push({command: 'pause'});
    });
    note.append(play);
    document.getElementById('status-line').after(note);
    study.motionNote = note;
  }
  study.motionNote.hidden = !shown;
}
