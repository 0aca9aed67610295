// Reports what the page costs: the bytes sent to load it with both
// programs (gzip, as the static server sends them) and the time from the
// start of the page's load to the program's first frame. A report, not a
// test: the figures depend on the machine.
//   node measure_page.js SITE_FOLDER
'use strict';
const path = require('path');
const {openSite} = require('./browser.js');

const LOADS = 5;

async function freshPage(session) {
  const context = await session.browser.createBrowserContext();  // no cache shared between loads
  return {context, page: await context.newPage()};
}

(async () => {
  const session = await openSite(path.resolve(process.argv[2]));
  try {
    const firstFrames = [];
    for (let i = 0; i < LOADS; ++i) {
      const {context, page} = await freshPage(session);
      await page.goto(session.site.url);
      await page.waitForFunction(() => window.firstFrameMs !== undefined);
      firstFrames.push(await page.evaluate(() => window.firstFrameMs));
      await context.close();
    }
    const {context, page} = await freshPage(session);
    const before = session.site.sent();
    await page.goto(session.site.url + '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 1);
    await page.click('#program-torvex');
    await page.waitForFunction(() => window.lastRun === undefined && /torvex is running/.test(
      document.getElementById('status').textContent) && window.frameCount > 1);
    const sent = session.site.sent() - before;
    await context.close();
    firstFrames.sort((a, b) => a - b);
    console.log(`page with both programs: ${(sent / 1024).toFixed(1)} KB sent (gzip)`);
    console.log(`first frame after the start of the page's load: median ${firstFrames[LOADS >> 1].toFixed(0)} ms ` +
                `of ${LOADS} loads (${firstFrames.map(t => t.toFixed(0)).join(', ')})`);
  } finally {
    await session.close();
  }
})();
