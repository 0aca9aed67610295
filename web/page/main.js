// The page around the two programs: which one runs, on which picture, with
// which settings; the keyboard and the keys on screen, the PC's own
// commands, the view, fullscreen and the exit status; offline, through its
// service worker. Each in a module of its own; this one puts them together
// and starts the program the query asks for.
import {offerCaptures, offerSizes} from './captures.js';
import {exposeForTests} from './exposed.js';
import {offerFullscreen} from './fullscreen.js';
import {listenToKeys, touchOnly} from './keys.js';
import {keepForOffline} from './offline.js';
import {pictureProblem} from './picture_check.js';
import {pictureOf} from './pictures.js';
import {PROGRAM_NAMES} from './programs.js';
import {start} from './runs.js';
import {page} from './session.js';
import {readQuery} from './settings.js';
import {makeStudyButtons} from './study.js';
import {takeUsersPictures} from './user_pictures.js';
import {watchView} from './view.js';

function offerPrograms() {
  for (const program of PROGRAM_NAMES) {
    document.getElementById('program-' + program).addEventListener('click', event => {
      event.target.blur();
      start(program);
    });
  }
  document.getElementById('again').addEventListener('click', () => start(page.chosen));
}

makeStudyButtons();
watchView();
offerFullscreen();
listenToKeys();
takeUsersPictures();
offerCaptures();
offerPrograms();
// Dropping is for a mouse; the help says "choose" where there is none.
document.body.classList.toggle('touch', touchOnly);
keepForOffline();
exposeForTests({
  picture: pictureOf,
  moduleFiles: () => (page.run ? page.run.module : page.shownModule).FS,
  pictureProblem,
});
const query = readQuery();
offerSizes();  // the query's size first
start(query.program, query.problems);
