// The picture each program runs on: ours, the user's photo converted for
// it (photo_drop.js, fetched with the first photo), or the user's own CEL
// or PCX as it is. A photo stays the picture of both programs, converted
// for each as it is chosen, until ours is chosen again.
import {keep, loadModule, once} from './loading.js';
import {PROGRAMS} from './programs.js';

const oursButton = document.getElementById('ours');

const held = {
  pictures: new Map(),  // program -> promise of {name, bytes, from}: 'ours', 'photo' or 'file' (the user's own CEL or PCX)
  ours: new Map(),      // program -> promise of the bytes of our picture
  photo: null,          // the user's photo (a File), converted for whichever program runs, until ours is chosen again
  converter: new Map(), // the photo converter, once loaded
  optionsChanged: () => {},
};

function ourPicture(program) {
  const name = PROGRAMS[program].picture;
  const bytes = once(held.ours, program, () => fetch('pictures/' + encodeURIComponent(name))
    .then(r => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('cannot load our ' + name))))
    .then(buffer => new Uint8Array(buffer)));
  return bytes.then(loaded => ({name: name + ' (ours)', bytes: loaded, from: 'ours'}));
}

// photo_drop.js: it puts the converter's options beside the status, and
// converts photos in a worker of its own.
function photoConverter() {
  return once(held.converter, 'photo_drop', () => loadModule('./photo_drop.js').then(
    drop => drop.startPhotoDrop(() => held.optionsChanged()),
    () => Promise.reject(new Error('the photo converter could not be loaded'))));
}

// The photo as the program's picture file, converted in the page; a
// failure is one line that begins with the photo's name.
export function convertedPhoto(program, file) {
  return photoConverter().then(convert => convert(file, PROGRAMS[program].picture)).then(
    converted => ({name: file.name, bytes: converted.bytes, from: 'photo'}),
    error => Promise.reject(error.message.startsWith(file.name + ': ') ? error : new Error(`${file.name}: ${error.message}`)));
}

// Promises the program's picture, {name, bytes, from}.
export function picture(program) {
  return once(held.pictures, program, () => (held.photo ? convertedPhoto(program, held.photo) : ourPicture(program)));
}

// The picture the program runs on or is loading, if any, for the tests.
export const pictureOf = program => held.pictures.get(program);

// The photo's name when the program's picture is still to be converted from it.
export const photoToConvert = program => (held.photo && !held.pictures.has(program) ? held.photo.name : null);

// "our picture" is offered while a program runs on a picture of the user's.
export function offerOurs(shown) {
  oursButton.hidden = !shown;
}
export const currentPhoto = () => held.photo;

// The user's own CEL or PCX, for its program.
export function takeFile(program, file) {
  keep(held.pictures, program, file.arrayBuffer().then(buffer => ({name: file.name, bytes: new Uint8Array(buffer), from: 'file'})));
}

// A photo converted for `program`: the photo of both programs from now on.
export function takePhoto(file, program, converted) {
  held.photo = file;
  held.pictures.clear();
  keep(held.pictures, program, Promise.resolve(converted));
}

export function backToOurs() {
  held.photo = null;
  held.pictures.clear();
}

// A file of the user's that the program could not start on is dropped, so
// that starting again runs on the photo, if another was chosen, or ours.
// Returns the line that says so.
export function dropUnreadable(program, pic) {
  if (pic.from === 'photo') held.photo = null;
  held.pictures.delete(program);
  offerOurs(held.photo !== null);
  return `${pic.name}: ${program} cannot read it; starting again runs on ${held.photo ? held.photo.name : 'our picture'}`;
}

// What a change of the photo's options does.
export function onPhotoOptionsChanged(then) {
  held.optionsChanged = then;
}
