// The format of the PC's captures and replays, made by the module: GIF or
// APNG, the query's, then the user's choice, from the next run on (as the
// size); the buttons say which. And the type each file the PC makes is
// offered as, by its name.
import {settings} from './settings.js';

const FORMATS = {gif: 'GIF', apng: 'APNG'};
const TYPES = {png: 'image/png', gif: 'image/gif', apng: 'image/apng'};

export function typeOf(name) {
  return TYPES[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream';
}

export function offerFormats() {
  const choice = document.getElementById('capture-format');
  const capture = document.getElementById('capture');
  const replay = document.getElementById('replay');
  const say = () => {
    const format = FORMATS[choice.value];
    const a = format === 'APNG' ? 'an' : 'a';
    capture.textContent = format;
    capture.title = `Ctrl+Shift+F5: start ${a} ${format} capture, again to stop it`;
    replay.title = `Ctrl+F9: the last 10 seconds as ${a} ${format}`;
  };
  // A format the page does not make is named among the query's problems.
  choice.value = Object.hasOwn(FORMATS, settings.VGA_CAPTURE_FORMAT || 'gif') ? settings.VGA_CAPTURE_FORMAT || 'gif' : 'gif';
  say();
  choice.addEventListener('change', () => {
    settings.VGA_CAPTURE_FORMAT = choice.value;
    say();
  });
}
