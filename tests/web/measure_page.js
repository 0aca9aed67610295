// Reports what the page costs: the bytes sent to load it with both
// programs (gzip, as the static server sends them), those sent before its
// first frame and the whole set the service worker keeps, the time from
// the start of the page's load to the program's first frame, the presents
// and the puts of the frame on the canvas that no animation frame shows,
// and the page's main-thread time per present beside a plain page's. A report, not a
// test: the figures depend on the machine.
//   node measure_page.js SITE_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {foldersFromArguments, openSite} = require('./browser.js');

const LOADS = 5;

const [siteFolder] = foldersFromArguments('measure_page.js', ['SITE_FOLDER']);

// Each put of the PC's frame on the page's canvas is counted, for telling
// the puts no animation frame shows.
function countPuts() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.framePuts = 0;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (this.canvas.id === 'frame') ++window.framePuts;
    return put.apply(this, args);
  };
}

async function freshPage(session) {
  const context = await session.browser.createBrowserContext();  // no cache shared between loads
  const page = await context.newPage();
  await page.evaluateOnNewDocument(countPuts);
  return {context, page};
}

// For scale: an empty page that notes its first animation frame the same way.
const EMPTY_PAGE = 'data:text/html,<script>requestAnimationFrame(() => { window.firstFrameMs = performance.now(); })</script>';

// Milliseconds from the start of each load to the first frame, sorted.
async function firstFrames(session, url) {
  const times = [];
  for (let i = 0; i < LOADS; ++i) {
    const {context, page} = await freshPage(session);
    await page.goto(url);
    await page.waitForFunction(() => window.firstFrameMs !== undefined);
    times.push(await page.evaluate(() => window.firstFrameMs));
    await context.close();
  }
  return times.sort((a, b) => a - b);
}

// Presents, animation frames and puts of the frame on the canvas a second
// over two seconds of a running program, and the puts that no animation
// frame showed: all but the last between two animation frames.
async function presentRate(session, query) {
  const {context, page} = await freshPage(session);
  await page.goto(session.site.url + query);
  await page.waitForFunction(() => window.frameCount > 5);
  const rate = await page.evaluate(() => new Promise(resolve => {
    let frames = 0, unseen = 0, putsBefore = window.framePuts;
    const firstPresent = window.frameCount, firstPuts = window.framePuts, start = performance.now();
    const tick = () => {
      ++frames;
      unseen += Math.max(0, window.framePuts - putsBefore - 1);
      putsBefore = window.framePuts;
      const seconds = (performance.now() - start) / 1000;
      const perSecond = n => (n / seconds).toFixed(1);
      if (seconds < 2) requestAnimationFrame(tick);
      else resolve(`${perSecond(window.frameCount - firstPresent)} (${perSecond(frames)}), ` +
                   `${perSecond(window.framePuts - firstPuts)} puts, ${unseen} unseen`);
    };
    requestAnimationFrame(tick);
  }));
  await context.close();
  return rate;
}

// Presents made while another tab hides the page for a second.
async function presentsWhileHidden(session) {
  const {context, page} = await freshPage(session);
  await page.goto(session.site.url);
  await page.waitForFunction(() => window.frameCount > 5);
  const other = await context.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, {polling: 50});  // a hidden page has no animation frames to poll on
  const before = await page.evaluate(() => window.frameCount);
  await new Promise(resolve => setTimeout(resolve, 1000));
  const made = (await page.evaluate(() => window.frameCount)) - before;
  await context.close();
  return made;
}

// The plain page for scale: the page's own HTML and style, with a script
// that runs the same program on the same module, counts its presents and
// puts its frame, scaled once, nearest, to the view once an animation
// frame, and does nothing more; in the CRT look (`look` 'crt') with the
// page's overlay over it (#look-overlay), its scan lines drawn once.
async function plainPage(look) {
  const [{default: factory}, wasm, picture] = await Promise.all([
    import('./mode13.js'), WebAssembly.compileStreaming(fetch('mode13.wasm')),
    fetch("pictures/Q'Varen.Cel").then(response => response.arrayBuffer())]);
  const frame = document.getElementById('frame');
  const view = document.getElementById('view');
  const area = document.getElementById('picture-area');
  const draw = () => {
    const ratio = window.devicePixelRatio || 1;
    const [width, height] = [area.clientWidth, area.clientHeight];
    if (view.width !== Math.round(width * ratio) || view.height !== Math.round(height * ratio)) {
      view.width = Math.round(width * ratio);
      view.height = Math.round(height * ratio);
      Object.assign(view.style, {left: '0', top: '0', width: width + 'px', height: height + 'px'});
    }
    const out = view.getContext('2d');
    out.imageSmoothingEnabled = false;
    out.drawImage(frame, 0, 0, view.width, view.height);
    if (look === 'crt' && !document.getElementById('look-overlay')) {
      const overlay = document.createElement('canvas');
      overlay.id = 'look-overlay';
      [overlay.width, overlay.height] = [view.width, view.height];
      Object.assign(overlay.style, {left: '0', top: '0', width: width + 'px', height: height + 'px'});
      const lines = overlay.getContext('2d');
      lines.fillStyle = 'rgba(0, 0, 0, 0.4)';
      for (let y = 0; y < overlay.height; y += 4) lines.fillRect(0, y, overlay.width, 2);
      area.append(overlay);
    }
  };
  let pending = false;
  const module = await factory({
    canvas: frame, keyQueue: [], noInitialRun: true,
    preRun: [m => Object.assign(m.ENV, {MODE13_PROGRAM: 'rotate'})],
    onFrame: number => {
      if (number > 0) window.frameCount = number;
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        draw();
      });
    },
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then(receive);
      return {};
    },
  });
  module.FS.writeFile("Q'Varen.Cel", new Uint8Array(picture));
  module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
}

// Opens the plain page in `page`, in the look named, at the address of a
// file the site does not have.
async function openPlain(page, site, look) {
  const html = fs.readFileSync(path.join(siteFolder, 'index.html'), 'utf8');
  const script = html.lastIndexOf('<script>');
  const plain = html.slice(0, script) + `<script type="module">(${plainPage})(${JSON.stringify(look)});</script>` +
                html.slice(html.indexOf('</script>', script) + '</script>'.length);
  const address = site.url + 'plain.html';
  await page.setRequestInterception(true);
  page.on('request', request => {
    if (request.url() === address) request.respond({contentType: 'text/html', body: plain});
    else request.continue();
  });
  await page.goto(address);
}

// Main-thread time per present (Performance.getMetrics' TaskDuration) over
// five seconds of rotate at 70 frames a second in a 1000 x 800 view, for
// the page and for the plain page, in the sharp look and in the CRT's
// (its scan lines an overlay over the view in both), taking turns; the
// median of the rounds: {sharp: {page, plain}, crt: {page, plain}}.
async function mainThreadPerPresent(session) {
  const ROUNDS = 5;
  const LOOKS = ['sharp', 'crt'];
  const times = Object.fromEntries(LOOKS.map(look => [look, {page: [], plain: []}]));
  for (let round = 0; round < ROUNDS; ++round) {
    for (const look of LOOKS) {
      for (const kind of ['page', 'plain']) {
        const {context, page} = await freshPage(session);
        await page.setViewport({width: 1000, height: 800});
        if (kind === 'plain') await openPlain(page, session.site, look);
        else await page.goto(session.site.url + `?program=rotate&look=${look}`);
        await page.waitForFunction(() => window.frameCount > 5);
        // Opened on the page as loaded: the load may have moved it to another process.
        const cdp = await page.createCDPSession();
        await cdp.send('Performance.enable');
        const sample = async () => {
          const {metrics} = await cdp.send('Performance.getMetrics');
          return {busy: metrics.find(m => m.name === 'TaskDuration').value, presents: await page.evaluate(() => window.frameCount)};
        };
        const start = await sample();
        await new Promise(resolve => setTimeout(resolve, 5000));
        const end = await sample();
        times[look][kind].push((end.busy - start.busy) * 1000 / (end.presents - start.presents));
        await context.close();
      }
    }
  }
  const median = list => [...list].sort((a, b) => a - b)[list.length >> 1];
  return Object.fromEntries(LOOKS.map(look => [look, {page: median(times[look].page), plain: median(times[look].plain)}]));
}

// A 12-megapixel JPEG photo made in the page (4000 x 3000: smooth light,
// a horizon, fine grain), given to it as a dropped file some number of
// times; the converter's time for each (decoding by the browser,
// converting in WebAssembly), and the bytes the converter took to fetch.
const PHOTO_DROPS = 3;
async function photoConversions(session) {
  const {context, page} = await freshPage(session);
  await page.goto(session.site.url + '?program=rotate&fps=35');
  await page.waitForFunction(() => window.frameCount > 1);
  // Once the service worker has kept the site (torvex too), so that only
  // the converter is counted here.
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && registration.active.state === 'activated';
  }, {polling: 100});
  const before = session.site.sent();
  const times = [];
  for (let i = 0; i < PHOTO_DROPS; ++i) {
    const name = `photo-${i}.jpg`;
    const dropped = await page.evaluate(async name => {
      const width = 4000, height = 3000;
      const pixels = new ImageData(width, height);
      let seed = 12345;
      for (let y = 0, at = 0; y < height; ++y) {
        const horizon = height * (0.55 + 0.1 * Math.sin(y / 50));
        for (let x = 0; x < width; ++x, at += 4) {
          seed = (seed * 1103515245 + 12345) >>> 0;
          const grain = (seed >>> 24) / 16;
          const ground = y > horizon + 200 * Math.sin(x / 700);
          pixels.data[at] = ground ? 40 + grain + x / 100 : 90 + y / 20 + grain;
          pixels.data[at + 1] = ground ? 90 + grain + y / 60 : 130 + y / 25 + grain;
          pixels.data[at + 2] = ground ? 30 + grain : 230 - y / 30 + grain;
          pixels.data[at + 3] = 255;
        }
      }
      const canvas = new OffscreenCanvas(width, height);
      canvas.getContext('2d').putImageData(pixels, 0, 0);
      const file = new File([await canvas.convertToBlob({type: 'image/jpeg', quality: 0.9})], name);
      const transfer = new DataTransfer();
      transfer.items.add(file);
      window.dropAt = performance.now();
      document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
      return file.size;
    }, name);
    await page.waitForFunction(n => new RegExp(`is running on ${n}`).test(document.getElementById('status').textContent) &&
                               window.frameCount > 1, {timeout: 120000}, name);
    const conversion = await page.evaluate(() => ({...window.lastConversion, totalMs: performance.now() - window.dropAt}));
    times.push({...conversion, fileKb: dropped / 1024});
  }
  const sent = session.site.sent() - before;
  await context.close();
  return {times, sent};
}

// The bytes sent for the first frame: the bodies (gzip, as the server sent
// them) of the page and of every request it made before that frame, with
// the service worker kept from registering (it would fetch the rest of the
// site for offline use meanwhile): the median of LOADS loads. What the page
// asks for after the frame (the capture writers) is not counted, however
// soon the server sends it; each request counted has ended before its
// size is read.
async function bytesToFirstFrame(session) {
  const sent = [];
  for (let i = 0; i < LOADS; ++i) {
    const {context, page} = await freshPage(session);
    await page.evaluateOnNewDocument(() => {
      if (navigator.serviceWorker) navigator.serviceWorker.register = () => new Promise(() => {});
    });
    await page.goto(session.site.url);
    await page.waitForFunction(() => window.firstFrameMs !== undefined);
    await page.waitForNetworkIdle({idleTime: 200});
    sent.push(await page.evaluate(() => {
      const [document] = performance.getEntriesByType('navigation');
      const before = performance.getEntriesByType('resource').filter(entry => entry.startTime < window.firstFrameMs);
      return before.reduce((sum, entry) => sum + entry.encodedBodySize, document.encodedBodySize);
    }));
    await context.close();
  }
  return sent.sort((a, b) => a - b)[LOADS >> 1];
}

// Every file the service worker keeps for offline use, and the worker, as
// the server sends them: in gzip, or as they are where gzip saves nothing
// (the PNG icons).
function offlineSet(siteFolder) {
  const worker = fs.readFileSync(path.join(siteFolder, 'offline.js'), 'utf8');
  const listed = [...worker.matchAll(/^ {2}'((?:[^'\\]|\\.)*)': '[0-9a-f]{64}',?$/gm)].map(m => m[1].replace(/\\(.)/g, '$1'));
  return ['offline.js', ...listed].reduce((sum, name) => {
    const bytes = fs.readFileSync(path.join(siteFolder, name));
    return sum + Math.min(bytes.length, zlib.gzipSync(bytes).length);
  }, 0);
}

const summary = times => `median ${times[LOADS >> 1].toFixed(0)} ms of ${LOADS} loads (${times.map(t => t.toFixed(0)).join(', ')})`;

(async () => {
  const session = await openSite(siteFolder);
  try {
    const ours = await firstFrames(session, session.site.url);
    const empty = await firstFrames(session, EMPTY_PAGE);
    const {context, page} = await freshPage(session);
    const before = session.site.sent();
    await page.goto(session.site.url + '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 1);
    await page.click('#program-torvex');
    await page.waitForFunction(() => window.lastRun === undefined && /torvex is running/.test(
      document.getElementById('status').textContent) && window.frameCount > 1);
    const sent = session.site.sent() - before;
    await context.close();
    const rates = [];
    for (const query of ['?program=rotate', '?program=torvex&fps=35']) rates.push(`${query} ${await presentRate(session, query)}`);
    // The service worker keeps the photo converter as it is installed, so
    // the load's bytes hold it too.
    console.log(`page with both programs and the photo converter: ${(sent / 1024).toFixed(1)} KB sent (gzip)`);
    console.log(`sent before the first frame: ${(await bytesToFirstFrame(session) / 1024).toFixed(1)} KB (gzip); ` +
                `the whole offline set: ${(offlineSet(siteFolder) / 1024).toFixed(1)} KB (gzip)`);
    console.log(`first frame after the start of the page's load: ${summary(ours)}`);
    console.log(`  an empty page's first animation frame, for scale: ${summary(empty)}`);
    console.log(`presents a second (animation frames a second), puts a second, puts no animation frame showed: ${rates.join('; ')}`);
    console.log(`presents while the tab was hidden for a second: ${await presentsWhileHidden(session)}`);
    const busy = await mainThreadPerPresent(session);
    for (const [look, {page, plain}] of Object.entries(busy)) {
      console.log(`main-thread time per present, 1000 x 800 view, the ${look} look: ${page.toFixed(2)} ms; a plain page's ` +
                  `(the program alone, its frame scaled once, nearest, under the overlay in the CRT's) ${plain.toFixed(2)} ms: ` +
                  `${(page / plain).toFixed(2)} x`);
    }
    const photos = await photoConversions(session);
    console.log(`sent for the first photo (the converter kept before): ${(photos.sent / 1024).toFixed(1)} KB (gzip); ` +
                `in all: ${((sent + photos.sent) / 1024).toFixed(1)} KB`);
    const first = photos.times[0];
    console.log(`a 12-megapixel JPEG photo (${first.width} x ${first.height}, ${first.fileKb.toFixed(0)} KB) converted for rotate, ` +
                `decoded + converted, from the drop to the program running on it: ` +
                photos.times.map(t => `${t.decodeMs.toFixed(0)} + ${t.convertMs.toFixed(0)} ms, ${t.totalMs.toFixed(0)} ms`).join('; ') +
                ' (the first with the converter fetched and compiled)');
  } finally {
    await session.close();
  }
})();
