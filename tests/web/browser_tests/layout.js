// The view and fullscreen: the picture's box on a desktop and a phone,
// whatever the status says, the sharp blow-up, the shapes. Run by
// run_browser_tests.js, or alone:
//   node tests/web/browser_tests/layout.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {openPage, statusMatching, onScreen} = require('../browser.js');
const {demoFolder, PICTURE, ENDED, suite, samplePhoto, viewBox, giveFile, noteMatching, PHONES, LAYOUTS, openPhone,
       openDesktop} = require('../page_suite.js');

// The button is not on screen in fullscreen; the keys leave it.
test('the fullscreen button, F11 and Alt+Enter toggle fullscreen', async () => {
  const page = await openPage(suite.session, '?program=rotate');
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

// Browsers with older WebKit's prefixed Fullscreen API alone, and with none
// (a phone's): the functions are gone before the page's script runs.
const FULLSCREEN_APIS = [
  ['only the prefixed Fullscreen API', ['requestFullscreen', 'exitFullscreen', 'fullscreenElement'], 'webkitFullscreenElement'],
  ['no Fullscreen API', ['requestFullscreen', 'exitFullscreen', 'fullscreenElement', 'webkitRequestFullscreen',
                         'webkitExitFullscreen', 'webkitFullscreenElement'], null],
];
for (const [what, removed, element] of FULLSCREEN_APIS) {
  test(`with ${what}, fullscreen ${element ? 'works by its button and F11' : 'is not offered, and F11 is the browser\'s'}`, async () => {
    const page = await suite.session.browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.evaluateOnNewDocument(names => {
      for (const name of names) {
        delete Element.prototype[name];
        delete Document.prototype[name];
      }
    }, removed);
    await page.goto(suite.session.site.url + '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const shown = () => page.$eval('#fullscreen', e => e.getClientRects().length > 0);
    // What the page left the browser of an F11.
    await page.evaluate(() => window.addEventListener('keydown', event => { window.f11Kept = event.defaultPrevented; }));
    if (element) {
      assert.strictEqual(await shown(), true);
      await page.click('#fullscreen');
      await page.waitForFunction(name => document[name] === document.getElementById('screen'), {}, element);
      await onScreen(page, '#leave-fullscreen', 'a way out');
      await page.keyboard.press('F11');
      await page.waitForFunction(name => document[name] === null, {}, element);
      assert.strictEqual(await page.evaluate(() => window.f11Kept), true);
    } else {
      assert.strictEqual(await shown(), false);
      await page.keyboard.press('F11');
      assert.strictEqual(await page.evaluate(() => window.f11Kept), false);
    }
    assert.match(await page.$eval('#status', e => e.textContent), /is running/);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

// As the window fills the screen: the picture centred and as large as the
// view allows, the way out over it, gone while the pointer rests.
test('fullscreen with a mouse and keyboard gives the whole screen to the picture, and keeps a way out', async () => {
  const page = await suite.session.browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.goto(suite.session.site.url + '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
  // The way out comes with the browser's fullscreen change event, and the
  // layout for the whole screen with it.
  await onScreen(page, '#leave-fullscreen', 'a way out');
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const {box, exit} = await page.evaluate(() => ({
    box: document.getElementById('view').getBoundingClientRect().toJSON(),
    exit: document.getElementById('leave-fullscreen').getBoundingClientRect().toJSON(),
  }));
  assert.deepStrictEqual([box.top, box.bottom], [0, 800], `box ${JSON.stringify(box)}`);
  assert.ok(Math.abs(box.left - (1280 - box.right)) <= 1, `box ${JSON.stringify(box)} is not centred`);
  assert.ok(exit.width > 0 && exit.right <= 1280 && exit.bottom <= 800, `exit ${JSON.stringify(exit)}`);
  const visibility = state => page.waitForFunction(s => getComputedStyle(document.getElementById('leave-fullscreen')).visibility === s,
                                                   {timeout: 30000}, state);
  await visibility('hidden');
  await page.mouse.move(640, 400);
  await page.mouse.move(700, 420);
  await visibility('visible');
  await page.click('#leave-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.close();
});

// The picture's box and every control on screen, in CSS pixels.
function layoutOnScreen(page) {
  return page.evaluate(() => {
    const box = document.getElementById('view').getBoundingClientRect().toJSON();
    const controls = [...document.querySelectorAll('button, label')].filter(e => e.getClientRects().length)
        .map(e => ({name: e.textContent.trim(), ...e.getBoundingClientRect().toJSON()}));
    return {box, controls, width: innerWidth, height: innerHeight, help: document.querySelector('.help').innerText};
  });
}

for (const [position, width, height] of PHONES) {
  test(`on a phone ${position}, the picture is as large as fits and a tap on Esc ends rotate`, async () => {
    const page = await openPhone(width, height, '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const {box, controls, help, ...screen} = await layoutOnScreen(page);
    // The whole width upright, the whole height on its side.
    if (width < height) assert.ok(box.right - box.left >= width - 1, `box ${JSON.stringify(box)}`);
    else assert.ok(box.bottom - box.top >= height - 1, `box ${JSON.stringify(box)}`);
    const overlaps = c => c.left < box.right && c.right > box.left && c.top < box.bottom && c.bottom > box.top;
    for (const c of controls) {
      assert.ok(c.left >= 0 && c.top >= 0 && c.right <= screen.width && c.bottom <= screen.height, `${c.name} is off screen`);
      assert.ok(!overlaps(c), `${c.name} covers the picture`);
    }
    const esc = controls.find(c => c.name === 'Esc');
    assert.ok(esc && esc.width >= 44 && esc.height >= 44, 'an Esc key a thumb can take');
    assert.match(help, /Choose/);
    assert.doesNotMatch(help, /Drop/);
    await page.tap('[aria-label="the Esc key"]');
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// Whatever the status says, the picture keeps its box: a file name too
// long for the line, the PC's state after it, a note in its place; at a
// desktop's size and a phone's both ways. How to end the program and the
// PC's state are on screen whole.
const LONG_NAME = `${'our_summer_holiday_by_the_sea_'.repeat(4)}at_sunset.cel`;
for (const [what, width, height] of LAYOUTS) {
  test(`on ${what}, a long status leaves the picture where it is, and its end whole on screen`, async () => {
    const phone = what.includes('phone');
    const page = await (phone ? openPhone : openDesktop)(width, height, '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const box = await viewBox(page);
    await giveFile(page, 'dropped', LONG_NAME, fs.readFileSync(path.join(demoFolder, PICTURE.rotate)));
    await page.waitForFunction(n => document.getElementById('status').textContent.includes(n) && window.frameCount > 3,
                               {timeout: 30000}, LONG_NAME);
    assert.deepStrictEqual(await viewBox(page), box, 'with the long name');
    await page.click('#pause');
    await statusMatching(page, /: release Esc to end \(paused\)$/);
    assert.deepStrictEqual(await viewBox(page), box, 'paused');
    // Nothing of the status runs out of its box, which is on screen; and
    // its end, each piece of it, lies inside that box: none cut off.
    const end = 'release Esc to end (paused)';
    const seen = await page.evaluate(end => {
      const status = document.getElementById('status');
      const texts = [];
      for (const walk = document.createTreeWalker(status, NodeFilter.SHOW_TEXT); walk.nextNode();) texts.push(walk.currentNode);
      const range = document.createRange();
      let left = end.length, last = texts.length;
      while (left > texts[last - 1].length) left -= texts[--last].length;
      range.setStart(texts[last - 1], texts[last - 1].length - left);
      range.setEnd(texts.at(-1), texts.at(-1).length);
      const inside = (r, o) => r.left >= o.left - 0.5 && r.right <= o.right + 0.5 && r.top >= o.top - 0.5 && r.bottom <= o.bottom + 0.5;
      const box = status.getBoundingClientRect();
      return {end: range.toString(), whole: [...range.getClientRects()].every(r => inside(r, box)),
              onScreen: inside(box, {left: 0, top: 0, right: innerWidth, bottom: innerHeight}),
              overflows: status.scrollWidth > status.clientWidth};
    }, end);
    assert.deepStrictEqual(seen, {end, whole: true, onScreen: true, overflows: false});
    await page.click('#capture');
    await noteMatching(page, /^rotate: capturing to rotate-0001\.gif$/);
    assert.match(await statusMatching(page, /\(paused\) \(capturing\)$/), /^rotate is running on .*: release Esc to end \(paused\) \(capturing\)$/);
    assert.deepStrictEqual(await viewBox(page), box, 'with a note');
    // The note is on screen beside the status, clear of the picture.
    const note = await page.$eval('#note', e => e.getBoundingClientRect().toJSON());
    assert.ok(note.width > 0 && note.left >= 0 && note.right <= width && note.bottom <= height, JSON.stringify(note));
    assert.ok(note.top >= box.bottom || note.left >= box.right, `${JSON.stringify(note)} over ${JSON.stringify(box)}`);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// The photo's options come with a photo and leave the picture its box: at
// a desktop's size open beside the status, on a phone behind a button of
// their own and opened where there is room. Each control has its name
// beside it, which is its accessible name too, all on screen and clear of
// the picture; on a phone each is a thumb's size.
for (const [what, width, height] of LAYOUTS) {
  test(`on ${what}, the photo's options leave the picture its box, each named on screen and clear of it`, async () => {
    const phone = what.includes('phone');
    const page = await (phone ? openPhone : openDesktop)(width, height, '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const box = await viewBox(page);
    await giveFile(page, 'chosen', 'photo.png', fs.readFileSync(samplePhoto('landscape', 200, 150)));
    await statusMatching(page, /^rotate is running on photo\.png/, 60000);
    await page.waitForFunction(() => window.frameCount > 3);
    assert.deepStrictEqual(await viewBox(page), box, 'with the options');
    const clear = (r, name) => {
      assert.ok(r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height,
                `${name} is not on screen: ${JSON.stringify(r)}`);
      assert.ok(r.left >= box.right || r.right <= box.left || r.top >= box.bottom || r.bottom <= box.top,
                `${name} covers the picture: ${JSON.stringify(r)}`);
    };
    const rect = handle => handle.evaluate(e => e.getBoundingClientRect().toJSON());
    if (phone) {
      const opener = await page.$('#photo-options > summary');
      const at = await rect(opener);
      clear(at, 'the options\' button');
      assert.ok(at.width >= 44 && at.height >= 44, `the options' button is too small for a thumb: ${JSON.stringify(at)}`);
      await page.tap('#photo-options > summary');
      await page.waitForFunction(() => document.getElementById('photo-options').open);
      assert.deepStrictEqual(await viewBox(page), box, 'with the options open');
    }
    const controls = await page.$$('#photo-options select, #photo-options input');
    assert.strictEqual(controls.length, 5);
    for (const control of controls) {
      const {id, label, labelBox, shown} = await control.evaluate(e => {
        const text = e.closest('label').querySelector('span');
        return {id: e.id, label: text.innerText.trim(), labelBox: text.getBoundingClientRect().toJSON(),
                shown: e.checkVisibility({visibilityProperty: true}) && text.checkVisibility({visibilityProperty: true})};
      });
      assert.ok(label && shown, `${id}: no label on screen`);
      clear(labelBox, `${id}'s label`);
      const at = await rect(control);
      clear(at, id);
      if (phone) assert.ok(at.width >= 44 && at.height >= 44, `${id} is too small for a thumb: ${JSON.stringify(at)}`);
      const {name} = await page.accessibility.snapshot({root: control});
      assert.ok(name && name.startsWith(label), `${id} is named "${name}", not by its label "${label}"`);
    }
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

test('fullscreen on a phone keeps the keys and a way out', async () => {
  const page = await openPhone(390, 844, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
  for (const name of ['Esc', 'exit fullscreen']) await onScreen(page, `#screen ::-p-text(${name})`, `${name} in fullscreen`);
  await page.tap('#leave-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.close();
});

// The view as the window draws it: each pixel repeated a whole number of
// times across and down, just enough to cover the box, then smoothed down
// (bilinear) to the box. The screenshot of the box is held against those
// two passes done on a canvas from the frame.
const VIEWS = [[1000, 800, 1], [390, 844, 3], [844, 390, 2]];
for (const [width, height, ratio] of VIEWS) {
  test(`the view at ${width} x ${height} (${ratio} device pixels a pixel) is the sharp blow-up of the frame`, async () => {
    const page = await suite.session.browser.newPage();
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    await page.goto(suite.session.site.url + '?program=rotate&frames=150&fps=0');
    await statusMatching(page, ENDED);
    await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const [box, area] = await page.evaluate(() => ['view', 'picture-area'].map(id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {x: r.left, y: r.top, width: r.width, height: r.height};
    }));
    const shot = await page.screenshot({clip: box, encoding: 'base64'});
    const result = await page.evaluate(async shot => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(shot), c => c.charCodeAt(0))]));
      const [w, h] = [bitmap.width, bitmap.height];
      const seen = new OffscreenCanvas(w, h).getContext('2d');
      seen.drawImage(bitmap, 0, 0);
      const [kx, ky] = [Math.ceil(w / 320), Math.ceil(h / 200)];
      const blown = new OffscreenCanvas(320 * kx, 200 * ky).getContext('2d');
      blown.imageSmoothingEnabled = false;
      blown.drawImage(document.getElementById('frame'), 0, 0, 320 * kx, 200 * ky);
      const fitted = new OffscreenCanvas(w, h).getContext('2d');
      fitted.imageSmoothingQuality = 'low';  // bilinear, as the window's GPU smooths
      fitted.drawImage(blown.canvas, 0, 0, w, h);
      const [a, b] = [seen, fitted].map(c => c.getImageData(0, 0, w, h).data);
      let worst = 0, offByMore = 0;
      for (let i = 0; i < a.length; ++i) {
        const d = Math.abs(a[i] - b[i]);
        worst = Math.max(worst, d);
        offByMore += d > 1;
      }
      return {w, h, worst, offByMore};
    }, shot);
    // The box is as large as fits: the whole width or the whole height.
    assert.ok(box.width >= area.width - 1 || box.height >= area.height - 1, `${JSON.stringify(box)} in ${JSON.stringify(area)}`);
    assert.strictEqual(result.offByMore, 0, `worst difference ${result.worst} levels`);
    await page.close();
  });
}

// aspect as VGA_ASPECT: the box is 4:3 (the PC's monitor) unless square
// pixels are asked for, 16:10, on a desktop and a phone both ways, as large
// as fits.
const ASPECTS = [['', 4, 3], ['&aspect=4:3', 4, 3], ['&aspect=square', 16, 10]];
for (const [what, width, height] of LAYOUTS) {
  test(`on ${what}, the picture is 4:3, or 16:10 with aspect=square`, async () => {
    for (const [query, across, down] of ASPECTS) {
      const address = `?program=rotate&frames=5&fps=0${query}`;
      const page = what.includes('phone') ? await openPhone(width, height, address) : await suite.session.browser.newPage();
      if (!what.includes('phone')) {
        await page.setViewport({width, height});
        await page.goto(suite.session.site.url + address);
      }
      await statusMatching(page, ENDED);
      const box = await viewBox(page);
      const area = await page.$eval('#picture-area', e => e.getBoundingClientRect().toJSON());
      // Each side is rounded to a whole device pixel.
      assert.ok(Math.abs(box.width * down - box.height * across) <= across + down, `${query}: ${box.width} x ${box.height}`);
      assert.ok(box.width >= area.width - 1 || box.height >= area.height - 1, `${query}: ${JSON.stringify(box)} in ${JSON.stringify(area)}`);
      await page.close();
    }
  });
}
