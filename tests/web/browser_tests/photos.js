// Photos converted in the page into the very files mode13-picture makes of
// them, HEIC through the page's own decoder. Run by run_browser_tests.js, or
// alone:
//   node tests/web/browser_tests/photos.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {openPage, statusMatching, onScreen} = require('../browser.js');
const {siteFolder, buildFolder, PICTURE, ENDED, suite, nativeFrame, nativeConverted, desktopRefusal, samplePhoto,
       assertSameFrame, canvasPixels, giveFile, pagePicture, awaitRunOn} = require('../page_suite.js');
const {rgbaPng} = require('../png.js');
const {serve} = require('../../../web/serve.js');

const PHOTOS = [
  ['rotate', 'dropped onto the page', 'landscape', 640, 480, 40],
  ['torvex', 'chosen in the file input', 'skin', 300, 400, 57],
];
for (const [program, how, sample, width, height, frames] of PHOTOS) {
  test(`a PNG photo ${how} becomes mode13-picture's ${PICTURE[program]}, and ${program}'s frame ${frames} the native one`, async () => {
    const photo = samplePhoto(sample, width, height);
    const folder = nativeConverted(program, photo);
    const page = await openPage(suite.session, `?program=${program}&frames=${frames}&fps=0`);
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

// The photo is the picture of both programs until ours is chosen again.
test('a photo goes with the user to the other program, converted for it, until "our picture"', async () => {
  const photo = samplePhoto('landscape', 200, 150);
  const page = await openPage(suite.session, '?program=rotate&frames=20&fps=0');
  await statusMatching(page, ENDED);
  const oursShown = () => page.$eval('#ours', e => e.getClientRects().length > 0);
  assert.strictEqual(await oursShown(), false);
  await giveFile(page, 'chosen', 'photo.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'photo.png');
  await onScreen(page, '#ours', 'our picture offered again');
  const runOn = async (button, program, name) => {
    await page.click(button);
    await page.waitForFunction((p, n) => window.lastRun && window.lastRun.program === p && window.lastRun.picture === n,
                               {timeout: 60000}, program, name);
    assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program, picture: name, status: 0});
  };
  await runOn('#program-torvex', 'torvex', 'photo.png');
  assert.ok((await pagePicture(page, 'torvex')).equals(fs.readFileSync(path.join(nativeConverted('torvex', photo), PICTURE.torvex))),
            "the page's texture differs from mode13-picture's");
  await runOn('#program-rotate', 'rotate', 'photo.png');
  await runOn('#ours', 'rotate', `${PICTURE.rotate} (ours)`);
  assert.strictEqual(await oursShown(), false);
  await runOn('#program-torvex', 'torvex', `${PICTURE.torvex} (ours)`);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// What mode13-picture makes of the photo for the program with `flags`.
function nativeWith(program, photo, flags) {
  const folder = fs.mkdtempSync(path.join(suite.scratch, program + '-options-'));
  const made = path.join(folder, PICTURE[program]);
  execFileSync(path.join(buildFolder, 'bin', 'mode13-picture'), [photo, made, ...flags]);
  return fs.readFileSync(made);
}

// Resolves once the page's picture for the program is `bytes`.
function awaitPictureOf(page, program, bytes) {
  return page.waitForFunction(async (p, want) => {
    const pic = await window.forTests.picture(p);
    return pic && pic.bytes.length === want.length && pic.bytes.every((b, i) => b === want[i]);
  }, {timeout: 60000, polling: 100}, program, Array.from(bytes));
}

// Each option of the panel beside "your picture" is mode13-picture's own:
// as one changes, the photo is converted again into the very file the
// native tool makes with that option, the program runs on it, and so does
// the other program, converted for it with the same options.
test("the photo's options convert it again into the very file mode13-picture makes with them", async () => {
  const photo = samplePhoto('landscape', 400, 300);
  const page = await openPage(suite.session, '?program=torvex&frames=10&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'chosen', 'photo.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'photo.png');
  const steps = [
    ['#photo-dither', '2', ['--dither', 'ordered']],
    ['#photo-shape', '1', ['--dither', 'ordered', '--fill']],
    ['#photo-colours', '16', ['--dither', 'ordered', '--fill', '--colours', '16']],
    ['#photo-amount', '0.5', ['--dither', 'ordered', '--fill', '--colours', '16', '--dither-amount', '0.5']],
    ['#photo-scaling', '2', ['--dither', 'ordered', '--fill', '--colours', '16', '--dither-amount', '0.5', '--nearest']],
    ['#photo-dither', '0', ['--dither', 'none', '--fill', '--colours', '16', '--nearest']],
  ];
  for (const [control, value, flags] of steps) {
    await page.$eval(control, (element, v) => {
      element.value = v;
      element.dispatchEvent(new Event('change'));
    }, value);
    await awaitPictureOf(page, 'torvex', nativeWith('torvex', photo, flags));
    await page.waitForFunction(() => window.lastRun && window.lastRun.status === 0, {timeout: 60000});
  }
  await page.click('#program-rotate');
  await awaitPictureOf(page, 'rotate', nativeWith('rotate', photo, steps[steps.length - 1][2]));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// Every alpha over colours of every level, which the canvas the page
// reads them through keeps premultiplied.
test('a see-through PNG photo becomes the very CEL mode13-picture makes of it', async () => {
  const width = 256, height = 96;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0, at = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, at += 4) rgba.set([(x * 7 + y) & 255, (y * 11 + x * 3) & 255, (x * y) & 255, x], at);
  }
  const photo = path.join(suite.scratch, 'see-through.png');
  fs.writeFileSync(photo, rgbaPng(width, height, rgba));
  const folder = nativeConverted('rotate', photo);
  const page = await openPage(suite.session, '?program=rotate&frames=3&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'see-through.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'see-through.png');
  assert.ok((await pagePicture(page, 'rotate')).equals(fs.readFileSync(path.join(folder, PICTURE.rotate))),
            "the page's picture differs from mode13-picture's");
  await page.close();
});

test('a JPEG whose orientation tag turns it a quarter clockwise (6) comes out upright, as mode13-picture turns it', async () => {
  const page = await openPage(suite.session, '?program=rotate&frames=3&fps=0');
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
  const photo = path.join(suite.scratch, 'portrait.jpg');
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

// A copy of the site served apart, the WebAssembly of the photo converter
// or of its HEIC decoder missing until put back (a worker's requests pass
// by the page's interception): the photo is said by its name, and the next
// such photo fetches it afresh.
const MISSING = [
  ['photo converter', 'photo_converter.wasm', ['edges', 90, 60, 'png'], 'the photo converter could not be loaded'],
  ['HEIC decoder', 'heif_decoder.wasm', ['skin', 120, 90, 'heic'], 'the HEIC decoder could not be loaded'],
];
for (const [what, missing, [sample, width, height, format], reason] of MISSING) {
  test(`a ${what} that could not be fetched is said by the photo's name, and fetched afresh with the next photo`, async () => {
    const copy = path.join(suite.scratch, `site-without-${missing}`);
    fs.cpSync(siteFolder, copy, {recursive: true});
    const wasm = path.join(copy, missing);
    fs.renameSync(wasm, wasm + '.away');
    const site = await serve(copy, 0);
    try {
      const page = await suite.session.browser.newPage();
      await page.goto(site.url + '?program=torvex&frames=3&fps=0');
      await statusMatching(page, ENDED);
      const photo = fs.readFileSync(samplePhoto(sample, width, height, format));
      await giveFile(page, 'dropped', `first.${format}`, photo);
      await page.waitForFunction(() => /could not be loaded/.test(document.getElementById('problems').textContent), {timeout: 30000});
      assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)), [`first.${format}: ${reason}`]);
      fs.renameSync(wasm + '.away', wasm);
      await giveFile(page, 'dropped', `second.${format}`, photo);
      await awaitRunOn(page, `second.${format}`);
      assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
      await page.close();
    } finally {
      site.server.close();
    }
  });
}

// This browser reads AVIF itself and HEIC not: a HEIC goes to the page's
// own decoder, mode13-picture's reader over libheif, fetched only then.
test("a HEIC photo goes to the page's own decoder, fetched only then, and becomes mode13-picture's CEL; a damaged one is named with its reason", async () => {
  const photo = samplePhoto('landscape', 640, 480, 'heic');
  const folder = nativeConverted('rotate', photo);
  const page = await openPage(suite.session, '?program=rotate&frames=5&fps=0');
  const fetched = [];
  page.on('request', request => fetched.push(path.basename(new URL(request.url()).pathname)));
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'first.png', fs.readFileSync(samplePhoto('edges', 90, 60)));
  await awaitRunOn(page, 'first.png');
  assert.deepStrictEqual(fetched.filter(name => name.startsWith('heif')), [], 'no decoder for a photo the browser reads');

  await giveFile(page, 'dropped', 'photo.heic', fs.readFileSync(photo));
  await awaitRunOn(page, 'photo.heic');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
  assert.ok((await pagePicture(page, 'rotate')).equals(fs.readFileSync(path.join(folder, PICTURE.rotate))),
            "the page's picture differs from mode13-picture's");
  assert.deepStrictEqual(fetched.filter(name => name.startsWith('heif')).sort(), ['heif_decoder.js', 'heif_decoder.wasm']);

  // Cut short: refused by its name with the desktop's reason, and rotate
  // runs on the photo before.
  const cut = fs.readFileSync(photo).subarray(0, 2000);
  const nativeReason = desktopRefusal('cut.heic', cut);
  assert.match(nativeReason, /^not a readable HEIF file/);
  await giveFile(page, 'chosen', 'cut.heic', cut);
  await page.waitForFunction(() => /^cut\.heic: (?!converting)/.test(document.getElementById('problems').textContent), {timeout: 30000});
  assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)), [`cut.heic: ${nativeReason}`]);
  assert.strictEqual(await page.evaluate(() => window.lastRun.picture), 'photo.heic');
  assert.strictEqual(fetched.filter(name => name === 'heif_decoder.wasm').length, 1, 'the decoder is fetched once');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
