// The two programs as the page offers them: the picture each spins, how
// it ends, which of the user's files goes to it as it is, and its keys on
// screen, each a list of key events as a keyboard sends them, pressed in
// order and released in reverse. Q is Shift with q.
const ESC = {code: 'Escape', text: 0, layout: 0};
const SHIFT = {code: 'ShiftLeft', text: 0, layout: 0, held: {shift: true}};

export const PROGRAMS = {
  rotate: {picture: "Q'Varen.Cel", ends: 'release Esc to end', pattern: /\.cel$/i,
           keys: {Esc: [ESC]}},
  torvex: {picture: 'texture.PCX', ends: 'type q to end', pattern: /\.pcx$/i,
           keys: {q: [{code: 'KeyQ', text: 113, layout: 113}],
                  Q: [SHIFT, {code: 'KeyQ', text: 81, layout: 113, held: {shift: true}}]}},
};
export const PROGRAM_NAMES = Object.keys(PROGRAMS);

// The program a file of that name goes to as it is, if any.
export const programTaking = name => PROGRAM_NAMES.find(program => PROGRAMS[program].pattern.test(name));
