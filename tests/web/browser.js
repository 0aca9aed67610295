// Headless Chromium on the built site, served on 127.0.0.1 for the run.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../web/serve.js');

// The folders a script is given, absolute, one for each of `names`; --help
// says the usage line, and anything else is refused with it (status 2).
function foldersFromArguments(script, names) {
  const usage = `usage: node ${script} ${names.join(' ')}`;
  const words = process.argv.slice(2);
  if (words[0] === '--help' || words[0] === '-h') {
    console.log(usage);
    process.exit(0);
  }
  if (words.length !== names.length || words.some(word => word.startsWith('-'))) {
    console.error(usage);
    process.exit(2);
  }
  return words.map(word => path.resolve(word));
}

async function openSite(siteFolder) {
  const site = await serve(siteFolder, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
  return {
    browser,
    site,
    async close() {
      await browser.close();
      site.server.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Opens the page with a query string; page errors fail the caller's test.
async function openPage(session, query) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(session.site.url + query);
  page.errors = errors;
  return page;
}

// Waits for the page's status line to match, and returns it.
async function statusMatching(page, pattern, timeout = 30000) {
  await page.waitForFunction(p => new RegExp(p).test(document.getElementById('status').textContent),
                             {timeout}, pattern.source);
  return page.$eval('#status', e => e.textContent);
}

// Waits for an element to be on screen (laid out, not hidden); what the
// page shows after an event of the browser's comes when that event does.
async function onScreen(page, selector, what, timeout = 30000) {
  await page.waitForSelector(selector, {visible: true, timeout}).catch(() => {
    throw new Error(`${what}: ${selector} is not on screen after ${timeout / 1000} s`);
  });
}

module.exports = {foldersFromArguments, openSite, openPage, statusMatching, onScreen};
