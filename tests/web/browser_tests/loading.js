// Loading: both programs run to the native frames, a program fetched afresh
// after a failure, and the query's settings checked. Run by
// run_browser_tests.js, or alone:
//   node tests/web/browser_tests/loading.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const {openPage, statusMatching} = require('../browser.js');
const {demoFolder, ENDED, suite, nativeFrame, assertSameFrame, canvasPixels} = require('../page_suite.js');

for (const [program, frames] of [['rotate', 40], ['torvex', 57]]) {
  test(`${program} with frames=${frames} ends with status 0 on the native frame ${frames}`, async () => {
    const page = await openPage(suite.session, `?program=${program}&frames=${frames}&fps=0`);
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    assertSameFrame(await canvasPixels(page), nativeFrame(program, demoFolder, frames));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

test('a program whose files could not be fetched is fetched afresh when started again', async () => {
  const page = await suite.session.browser.newPage();
  // The page's own fetches, not the service worker's cache of them.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  let refusing = true;
  page.on('request', request => {
    const url = request.url();
    if (refusing && (url.endsWith('.wasm') || url.includes('/pictures/'))) request.abort();
    else request.continue();
  });
  await page.goto(suite.session.site.url + '?program=rotate&frames=5&fps=0');
  await statusMatching(page, /could not be loaded/);
  refusing = false;
  await page.click('#again');
  await statusMatching(page, /exit status 0$/);
  await page.close();
});

// The status names what was asked and which settings are wrong; the list
// says how, each by its parameter.
const MALFORMED_QUERIES = [
  ['?program=torvx', 'nothing was started: "torvx" is not a program: rotate or torvex', ['program']],
  ['?program=torvex&frames=0', 'torvex was not started: its setting frames is malformed', ['frames']],
  ['?fps=fast&tempo=2', 'rotate was not started: its setting fps is malformed, and tempo is not one of its settings', ['fps', 'tempo']],
  ['?program=spinner&frames=0&fps=fast&keys=1:hold:esc&tempo=2&constructor=1',
   'nothing was started: "spinner" is not a program: rotate or torvex; tempo, constructor, frames, keys and fps are wrong too',
   ['constructor', 'fps', 'frames', 'keys', 'program', 'tempo']],
];
for (const [query, status, parameters] of MALFORMED_QUERIES) {
  test(`${query}: each malformed value is named, and nothing starts`, async () => {
    const page = await openPage(suite.session, query);
    await statusMatching(page, /not started|nothing was started/);
    assert.strictEqual(await page.$eval('#status', e => e.textContent), status);
    const problems = await page.$$eval('#problems li', items => items.map(i => i.textContent));
    assert.deepStrictEqual(problems.map(p => p.split(':')[0]).sort(), parameters);
    assert.strictEqual(await page.evaluate(() => window.frameCount), undefined);
    const chosen = await page.$$eval('[data-program][aria-pressed="true"]', buttons => buttons.map(b => b.dataset.program));
    assert.deepStrictEqual(chosen, parameters.includes('program') ? [] : [new URLSearchParams(query).get('program') || 'rotate']);
    await page.close();
  });
}

test('a malformed aspect is named by the machine\'s reader, and nothing starts', async () => {
  const page = await openPage(suite.session, '?program=torvex&aspect=wide');
  assert.strictEqual(await statusMatching(page, /not started/), 'torvex was not started: its setting aspect is malformed');
  const problems = await page.$$eval('#problems li', items => items.map(i => i.textContent));
  assert.strictEqual(problems.length, 1);
  assert.match(problems[0], /^aspect.*wide.*square or 4:3/);
  await page.close();
});
