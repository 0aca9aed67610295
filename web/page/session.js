// What the page is doing, in one object: the program chosen, the run under
// way, and the modules the view and the screenshot after a run ask.
import {orders} from './orders.js';

export const page = {
  chosen: 'rotate',
  // The run under way, from the program's start to its end: {program,
  // module, picture: {name, bytes, from}, state: the PC's latest, frames:
  // the last present's number (0 before the first), messages: what the
  // program printed}.
  run: null,
  starts: 0,          // the latest start wins over any still loading
  layoutModule: null, // the latest module made, which lays the view out and knows the PC's keys
  shownModule: null,  // the module whose frame the canvas shows, which shoots it after its run
};

// A key event, or a PC command, for the program running.
export function sendKey(key) {
  if (page.run) page.run.module.keyQueue.push(key);
}

// A PC command by its name (`pause`, `step`, ...): a running PC takes it as
// from its keys.
export function sendCommand(name) {
  sendKey({command: orders.commands.indexOf(name)});
}
