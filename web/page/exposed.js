// What the page shows its tests and its cost report (tests/web/): written
// by the page, never read by it, so that nothing the page does depends on
// them. window.frameCount is the number of the run's last present (none
// before its first), window.firstFrameMs when the page's first frame was
// drawn, window.lastRun how the last run ended, window.lastConversion what
// the last photo's conversion took.
let firstFrameShown = false;

export function exposeFrames(number) {
  window.frameCount = number;
}

export function exposeFirstFrame() {
  if (firstFrameShown) return;
  firstFrameShown = true;
  window.firstFrameMs = performance.now();
}

export function exposeRun(program, picture, status) {
  window.lastRun = {program, picture, status};
}

export function exposeConversion(conversion) {
  window.lastConversion = conversion;
}

// The page's parts the tests look into: the picture file each program runs
// on, the files of the module shown, the check of a file before it is read.
export function exposeForTests(parts) {
  window.forTests = parts;
}
