// The programs as the page offers them, from their descriptions
// (programs/NAME.json, put in by the build as PROGRAM_DESCRIPTIONS): the
// picture each spins, how it ends, the extension of the user's files that
// go to it as they are, and its keys on screen, each a list of key events
// as a keyboard sends them, pressed in order and released in reverse.
/* global PROGRAM_DESCRIPTIONS */

export const PROGRAMS = Object.fromEntries(Object.entries(PROGRAM_DESCRIPTIONS).map(([name, described]) => [name, {
  picture: described.picture,
  ends: `${described.endKey} to end`,
  extension: described.extension,
  keys: Object.fromEntries(described.keys.map(key => [key.label, key.events])),
}]));
export const PROGRAM_NAMES = Object.keys(PROGRAMS);

// The program a file of that name goes to as it is, if any: by the
// extension, in any case.
export const programTaking = name =>
  PROGRAM_NAMES.find(program => name.toLowerCase().endsWith(PROGRAMS[program].extension));
