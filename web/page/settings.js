// The page's settings, from its query string: the program, and the
// machine's settings by the names of their variables without `VGA_`. The
// values are checked by the machine's own reader once a module is there.
import {PROGRAMS} from './programs.js';

// Query parameters and the machine's settings they stand for.
const SETTINGS = {frames: 'VGA_FRAMES', keys: 'VGA_KEYS', fps: 'VGA_FPS', aspect: 'VGA_ASPECT', speed: 'VGA_SPEED',
                  look: 'VGA_LOOK', capture_size: 'VGA_CAPTURE_SIZE', replay_seconds: 'VGA_REPLAY_SECONDS'};

// VGA_* name -> value, as each new module's environment.
export const settings = {};

const notAProgram = name => `"${name}" is not a program: rotate or torvex`;

// Reads the query string into `settings`. Returns the program asked for and
// each problem, {parameter, kind, value, line}: a program that is not one,
// a parameter that is not a setting.
export function readQuery() {
  const problems = [];
  let program = 'rotate';
  for (const [name, value] of new URLSearchParams(location.search)) {
    if (name === 'program') {
      if (Object.hasOwn(PROGRAMS, value)) program = value;
      else problems.push({parameter: name, kind: 'program', value, line: `${name}: ${notAProgram(value)}`});
    } else if (Object.hasOwn(SETTINGS, name)) {
      settings[SETTINGS[name]] = value;
    } else {
      problems.push({parameter: name, kind: 'unknown',
                     line: `${name}: not a setting of this page (${['program', ...Object.keys(SETTINGS)].join(', ')})`});
    }
  }
  return {program, problems};
}

// Every malformed setting, each named by its query parameter.
export function settingProblems(module) {
  const problems = [];
  for (const [parameter, variable] of Object.entries(SETTINGS)) {
    if (!(variable in settings)) continue;
    const error = module.ccall('setting_error', 'string', ['string', 'string'], [variable, settings[variable]]);
    if (error) problems.push({parameter, kind: 'malformed', line: error.replace(variable, parameter)});
  }
  return problems;
}

const listed = names => (names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`);

// The status for a start the query's problems stopped: what was wrong,
// by the parameters' names; the list beside it says how.
export function notStarted(program, problems) {
  const asked = problems.find(p => p.kind === 'program');
  if (asked) {
    const others = problems.filter(p => p.kind !== 'program').map(p => p.parameter);
    const too = others.length === 1 ? `; ${others[0]} is wrong too` : others.length ? `; ${listed(others)} are wrong too` : '';
    return `nothing was started: ${notAProgram(asked.value)}${too}`;
  }
  const of = kind => problems.filter(p => p.kind === kind).map(p => p.parameter);
  const [malformed, unknown] = [of('malformed'), of('unknown')];
  const parts = [];
  if (malformed.length === 1) parts.push(`its setting ${malformed[0]} is malformed`);
  if (malformed.length > 1) parts.push(`its settings ${listed(malformed)} are malformed`);
  if (unknown.length === 1) parts.push(`${unknown[0]} is not one of its settings`);
  if (unknown.length > 1) parts.push(`${listed(unknown)} are not among its settings`);
  return `${program} was not started: ${parts.join(', and ')}`;
}
