// Offline, through the service worker: after one load both programs and the
// converter run with the network gone, and a new build replaces the old. Run
// by run_browser_tests.js, or alone:
//   node tests/web/browser_tests/offline.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {statusMatching} = require('../browser.js');
const {siteFolder, demoFolder, PICTURE, ENDED, suite, nativeFrame, samplePhoto, oppositeColours, assertSameFrame,
       canvasPixels, giveFile, awaitRunOn} = require('../page_suite.js');
const {serve} = require('../../../web/serve.js');

test('offline with no converter fetched or kept, a photo fails at once by its name; online again the next converts', async () => {
  const photo = fs.readFileSync(samplePhoto('landscape', 160, 120));
  const page = await suite.session.browser.newPage();
  await page.setBypassServiceWorker(true);  // a browser that kept nothing
  await page.goto(suite.session.site.url + '?program=rotate&frames=5&fps=0');
  await statusMatching(page, ENDED);
  await page.setOfflineMode(true);
  await giveFile(page, 'dropped', 'away.png', photo);
  await page.waitForFunction(() => /^away\.png: the photo converter could not be loaded$/.test(document.getElementById('problems').textContent),
                             {timeout: 10000});
  await page.setOfflineMode(false);
  await giveFile(page, 'dropped', 'back.png', photo);
  await awaitRunOn(page, 'back.png');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
  await page.close();
});

// Offline: a site of its own, on a server that is shut once the page has
// been loaded, and the browser offline besides.
async function ownSite(folder) {
  const site = await serve(folder, 0);
  const context = await suite.session.browser.createBrowserContext();
  return {
    site, context,
    shut() {
      site.server.close();
      site.server.closeAllConnections();
    },
    async close() {
      await context.close();
      this.shut();
    },
  };
}

// Waits until the page's service worker has taken over its build.
async function workerActive(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && registration.active.state === 'activated';
  }, {polling: 100});
}

test('the page is installable, and after one load it runs both programs with the network gone', async () => {
  const own = await ownSite(siteFolder);
  try {
    const page = await own.context.newPage();
    await page.goto(own.site.url + '?program=rotate&frames=5&fps=0');
    await statusMatching(page, /exit status 0$/);
    await workerActive(page);
    // Installable: a manifest whose icons are what it says.
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.strictEqual(manifest.short_name, 'mode13');
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async src => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        return `${bitmap.width}x${bitmap.height}`;
      }, icon.src);
      assert.strictEqual(size, icon.sizes);
    }
    own.shut();
    await page.setOfflineMode(true);
    for (const [program, frames] of [['rotate', 40], ['torvex', 57]]) {
      await page.goto(own.site.url + `?program=${program}&frames=${frames}&fps=0`);
      assert.match(await statusMatching(page, ENDED), new RegExp(`${program} ended: exit status 0$`));
      assertSameFrame(await canvasPixels(page), nativeFrame(program, demoFolder, frames));
    }
    // A photo too: the converter was kept with the rest, never fetched before.
    await giveFile(page, 'dropped', 'offline.png', fs.readFileSync(samplePhoto('landscape', 160, 120)));
    await awaitRunOn(page, 'offline.png');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    // Both at once, as a user goes from one to the other.
    await page.goto(own.site.url);
    await page.waitForFunction(() => window.frameCount > 3);
    await page.click('#program-torvex');
    await page.waitForFunction(() => /torvex is running/.test(document.getElementById('status').textContent) && window.frameCount > 3);
  } finally {
    await own.close();
  }
});

// The files a site's service worker lists, as the build named them.
function listedFiles(folder) {
  const worker = fs.readFileSync(path.join(folder, 'offline.js'), 'utf8');
  return [...worker.matchAll(/^  '((?:[^'\\]|\\.)*)': '[0-9a-f]{64}',$/gm)].map(m => m[1].replace(/\\(.)/g, '$1'));
}

// Lists the site again for its worker, as the build does, with the files
// it listed before.
function relist(folder) {
  execFileSync('cmake', [`-DSITE=${folder}`, `-DFILES=${listedFiles(folder).join(';')}`,
                         `-DTEMPLATE=${path.join(__dirname, '../../../web/offline/offline.js.in')}`,
                         '-P', path.join(__dirname, '../../../web/offline/offline.cmake')]);
}

test('a new build replaces the cache of the one before, and no file of it is left', async () => {
  const folder = path.join(suite.scratch, 'site');
  fs.cpSync(siteFolder, folder, {recursive: true});
  const own = await ownSite(folder);
  try {
    const page = await own.context.newPage();
    await page.goto(own.site.url + '?program=torvex&frames=30&fps=0');
    await statusMatching(page, ENDED);
    await workerActive(page);
    const before = await page.evaluate(() => caches.keys());

    // The next build: another texture, and its worker.
    const texture = path.join(folder, 'pictures', PICTURE.torvex);
    oppositeColours('torvex', texture);
    // A file an older build left in the folder is no file of this one.
    fs.writeFileSync(path.join(folder, 'stale.js'), 'left by an older build\n');
    relist(folder);
    assert.deepStrictEqual(listedFiles(folder).filter(name => name.startsWith('stale')), []);
    // The page still on the build before offers the new one; loaded, it runs
    // on the new files alone.
    await page.reload();
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForSelector('#update:not([hidden])');
    await Promise.all([page.waitForNavigation(), page.click('#update')]);
    await statusMatching(page, ENDED);
    assertSameFrame(await canvasPixels(page), nativeFrame('torvex', path.dirname(texture), 30));
    const after = await page.evaluate(() => caches.keys());
    assert.strictEqual(after.length, 1);
    assert.notDeepStrictEqual(after, before);
    // Offline, the new build it is.
    own.shut();
    await page.setOfflineMode(true);
    await page.reload();
    await statusMatching(page, ENDED);
    assertSameFrame(await canvasPixels(page), nativeFrame('torvex', path.dirname(texture), 30));
  } finally {
    await own.close();
  }
});

// The decoder weighs more than the rest of the site: the service worker
// keeps it when first asked for, not at install, and then has it offline.
test('the service worker keeps the HEIC decoder once a HEIC has asked for it, and a HEIC then converts offline', async () => {
  const own = await ownSite(siteFolder);
  try {
    const page = await own.context.newPage();
    await page.goto(own.site.url + '?program=rotate&frames=5&fps=0');
    await statusMatching(page, ENDED);
    await workerActive(page);
    const kept = () => page.evaluate(async () => {
      const names = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) names.push(new URL(request.url).pathname.split('/').pop());
      }
      return names.filter(name => name.startsWith('heif')).sort();
    });
    assert.deepStrictEqual(await kept(), []);
    const photo = fs.readFileSync(samplePhoto('landscape', 160, 120, 'heic'));
    await giveFile(page, 'dropped', 'online.heic', photo);
    await awaitRunOn(page, 'online.heic');
    assert.deepStrictEqual(await kept(), ['heif_decoder.js', 'heif_decoder.wasm']);
    own.shut();
    await page.setOfflineMode(true);
    await page.reload();
    await statusMatching(page, ENDED);
    await giveFile(page, 'dropped', 'offline.heic', photo);
    await awaitRunOn(page, 'offline.heic');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
  } finally {
    await own.close();
  }
});
