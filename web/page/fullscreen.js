// Fullscreen: the Fullscreen API, or older WebKit's prefixed one; none on
// a phone that has neither (an iPhone's), where the page offers no
// fullscreen at all.
const screenBox = document.getElementById('screen');

export const FULLSCREEN = [
  {request: 'requestFullscreen', exit: 'exitFullscreen', element: 'fullscreenElement', change: 'fullscreenchange'},
  {request: 'webkitRequestFullscreen', exit: 'webkitExitFullscreen', element: 'webkitFullscreenElement',
   change: 'webkitfullscreenchange'},
].find(api => typeof screenBox[api.request] === 'function') || null;

const fullscreenElement = () => (FULLSCREEN ? document[FULLSCREEN.element] : null);

export function toggleFullscreen() {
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

// The buttons in and out, where the browser has fullscreen.
export function offerFullscreen() {
  const button = document.getElementById('fullscreen');
  button.addEventListener('click', toggleFullscreen);
  button.hidden = !FULLSCREEN;
  document.getElementById('leave-fullscreen').addEventListener('click', toggleFullscreen);
  if (!FULLSCREEN) return;
  document.addEventListener(FULLSCREEN.change, () => {
    screenBox.classList.toggle('full', fullscreenElement() === screenBox);
    pointerMoved();
  });
  screenBox.addEventListener('pointermove', pointerMoved);
}
