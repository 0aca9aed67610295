// Keys: scripted, typed on a keyboard and tapped on screen, ending the
// programs as in the window. Run by run_browser_tests.js, or alone:
//   node tests/web/browser_tests/keys.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const {openPage, statusMatching, onScreen} = require('../browser.js');
const {ENDED, suite, viewBox, openPhone} = require('../page_suite.js');

// Without a frame limit only the keys can end them.
const SCRIPTED_ENDS = [
  ['rotate', '3:press:esc,6:release:esc'],
  ['torvex', '4:type:Q,7:type:q'],
];
for (const [program, keys] of SCRIPTED_ENDS) {
  test(`${program} ends on the scripted keys ${keys}`, async () => {
    const page = await openPage(suite.session, `?program=${program}&fps=0&keys=${keys}`);
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    await page.close();
  });
}

// Keys pressed in the page; an upper-case Q must not end torvex. The
// picture keeps its place when "start again" comes.
const TYPED_ENDS = [
  ['rotate', 0, async keyboard => { await keyboard.down('Escape'); await keyboard.up('Escape'); }],
  ['torvex', 0, async keyboard => { await keyboard.type('q'); }],
  ['rotate', 130, async keyboard => { await keyboard.down('Control'); await keyboard.press('c'); }],
];
for (const [program, status, end] of TYPED_ENDS) {
  test(`${program} ends with status ${status} on its keys typed in the page`, async () => {
    const page = await openPage(suite.session, `?program=${program}`);
    await page.waitForFunction(() => window.frameCount > 3);
    await page.keyboard.type('Q');
    const after = await page.evaluate(() => window.frameCount);
    await page.waitForFunction(n => window.frameCount > n + 5, {}, after);
    assert.match(await page.$eval('#status', e => e.textContent), /is running/);
    const box = await viewBox(page);
    await end(page.keyboard);
    assert.match(await statusMatching(page, ENDED), new RegExp(`exit status ${status}$`));
    assert.ok(await page.$eval('#again', e => e.getClientRects().length > 0), 'start again');
    assert.deepStrictEqual(await viewBox(page), box);
    await page.close();
  });
}

test('on a phone, a tap on q ends torvex and one on Q does not', async () => {
  const page = await openPhone(390, 844, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  await page.tap('#program-torvex');
  await page.waitForFunction(() => /torvex is running/.test(document.getElementById('status').textContent) && window.frameCount > 3);
  await page.waitForFunction(() => [...document.querySelectorAll('#key-buttons button')].map(k => k.textContent).join() === 'q,Q');
  await page.tap('[aria-label="the Q key"]');
  const after = await page.evaluate(() => window.frameCount);
  await page.waitForFunction(n => window.frameCount > n + 10, {}, after);
  assert.match(await page.$eval('#status', e => e.textContent), /torvex is running/);
  await page.tap('[aria-label="the q key"]');
  assert.match(await statusMatching(page, ENDED), /torvex ended: exit status 0$/);
  await page.close();
});

// With a keyboard the keys are not on screen until asked for.
test('with a mouse and keyboard, the keys are on screen when asked for', async () => {
  const page = await openPage(suite.session, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  const keysShown = () => page.$eval('#key-buttons', e => e.getClientRects().length > 0);
  assert.strictEqual(await keysShown(), false);
  await page.click('#show-keys');
  await onScreen(page, '#key-buttons', 'the keys');
  // Press and release as from a keyboard: the release of Esc ends rotate.
  const esc = await page.$('[aria-label="the Esc key"]');
  const {x, y, width, height} = await esc.boundingBox();
  await page.mouse.move(x + width / 2, y + height / 2);
  await page.mouse.down();
  const held = await page.evaluate(() => window.frameCount);
  await page.waitForFunction(n => window.frameCount > n + 10, {}, held);
  assert.match(await page.$eval('#status', e => e.textContent), /is running/);
  await page.mouse.up();
  assert.match(await statusMatching(page, ENDED), /exit status 0$/);
  await page.close();
});
