// The look the view is drawn in, as the PC says (sharp, pixel, crt), and
// the CRT's scan lines: an overlay over the view, drawn once for each size
// of it, so that a frame costs no more than in the sharp look.
import {orders} from './orders.js';

export const look = {
  name: 'sharp',
  overlay: null,     // the CRT's scan lines over the view
  overlaySize: '',   // the overlay's canvas size, redrawn only when it changes
};

// The look's number for the layout.
export function lookNumber() {
  return Math.max(0, orders.looks.indexOf(look.name));
}

// How light the CRT's beams leave each row of `rows`: each frame row is two
// of the 400 lines, each line a beam whose light falls off from its middle.
function scanLineShade(rows) {
  const lines = 400;
  const spread = 0.27;  // the beam's, in lines, as the window's CRT look
  const beam = d => Math.exp(-0.5 * (d / spread) * (d / spread));
  const image = new ImageData(1, rows);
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
  return image;
}

// Dark between the scan lines; the corners a little darker.
function drawScanLines(canvas) {
  const context = canvas.getContext('2d');
  const rows = canvas.height;
  context.clearRect(0, 0, canvas.width, rows);
  // One column, then spread across.
  const column = document.createElement('canvas');
  column.width = 1;
  column.height = rows;
  column.getContext('2d').putImageData(scanLineShade(rows), 0, 0);
  context.imageSmoothingEnabled = false;
  context.drawImage(column, 0, 0, canvas.width, rows);
  const shade = context.createRadialGradient(canvas.width / 2, rows / 2, rows * 0.35, canvas.width / 2, rows / 2,
                                             Math.hypot(canvas.width, rows) / 2);
  shade.addColorStop(0, 'rgba(0, 0, 0, 0)');
  shade.addColorStop(1, 'rgba(0, 0, 0, 0.25)');
  context.fillStyle = shade;
  context.fillRect(0, 0, canvas.width, rows);
}

// The view was placed: the overlay lies over it, its canvas as wide as the
// view's whole-number blow-up and a whole number of rows for each of the
// 400 scan lines, so that the compositor smooths it as it does the view.
export function placeOverlay(place, kx, ky) {
  if (look.name !== 'crt') {
    if (look.overlay) look.overlay.hidden = true;
    return;
  }
  if (!look.overlay) {
    look.overlay = document.createElement('canvas');
    look.overlay.id = 'look-overlay';
    document.getElementById('picture-area').append(look.overlay);
  }
  const overlay = look.overlay;
  overlay.hidden = false;
  for (const [side, value] of Object.entries(place)) {
    if (overlay.style[side] !== value + 'px') overlay.style[side] = value + 'px';
  }
  // At least four rows a scan line, so that each line's beam has a shape
  // to be smoothed down, not a row or two of flat grey.
  const rows = 2 * orders.screen.height * Math.max(4, Math.ceil(ky / 2));
  const size = `${orders.screen.width * kx}x${rows}`;
  if (size === look.overlaySize) return;
  look.overlaySize = size;
  overlay.width = orders.screen.width * kx;
  overlay.height = rows;
  drawScanLines(overlay);
}
