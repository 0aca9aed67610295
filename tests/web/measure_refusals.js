// Reports what the page spends on a file it must refuse: the time from
// giving it to the one line that refuses it, and how far the browser's
// processes grow meanwhile (their resident memory summed, sampled every
// 20 ms). A report, not a test: the figures depend on the machine.
//   node measure_refusals.js SITE_FOLDER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {foldersFromArguments, openSite} = require('./browser.js');
const {pngChunk} = require('./png.js');

const [siteFolder] = foldersFromArguments('measure_refusals.js', ['SITE_FOLDER']);

// A whole, valid PNG of 20000 x 20000 black grey pixels: some 389 KB.
function hugePng() {
  const side = 20000;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 8;  // 8-bit grey
  const rows = zlib.deflateSync(Buffer.alloc((side + 1) * side), {level: 9});
  return Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), pngChunk('IHDR', header), pngChunk('IDAT', rows), pngChunk('IEND', Buffer.alloc(0))]);
}

// The resident bytes of the browser and every process under it.
function treeResident(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone already
    }
  }
  let total = 0;
  for (const pid of parents.keys()) {
    let p = pid;
    while (p > 1 && p !== root) p = parents.get(p) ?? 0;
    if (p !== root) continue;
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      total += Number((/VmRSS:\s+(\d+)/.exec(status) || [0, 0])[1]) * 1024;
    } catch {
      // gone already
    }
  }
  return total;
}

async function refusal(session, file) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(session.site.url + '?program=torvex&frames=3&fps=0');
  await page.waitForFunction(() => /ended: exit status/.test(document.getElementById('status').textContent));
  const root = session.browser.process().pid;
  const before = treeResident(root);
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, treeResident(root)); }, 20);
  const start = performance.now();
  await (await page.$('#picture')).uploadFile(file);
  await page.waitForFunction(() => /: (?!converting)/.test(document.getElementById('problems').textContent), {timeout: 120000, polling: 5});
  const ms = performance.now() - start;
  clearInterval(sampler);
  const line = await page.$eval('#problems', e => e.textContent);
  await context.close();
  return {ms, grown: peak - before, line};
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-refusals-'));
  const session = await openSite(siteFolder);
  try {
    const png = path.join(scratch, 'huge.png');
    fs.writeFileSync(png, hugePng());
    const pcx = path.join(scratch, 'long.pcx');
    fs.writeFileSync(pcx, '');
    fs.truncateSync(pcx, 1536 << 20);  // sparse: 1.5 GiB of nothing on disk
    for (const file of [png, pcx]) {
      const size = fs.statSync(file).size;
      const {ms, grown, line} = await refusal(session, file);
      console.log(`${path.basename(file)} (${size >= 1 << 30 ? (size / 2 ** 30).toFixed(1) + ' GiB' : (size / 1024).toFixed(0) + ' KiB'}): ` +
                  `refused in ${ms.toFixed(0)} ms, the browser grew by ${(grown / 2 ** 20).toFixed(0)} MiB at most\n  ${line}`);
    }
  } finally {
    await session.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
})().catch(error => {
  console.error(`measure_refusals.js: ${error.message}`);
  process.exit(1);
});
