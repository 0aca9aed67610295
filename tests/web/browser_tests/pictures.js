// The user's own pictures: a CEL or PCX dropped or chosen is the one drawn,
// and a file neither program nor the browser reads is refused by name. Run by
// run_browser_tests.js, or alone:
//   node tests/web/browser_tests/pictures.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {openPage, statusMatching} = require('../browser.js');
const {demoFolder, PICTURE, ENDED, suite, nativeFrame, desktopRefusal, oppositeColours, assertSameFrame,
       canvasPixels, giveFile, awaitRunOn} = require('../page_suite.js');

const USER_PICTURES = [
  ['rotate', 'dropped onto the page', 'mine.cel'],
  ['torvex', 'chosen in the file input', 'mine.pcx'],
];
for (const [program, how, name] of USER_PICTURES) {
  test(`a ${program} picture ${how} is the one drawn`, async () => {
    const frames = 30;
    const own = path.join(suite.scratch, program + '-own', PICTURE[program]);
    oppositeColours(program, own);
    const expected = nativeFrame(program, path.dirname(own), frames);
    assert.ok(!expected.equals(nativeFrame(program, demoFolder, frames)), 'the picture changes the frame');

    // Begins on the other program, so the picture alone must choose this one.
    const other = program === 'rotate' ? 'torvex' : 'rotate';
    const page = await openPage(suite.session, `?program=${other}&frames=${frames}&fps=0`);
    await statusMatching(page, ENDED);
    await giveFile(page, how, name, fs.readFileSync(own));
    await page.waitForFunction(n => window.lastRun && window.lastRun.picture === n, {timeout: 30000}, name);
    assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program, picture: name, status: 0});
    assertSameFrame(await canvasPixels(page), expected);
    await page.close();
  });
}

// Neither a picture the browser decodes nor the program's own format: a
// HEIC holding no picture gets the reason of the desktop's reader, which
// the page decodes HEIC with where the browser cannot.
const WRONG_FILES = [
  ['rotate', 'holiday.heic', Buffer.from('\0\0\0\x18ftypheic\0\0\0\0mif1heic', 'latin1'), desktopRefusal],
  ['torvex', 'notes.txt', Buffer.from('not a picture\n'), () => 'not a picture this browser can read'],
];
for (const [program, name, bytes, refusal] of WRONG_FILES) {
  test(`${name} is refused by name, ${program} runs on, and starts again`, async () => {
    const page = await openPage(suite.session, `?program=${program}&fps=35`);
    await page.waitForFunction(() => window.frameCount > 3);
    const status = await page.$eval('#status', e => e.textContent);
    await giveFile(page, 'dropped', name, bytes);
    await page.waitForFunction(() => !/converting|^$/.test(document.getElementById('problems').textContent), {timeout: 30000});
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)),
                           [`${name}: ${refusal(name, bytes)}`]);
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
  const page = await openPage(suite.session, '?program=rotate&frames=5&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'broken.cel', Buffer.from('not a picture'));
  await awaitRunOn(page, 'broken.cel');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 1);
  await page.waitForFunction(() => /^broken\.cel: rotate cannot read it/.test(document.querySelector('#problems li')?.textContent),
                             {timeout: 30000});
  await page.click('#again');
  await page.waitForFunction(() => window.lastRun.picture !== 'broken.cel');
  assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program: 'rotate', picture: "Q'Varen.Cel (ours)", status: 0});
  await page.close();
});
