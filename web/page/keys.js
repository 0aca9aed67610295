// The keyboard and the keys on screen. Keys reach the program by their
// position, as in the window; the PC keeps its own keys, by the machine's
// rule, which the module tells.
import {screenshot} from './captures.js';
import {FULLSCREEN, toggleFullscreen} from './fullscreen.js';
import {modifierBits, orders} from './orders.js';
import {PROGRAMS} from './programs.js';
import {page, sendKey} from './session.js';

const keyBar = document.getElementById('keys');
const showKeysButton = document.getElementById('show-keys');
// The keys on screen are for where there is no keyboard, or the user asks
// for them.
export const touchOnly = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
const keyboard = {
  seen: false,
  asked: null,  // the user's choice of the keys on screen, once made
};

// The machine's rule for its own keys: the name of the PC's key, if any.
// Asked while the program waits, through the module's own buffer: nothing
// is put on the program's stack.
function pcKeyOf(module, code, modifiers) {
  module.stringToUTF8(code, module._page_key_code(), 32);
  return orders.pcKeys[module._page_pc_key(modifiers)];
}

// A key event as the PC takes it: the key's character, and unshifted as
// far as the page can tell.
function pcEvent(event, down, modifiers) {
  const types = [...event.key].length === 1;
  const text = types ? event.key.codePointAt(0) : 0;
  const layout = types ? event.key.toLowerCase().codePointAt(0) : 0;
  return {code: event.code, down, text, layout, modifiers, repeat: event.repeat};
}

// A key on screen: a press and a release, as from a keyboard, however the
// pointer goes.
function keyButton(label, events) {
  const button = Object.assign(document.createElement('button'), {type: 'button', className: 'key', textContent: label});
  button.setAttribute('aria-label', `the ${label} key`);
  const send = (key, down) => sendKey({code: key.code, text: key.text, layout: key.layout, down,
                                       modifiers: modifierBits(key.held || {})});
  let held = false;
  const release = () => {
    if (!held) return;
    held = false;
    for (const key of [...events].reverse()) send(key, false);
  };
  button.addEventListener('pointerdown', event => {
    event.preventDefault();  // no focus, no text selection, no emulated mouse
    if (held) return;
    held = true;
    button.setPointerCapture(event.pointerId);
    for (const key of events) send(key, true);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
  return button;
}

// The program's keys on screen, shown where asked for.
export function showKeysOf(program) {
  const shown = keyboard.asked ?? (touchOnly && !keyboard.seen);
  showKeysButton.setAttribute('aria-pressed', String(shown));
  keyBar.classList.toggle('shown', shown);
  const buttons = Object.entries(PROGRAMS[program].keys).map(([label, events]) => keyButton(label, events));
  document.getElementById('key-buttons').replaceChildren(...buttons);
}

function onKey(event) {
  // Keys typed into the photo's options (photo_drop.js) are theirs.
  if (event.target instanceof Element && event.target.closest('#photo-options')) return;
  const down = event.type === 'keydown';
  if (!keyboard.seen && event.isTrusted) {
    keyboard.seen = true;
    showKeysOf(page.chosen);
  }
  const modifiers = modifierBits({ctrl: event.ctrlKey, alt: event.altKey, numLock: event.getModifierState('NumLock'),
                                  shift: event.shiftKey});
  // The PC's own keys, by the machine's rule: fullscreen is done here,
  // within the key's own event, where alone the browser allows it; the
  // others reach the PC with the rest. The browser keeps none of them.
  // Without fullscreen in the page, its keys are the browser's.
  const pcKey = down && page.layoutModule ? pcKeyOf(page.layoutModule, event.code, modifiers) : undefined;
  const browsers = pcKey === 'fullscreen' && !FULLSCREEN;
  if (pcKey && !browsers) event.preventDefault();
  if (pcKey === 'fullscreen' && !event.repeat) toggleFullscreen();
  if (!page.run) {
    if (pcKey === 'screenshot' && !event.repeat) screenshot();
    return;
  }
  sendKey(pcEvent(event, down, modifiers));
  // The program has the keyboard, but the browser keeps its own shortcuts.
  if (!event.ctrlKey && !event.metaKey && !browsers) event.preventDefault();
}

// The keys on screen are for a program that runs.
export function showKeysIdle(idle) {
  keyBar.classList.toggle('idle', idle);
}

export function listenToKeys() {
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  showKeysButton.addEventListener('click', () => {
    keyboard.asked = showKeysButton.getAttribute('aria-pressed') !== 'true';
    showKeysOf(page.chosen);
  });
}
