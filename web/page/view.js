// The view: 4:3, sharp at any size. Laid out as the window lays it out
// (pc/core/view.h), by the module: each pixel repeated a whole number
// of times across and down, just enough to cover the box, and that
// smoothed down to the box. The page does the first, a nearest blow-up
// into the view canvas; the browser's compositor does the second, showing
// that canvas at the box's size, smoothed, off the page's own thread (the
// shrink is by less than half, so it blurs at most one pixel along each
// edge). The bars around the box are the background.
import {look, lookNumber, placeOverlay} from './looks.js';
import {orders} from './orders.js';
import {page} from './session.js';

const frame = document.getElementById('frame');
const view = document.getElementById('view');
const pictureArea = document.getElementById('picture-area');

// The whole device pixels of the area, wherever it lies: the box starts on
// one, so the compositor's smoothing meets the pixels as the window's
// does, and ends inside the area.
function areaInDevicePixels(area, ratio) {
  const inward = (edge, round) => round(edge * ratio + (round === Math.ceil ? -1e-3 : 1e-3));
  const [left, top] = [inward(area.left, Math.ceil), inward(area.top, Math.ceil)];
  const width = Math.max(1, inward(area.right, Math.floor) - left);
  const height = Math.max(1, inward(area.bottom, Math.floor) - top);
  return {left, top, width, height};
}

// The box and the whole-number prescale, as the window lays them out: the
// module's figures by their names.
function layoutOf(module, width, height) {
  const figures = {};
  orders.layout.forEach((name, figure) => {
    figures[name] = module._view_layout(width, height, figure, lookNumber());
  });
  return figures;
}

function setStyle(element, place) {
  for (const [side, value] of Object.entries(place)) {
    if (element.style[side] !== value + 'px') element.style[side] = value + 'px';
  }
}

export function drawView() {
  // Until a program has loaded there is nothing to show, and nothing to ask.
  if (!page.layoutModule) return;
  const ratio = window.devicePixelRatio || 1;
  const area = pictureArea.getBoundingClientRect();
  const device = areaInDevicePixels(area, ratio);
  const box = layoutOf(page.layoutModule, device.width, device.height);
  // The picture's shape (4:3, or 16:10 with square pixels), for the layouts
  // that size the area to it (page.css).
  const shape = `${box.shapeAcross} / ${box.shapeDown}`;
  if (pictureArea.style.getPropertyValue('--shape') !== shape) pictureArea.style.setProperty('--shape', shape);
  const {width, height} = orders.screen;
  if (view.width !== width * box.prescaleAcross || view.height !== height * box.prescaleDown) {
    view.width = width * box.prescaleAcross;
    view.height = height * box.prescaleDown;
  }
  const place = {left: (device.left + box.x) / ratio - area.left, top: (device.top + box.y) / ratio - area.top,
                 width: box.width / ratio, height: box.height / ratio};
  setStyle(view, place);
  placeOverlay(place, box.prescaleAcross, box.prescaleDown);
  const out = view.getContext('2d');
  out.imageSmoothingEnabled = false;
  out.drawImage(frame, 0, 0, view.width, view.height);
}

// The PC changed its look.
export function setLook(name) {
  look.name = name;
  document.body.dataset.look = name;
  drawView();
}

export function watchView() {
  new ResizeObserver(drawView).observe(pictureArea);
}
