// The status line: what the page is doing (running on what, ended how),
// and after it how to end the program and the PC's state, as the window's
// title has them; a note on a screenshot, capture or share stands beside
// it for a few seconds, never in its place. Both keep their height, so
// that the picture stays where it is whatever they say: the status's first
// part (its file name, say) is cut short where its line is too short for
// it, and the rest kept whole (page.css). Below them, the list of problems.
const statusLine = document.getElementById('status');
const noteLine = document.getElementById('note');
const againButton = document.getElementById('again');
const problemList = document.getElementById('problems');

// As long as the window's title keeps a note.
const NOTE_MS = 5000;

const line = {
  what: [''],  // strings, and {name: a file's name, after: the mark right after it}
  rest: '',
  pc: [],      // the PC's state: '(paused)', '(capturing)'
  note: null,
  noteTimer: 0,
  shown: '',   // what the status line shows, built again only when it changes
};

// A file's name and the mark after it, which stay on one line.
function named(part) {
  const both = document.createElement('span');
  both.className = 'named';
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = part.name;
  both.append(name, part.after || '');
  return both;
}

function show() {
  // Said again, the same note would be read out again.
  if (noteLine.textContent !== (line.note || '')) {
    noteLine.textContent = line.note || '';
    noteLine.title = line.note || '';  // the whole of it, where it is cut short
  }
  const rest = [line.rest, ...line.pc].filter(Boolean).join(' ');
  // Said again, the same status would be read out again.
  const now = JSON.stringify([line.what, rest]);
  if (now === line.shown) return;
  line.shown = now;
  const first = document.createElement('span');
  first.className = 'what';
  first.append(...line.what.map(part => (typeof part === 'string' ? part : named(part))));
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

// `what` is a string or a list as line.what holds it.
export function setStatus(what, canStartAgain, rest = '') {
  line.what = [what].flat();
  line.rest = rest;
  againButton.hidden = !canStartAgain;
  show();
}

// The PC's state after the status: that of the PC running, or none.
export function setPcState(state) {
  line.pc = [state && state.paused && '(paused)', state && state.capturing && '(capturing)'].filter(Boolean);
  show();
}

export function showNote(program, text) {
  clearTimeout(line.noteTimer);
  line.note = `${program}: ${text}`;
  line.noteTimer = setTimeout(() => {
    line.note = null;
    show();
  }, NOTE_MS);
  show();
}

export function showProblems(lines) {
  problemList.replaceChildren(...lines.map(text => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}
