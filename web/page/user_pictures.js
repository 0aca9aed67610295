// The user's files, dropped onto the page or chosen in its file input. A
// .cel goes to rotate and a .pcx to torvex; any other file is a photo,
// converted in the page for the program on screen while it runs on, which
// then starts again on it. A file that cannot be converted is named, and
// changes nothing; so is one refused before it is read (picture_check.js).
import {pictureProblem} from './picture_check.js';
import {backToOurs, convertedPhoto, currentPhoto, onPhotoOptionsChanged, takeFile, takePhoto} from './pictures.js';
import {PROGRAMS, programTaking} from './programs.js';
import {start} from './runs.js';
import {page} from './session.js';
import {showProblems} from './status.js';

const screenBox = document.getElementById('screen');
// The latest file given wins over any still checked or converting.
const given = {count: 0};

// The photo converted for the program on screen, which runs on meanwhile
// and then starts again on it: the photo of both programs from then on.
function convertAndStart(file) {
  const target = page.chosen, token = ++given.count;
  convertedPhoto(target, file).then(converted => {
    if (token !== given.count) return;
    takePhoto(file, target, converted);
    start(page.chosen);
  }, error => {
    if (token === given.count) showProblems([error.message]);
  });
}

async function usePicture(file) {
  const program = programTaking(file.name);
  const checked = ++given.count;
  const problem = await pictureProblem(file, program ? PROGRAMS[program].picture : null);
  if (checked !== given.count) return;
  if (problem) {
    showProblems([`${file.name}: ${problem}`]);
    return;
  }
  if (program) {
    takeFile(program, file);
    start(program);
    return;
  }
  showProblems([`${file.name}: converting it for ${page.chosen}`]);
  convertAndStart(file);
}

// Back to our own pictures, for both programs.
function useOurs() {
  ++given.count;
  backToOurs();
  start(page.chosen);
}

export function takeUsersPictures() {
  document.getElementById('picture').addEventListener('change', event => {
    if (event.target.files.length) usePicture(event.target.files[0]);
    event.target.value = '';  // the same file chosen again is a new choice
    event.target.blur();
  });
  window.addEventListener('dragover', event => {
    event.preventDefault();
    screenBox.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => screenBox.classList.remove('dropping'));
  window.addEventListener('drop', event => {
    event.preventDefault();
    screenBox.classList.remove('dropping');
    if (event.dataTransfer.files.length) usePicture(event.dataTransfer.files[0]);
  });
  document.getElementById('ours').addEventListener('click', useOurs);
  // An option of the photo's changed: the photo again.
  onPhotoOptionsChanged(() => {
    const photo = currentPhoto();
    if (photo) convertAndStart(photo);
  });
}
