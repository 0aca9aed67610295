// The status line and the notes beside it. Run by run_browser_tests.js, or
// alone:
//   node tests/web/browser_tests/status.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const {openPage, statusMatching} = require('../browser.js');
const {ENDED, suite, samplePhoto, viewBox, giveFile, noteDownloads, nextDownload, noteMatching, openPhone} = require('../page_suite.js');

// The status line says for a few seconds what became of each screenshot and
// capture, as the window's title does: the file offered, by the name it was
// offered under, numbered on from one run to the next; or why there is none.
const ctrlF5 = async (page, shift) => {
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press('F5');
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
};
const writable = (page, mode) => page.evaluate(m => window.forTests.moduleFiles().chmod('/', m), mode);
const NOTED = [
  // [what is done, the note it shows beside the status, the file offered]
  ['the screenshot button', page => page.click('#screenshot'), /^rotate: saved rotate-0001\.png$/, 'rotate-0001.png'],
  ['Ctrl+Shift+F5', page => ctrlF5(page, true), /^rotate: capturing to rotate-0001\.gif$/],
  ['the GIF button', page => page.click('#capture'), /^rotate: saved rotate-0001\.gif$/, 'rotate-0001.gif'],
  ['Ctrl+F5 where no file can be made', async page => {
    await writable(page, 0o555);
    await ctrlF5(page, false);
  }, /^rotate: screenshot not saved: Permission denied$/],
  ['the GIF button there', page => page.click('#capture'), /^rotate: capture not started: Permission denied$/],
  ['a capture that cannot be completed', async page => {
    await writable(page, 0o755);
    await page.click('#capture');
    await noteMatching(page, /capturing to rotate-0002\.gif$/);
    await writable(page, 0o555);
    await page.click('#capture');
  }, /^rotate: capture not saved: Permission denied$/],
  ['Esc, then the screenshot button after the run', async page => {
    await writable(page, 0o755);
    await page.keyboard.press('Escape');
    await statusMatching(page, ENDED);
    await page.click('#screenshot');
  }, /^rotate: saved rotate-0002\.png$/, 'rotate-0002.png'],
  ['start again, then Ctrl+F5 in the next run', async page => {
    await page.click('#again');
    await statusMatching(page, /is running/);
    await page.waitForFunction(() => window.frameCount > 3);
    await ctrlF5(page, false);
  }, /^rotate: saved rotate-0003\.png$/, 'rotate-0003.png'],
  ['another program chosen while capturing', async page => {
    await page.click('#capture');
    await noteMatching(page, /capturing to rotate-0002\.gif/);
    await page.click('#program-torvex');
  }, /^rotate: saved rotate-0002\.gif$/, 'rotate-0002.gif'],
];
test('beside the status, a note on each screenshot and capture saved, numbered on from run to run, or why not, for a few seconds', async () => {
  const page = await openPage(suite.session, '?program=rotate');
  await noteDownloads(page);
  await page.waitForFunction(() => window.frameCount > 3);
  let downloads = 0;
  for (const [what, act, note, file] of NOTED) {
    await act(page);
    await noteMatching(page, note).catch(async () => {
      assert.fail(`${what}: the note is "${await page.$eval('#note', e => e.textContent)}", not ${note}`);
    });
    // The state stands beside it.
    assert.match(await page.$eval('#status', e => e.textContent), /^(rotate|torvex)(: loading| is running on | ended: )/, what);
    if (file) assert.strictEqual((await nextDownload(page, ++downloads)).name, file, what);
  }
  assert.strictEqual(await page.evaluate(() => window.offered.length), downloads);
  // The note goes, and the status is what it was.
  await noteMatching(page, /^$/);
  assert.match(await statusMatching(page, /^torvex is running/), /^torvex is running on [^:]*: type q to end$/);
  assert.match(await page.evaluate(() => document.title), /^torvex is running/);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

const keysVisible = page => page.$$eval('#key-buttons button', keys => keys.map(k => k.checkVisibility({visibilityProperty: true})));

test('after q the status says how torvex ended, the note on its capture beside it; its keys go with it, keeping their place', async () => {
  const page = await openPhone(390, 844, '?program=torvex');
  await page.waitForFunction(() => window.frameCount > 3);
  assert.deepStrictEqual(await keysVisible(page), [true, true]);
  const box = await viewBox(page);
  await page.tap('#capture');
  await noteMatching(page, /^torvex: capturing to torvex-0001\.gif$/);
  await page.tap('[aria-label="the q key"]');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'torvex ended: exit status 0' &&
                                   document.getElementById('note').textContent === 'torvex: saved torvex-0001.gif', {timeout: 30000});
  assert.deepStrictEqual(await keysVisible(page), [false, false]);
  assert.deepStrictEqual(await viewBox(page), box, 'the keys keep their place');
  await page.tap('#again');
  await page.waitForFunction(() => /^torvex is running/.test(document.getElementById('status').textContent));
  assert.deepStrictEqual(await keysVisible(page), [true, true]);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a note still shown when a photo starts the program again leaves the status saying what it runs on', async () => {
  const page = await openPage(suite.session, '?program=rotate');
  const photo = fs.readFileSync(samplePhoto('skin', 120, 160));
  // The converter fetched first, so that the next photo runs well within the note's seconds.
  await giveFile(page, 'dropped', 'first.png', photo);
  await page.waitForFunction(() => /^rotate is running on first\.png/.test(document.getElementById('status').textContent) &&
                                   window.frameCount > 3, {timeout: 30000});
  await page.click('#screenshot');
  await noteMatching(page, /^rotate: saved rotate-0001\.png$/);
  await giveFile(page, 'dropped', 'phone_portrait.png', photo);
  await page.waitForFunction(() => /^rotate is running on phone_portrait\.png: release Esc to end$/.test(document.getElementById('status').textContent) &&
                                   document.getElementById('note').textContent === 'rotate: saved rotate-0001.png', {timeout: 30000});
  assert.match(await page.evaluate(() => document.title), /^rotate is running on phone_portrait\.png/);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
