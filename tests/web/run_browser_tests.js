// The web page in headless Chromium, against the native programs run
// headless on the same pictures.
//   node run_browser_tests.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openSite, openPage, statusMatching} = require('./browser.js');
const {readIndexedPng, rgbaOf, rgbaPng} = require('./png.js');
const {serve} = require('../../web/serve.js');

const USAGE = 'usage: node run_browser_tests.js SITE_FOLDER NATIVE_BUILD_FOLDER';
const words = process.argv.slice(2);
if (words[0] === '--help' || words[0] === '-h') {
  console.log(USAGE);
  process.exit(0);
}
if (words.length !== 2 || words.some(word => word.startsWith('-'))) {
  console.error(USAGE);
  process.exit(2);
}
const [siteFolder, buildFolder] = words.map(p => path.resolve(p));
const demoFolder = path.join(buildFolder, 'demo');
const PICTURE = {rotate: "Q'Varen.Cel", torvex: 'texture.PCX'};
const ENDED = /ended: exit status/;

let session, scratch;
before(async () => {
  session = await openSite(siteFolder);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-web-'));
});
after(async () => {
  await session.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

// Frame N of the native program run headless in `folder`, as canvas RGBA.
function nativeFrame(program, folder, frames) {
  const record = fs.mkdtempSync(path.join(scratch, program + '-'));
  execFileSync(path.join(buildFolder, 'bin', program), [], {
    cwd: folder,
    env: {...process.env, VGA_HEADLESS: '1', VGA_FRAMES: String(frames), VGA_RECORD: record + '/', VGA_KEYS: '', VGA_FPS: ''},
  });
  const name = `frame-${String(frames).padStart(6, '0')}.png`;
  return rgbaOf(readIndexedPng(fs.readFileSync(path.join(record, name))));
}

function assertSameFrame(actual, expected) {
  let differing = 0;
  for (let i = 0; i < expected.length; ++i) differing += actual[i] !== expected[i];
  assert.ok(actual.length === expected.length && differing === 0, `${differing} of ${expected.length} bytes differ`);
}

async function canvasPixels(page) {
  const bytes = await page.$eval('#frame', c => Array.from(c.getContext('2d').getImageData(0, 0, 320, 200).data));
  return Buffer.from(bytes);
}

// A picture like ours with every colour turned to its opposite: the same
// file format, a different frame.
function oppositeColours(program, file) {
  const bytes = Buffer.from(fs.readFileSync(path.join(demoFolder, PICTURE[program])));
  const palette = program === 'rotate' ? 32 : bytes.length - 768;  // CEL after its header, PCX at its end
  const top = program === 'rotate' ? 63 : 255;                     // 6-bit CEL, 8-bit PCX components
  for (let i = palette; i < palette + 768; ++i) bytes[i] = top - bytes[i];
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, bytes);
}

for (const [program, frames] of [['rotate', 40], ['torvex', 57]]) {
  test(`${program} with frames=${frames} ends with status 0 on the native frame ${frames}`, async () => {
    const page = await openPage(session, `?program=${program}&frames=${frames}&fps=0`);
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    assertSameFrame(await canvasPixels(page), nativeFrame(program, demoFolder, frames));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// Without a frame limit only the keys can end them.
const SCRIPTED_ENDS = [
  ['rotate', '3:press:esc,6:release:esc'],
  ['torvex', '4:type:Q,7:type:q'],
];
for (const [program, keys] of SCRIPTED_ENDS) {
  test(`${program} ends on the scripted keys ${keys}`, async () => {
    const page = await openPage(session, `?program=${program}&fps=0&keys=${keys}`);
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    await page.close();
  });
}

// Keys pressed in the page; an upper-case Q must not end torvex.
const TYPED_ENDS = [
  ['rotate', 0, async keyboard => { await keyboard.down('Escape'); await keyboard.up('Escape'); }],
  ['torvex', 0, async keyboard => { await keyboard.type('q'); }],
  ['rotate', 130, async keyboard => { await keyboard.down('Control'); await keyboard.press('c'); }],
];
for (const [program, status, end] of TYPED_ENDS) {
  test(`${program} ends with status ${status} on its keys typed in the page`, async () => {
    const page = await openPage(session, `?program=${program}`);
    await page.waitForFunction(() => window.frameCount > 3);
    await page.keyboard.type('Q');
    const after = await page.evaluate(() => window.frameCount);
    await page.waitForFunction(n => window.frameCount > n + 5, {}, after);
    assert.match(await page.$eval('#status', e => e.textContent), /is running/);
    await end(page.keyboard);
    assert.match(await statusMatching(page, ENDED), new RegExp(`exit status ${status}$`));
    await page.close();
  });
}

// Gives the page a file as the user would: dropped onto it, or chosen in
// the file input.
async function giveFile(page, how, name, bytes) {
  if (how.startsWith('dropped')) {
    await page.evaluate((bytes, name) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
    }, Array.from(bytes), name);
  } else {
    const copy = path.join(fs.mkdtempSync(path.join(scratch, 'chosen-')), name);
    fs.writeFileSync(copy, bytes);
    await (await page.$('#picture')).uploadFile(copy);
  }
}

const USER_PICTURES = [
  ['rotate', 'dropped onto the page', 'mine.cel'],
  ['torvex', 'chosen in the file input', 'mine.pcx'],
];
for (const [program, how, name] of USER_PICTURES) {
  test(`a ${program} picture ${how} is the one drawn`, async () => {
    const frames = 30;
    const own = path.join(scratch, program + '-own', PICTURE[program]);
    oppositeColours(program, own);
    const expected = nativeFrame(program, path.dirname(own), frames);
    assert.ok(!expected.equals(nativeFrame(program, demoFolder, frames)), 'the picture changes the frame');

    // Begins on the other program, so the picture alone must choose this one.
    const other = program === 'rotate' ? 'torvex' : 'rotate';
    const page = await openPage(session, `?program=${other}&frames=${frames}&fps=0`);
    await statusMatching(page, ENDED);
    await giveFile(page, how, name, fs.readFileSync(own));
    await page.waitForFunction(n => window.lastRun && window.lastRun.picture === n, {timeout: 30000}, name);
    assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program, picture: name, status: 0});
    assertSameFrame(await canvasPixels(page), expected);
    await page.close();
  });
}

test('the screenshot button downloads the frame as a PNG, and start again runs the program again', async () => {
  const page = await openPage(session, '?program=torvex&frames=12&fps=0');
  await statusMatching(page, ENDED);
  const shot = await page.evaluate(async () => {
    // The download itself is the browser's; what it is handed is the page's.
    let blob;
    const makeUrl = URL.createObjectURL;
    URL.createObjectURL = b => makeUrl((blob = b));
    const clicked = new Promise(resolve => {
      HTMLAnchorElement.prototype.click = function () { resolve(this.download); };
    });
    document.getElementById('screenshot').click();
    const name = await clicked;
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    return {name, type: blob.type, pixels: Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data)};
  });
  assert.strictEqual(shot.type, 'image/png');
  assert.strictEqual(shot.name, 'torvex-000012.png');
  assertSameFrame(Buffer.from(shot.pixels), await canvasPixels(page));

  // Every value the count takes from here: starting again begins it afresh.
  await page.evaluate(() => {
    let count = window.frameCount;
    window.counted = [];
    Object.defineProperty(window, 'frameCount', {get: () => count, set: n => window.counted.push(count = n)});
  });
  await page.click('#again');
  await page.waitForFunction(() => window.frameCount === 12 && /exit status 0$/.test(document.getElementById('status').textContent));
  assert.deepStrictEqual(await page.evaluate(() => window.counted.map(n => n ?? 'none')), ['none', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  await page.close();
});

test('a program whose files could not be fetched is fetched afresh when started again', async () => {
  const page = await session.browser.newPage();
  await page.setRequestInterception(true);
  let refusing = true;
  page.on('request', request => {
    const url = request.url();
    if (refusing && (url.endsWith('.wasm') || url.includes('/pictures/'))) request.abort();
    else request.continue();
  });
  await page.goto(session.site.url + '?program=rotate&frames=5&fps=0');
  await statusMatching(page, /could not be loaded/);
  refusing = false;
  await page.click('#again');
  await statusMatching(page, /exit status 0$/);
  await page.close();
});

// The button is not on screen in fullscreen; the keys leave it.
test('the fullscreen button, F11 and Alt+Enter toggle fullscreen', async () => {
  const page = await openPage(session, '?program=rotate');
  const button = () => page.click('#fullscreen');
  const f11 = () => page.keyboard.press('F11');
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  for (const [enter, leave] of [[button, altEnter], [f11, f11], [altEnter, f11]]) {
    await enter();
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
    await leave();
    await page.waitForFunction(() => document.fullscreenElement === null);
  }
  assert.match(await page.$eval('#status', e => e.textContent), /is running/);
  await page.close();
});

test('each malformed query value is named, and nothing starts', async () => {
  const page = await openPage(session, '?program=spinner&frames=0&fps=fast&keys=1:hold:esc&speed=2&constructor=1');
  await statusMatching(page, /not started/);
  const problems = await page.$$eval('#problems li', items => items.map(i => i.textContent));
  assert.deepStrictEqual(problems.map(p => p.split(':')[0]).sort(), ['constructor', 'fps', 'frames', 'keys', 'program', 'speed']);
  assert.strictEqual(await page.evaluate(() => window.frameCount), undefined);
  await page.close();
});

// ---- photos, converted in the page --------------------------------------

function samplePhoto(name, width, height) {
  const file = path.join(scratch, `${name}-${width}x${height}.png`);
  execFileSync(path.join(buildFolder, 'bin', 'sample_photo'), [name, String(width), String(height), file]);
  return file;
}

// A folder holding what mode13-picture makes of the photo for the program.
function nativeConverted(program, photo) {
  const folder = fs.mkdtempSync(path.join(scratch, program + '-photo-'));
  execFileSync(path.join(buildFolder, 'bin', 'mode13-picture'), [photo, path.join(folder, PICTURE[program])]);
  return folder;
}

// The picture file the page made for the program, and now runs it on.
async function pagePicture(page, program) {
  return Buffer.from(await page.evaluate(async p => Array.from((await pictures[p]).bytes), program));
}

function awaitRunOn(page, name) {
  return page.waitForFunction(n => window.lastRun && window.lastRun.picture === n, {timeout: 60000}, name);
}

const PHOTOS = [
  ['rotate', 'dropped onto the page', 'landscape', 640, 480, 40],
  ['torvex', 'chosen in the file input', 'skin', 300, 400, 57],
];
for (const [program, how, sample, width, height, frames] of PHOTOS) {
  test(`a PNG photo ${how} becomes mode13-picture's ${PICTURE[program]}, and ${program}'s frame ${frames} the native one`, async () => {
    const photo = samplePhoto(sample, width, height);
    const folder = nativeConverted(program, photo);
    const page = await openPage(session, `?program=${program}&frames=${frames}&fps=0`);
    const fetched = [];
    page.on('request', request => fetched.push(new URL(request.url()).pathname));
    await statusMatching(page, ENDED);
    assert.deepStrictEqual(fetched.filter(p => p.includes('photo')), [], 'nothing of the converter before a photo');

    await giveFile(page, how, 'photo.png', fs.readFileSync(photo));
    await awaitRunOn(page, 'photo.png');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    assert.ok((await pagePicture(page, program)).equals(fs.readFileSync(path.join(folder, PICTURE[program]))),
              "the page's picture differs from mode13-picture's");
    assertSameFrame(await canvasPixels(page), nativeFrame(program, folder, frames));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// Every alpha over colours of every level, which the canvas the page
// reads them through keeps premultiplied.
test('a see-through PNG photo becomes the very CEL mode13-picture makes of it', async () => {
  const width = 256, height = 96;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0, at = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, at += 4) rgba.set([(x * 7 + y) & 255, (y * 11 + x * 3) & 255, (x * y) & 255, x], at);
  }
  const photo = path.join(scratch, 'see-through.png');
  fs.writeFileSync(photo, rgbaPng(width, height, rgba));
  const folder = nativeConverted('rotate', photo);
  const page = await openPage(session, '?program=rotate&frames=3&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'see-through.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'see-through.png');
  assert.ok((await pagePicture(page, 'rotate')).equals(fs.readFileSync(path.join(folder, PICTURE.rotate))),
            "the page's picture differs from mode13-picture's");
  await page.close();
});

test('a JPEG whose orientation tag turns it a quarter clockwise (6) comes out upright, as mode13-picture turns it', async () => {
  const page = await openPage(session, '?program=rotate&frames=3&fps=0');
  await statusMatching(page, ENDED);
  const jpeg = Buffer.from(await page.evaluate(async () => {
    // Stored 48 x 32, red above blue; shown turned, 32 x 48 with blue on
    // the left and red on the right.
    const canvas = new OffscreenCanvas(48, 32);
    const context = canvas.getContext('2d');
    context.fillStyle = '#f00';
    context.fillRect(0, 0, 48, 16);
    context.fillStyle = '#00f';
    context.fillRect(0, 16, 48, 16);
    const bytes = new Uint8Array(await (await canvas.convertToBlob({type: 'image/jpeg', quality: 0.95})).arrayBuffer());
    // An Exif segment right after the start mark: a big-endian TIFF header
    // and one entry, Orientation (0112h, a SHORT) = 6.
    const exif = [0xFF, 0xE1, 0, 34, 0x45, 0x78, 0x69, 0x66, 0, 0, 0x4D, 0x4D, 0, 42, 0, 0, 0, 8,
                  0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0];
    return [...bytes.slice(0, 2), ...exif, ...bytes.slice(2)];
  }));
  const photo = path.join(scratch, 'portrait.jpg');
  fs.writeFileSync(photo, jpeg);
  const folder = nativeConverted('rotate', photo);
  await giveFile(page, 'dropped', 'portrait.jpg', jpeg);
  await awaitRunOn(page, 'portrait.jpg');
  const cel = await pagePicture(page, 'rotate');
  const width = cel.readUInt16LE(2), height = cel.readUInt16LE(4);
  assert.ok(height > width, `${width} x ${height} is not upright`);
  // The 6-bit colour of the middle row's pixel `x`.
  const colour = x => {
    const index = cel[800 + (height >> 1) * width + x];
    return {red: cel[32 + 3 * index], blue: cel[34 + 3 * index]};
  };
  const left = colour(2), right = colour(width - 3);
  assert.ok(left.blue > 50 && left.red < 10, `left is ${JSON.stringify(left)}, not blue`);
  assert.ok(right.red > 50 && right.blue < 10, `right is ${JSON.stringify(right)}, not red`);
  // The browser's JPEG decoder and the native one agree here.
  assert.ok(cel.equals(fs.readFileSync(path.join(folder, PICTURE.rotate))), "the page's picture differs from mode13-picture's");
  await page.close();
});

// Neither a picture the browser decodes nor the program's own format.
const WRONG_FILES = [
  ['rotate', 'holiday.heic', Buffer.from('\0\0\0\x18ftypheic\0\0\0\0mif1heic', 'latin1')],
  ['torvex', 'notes.txt', Buffer.from('not a picture\n')],
];
for (const [program, name, bytes] of WRONG_FILES) {
  test(`${name} is refused by name, ${program} runs on, and starts again`, async () => {
    const page = await openPage(session, `?program=${program}&fps=35`);
    await page.waitForFunction(() => window.frameCount > 3);
    const status = await page.$eval('#status', e => e.textContent);
    await giveFile(page, 'dropped', name, bytes);
    await page.waitForFunction(() => !/converting|^$/.test(document.getElementById('problems').textContent), {timeout: 30000});
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)),
                           [`${name}: this browser cannot read it`]);
    const count = await page.evaluate(() => window.frameCount);
    await page.waitForFunction(n => window.frameCount > n + 5, {}, count);
    assert.strictEqual(await page.$eval('#status', e => e.textContent), status);

    await page.click('#program-' + program);
    await page.waitForFunction(n => window.frameCount > 3 && window.frameCount < n, {}, count);
    assert.strictEqual(await page.$eval('#status', e => e.textContent), status);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

test("a CEL rotate cannot read is named, and starting again runs on our picture", async () => {
  const page = await openPage(session, '?program=rotate&frames=5&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'broken.cel', Buffer.from('not a picture'));
  await awaitRunOn(page, 'broken.cel');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 1);
  assert.match(await page.$eval('#problems li', item => item.textContent), /^broken\.cel: rotate cannot read it/);
  await page.click('#again');
  await page.waitForFunction(() => window.lastRun.picture !== 'broken.cel');
  assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program: 'rotate', picture: "Q'Varen.Cel (ours)", status: 0});
  await page.close();
});

// A copy of the site served apart, its converter's WebAssembly missing
// until put back (a worker's requests pass by the page's interception).
test('a photo converter that could not be fetched is fetched afresh with the next photo', async () => {
  const copy = path.join(scratch, 'site-copy');
  fs.cpSync(siteFolder, copy, {recursive: true});
  const wasm = path.join(copy, 'photo_converter.wasm');
  fs.renameSync(wasm, wasm + '.away');
  const site = await serve(copy, 0);
  try {
    const page = await session.browser.newPage();
    await page.goto(site.url + '?program=torvex&frames=3&fps=0');
    await statusMatching(page, ENDED);
    const photo = fs.readFileSync(samplePhoto('edges', 90, 60));
    await giveFile(page, 'dropped', 'first.png', photo);
    await page.waitForFunction(() => /could not be loaded/.test(document.getElementById('problems').textContent), {timeout: 30000});
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)),
                           ['first.png: the photo converter could not be loaded']);
    fs.renameSync(wasm + '.away', wasm);
    await giveFile(page, 'dropped', 'second.png', photo);
    await awaitRunOn(page, 'second.png');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    await page.close();
  } finally {
    site.server.close();
  }
});
