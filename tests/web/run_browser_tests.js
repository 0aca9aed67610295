// The web page in headless Chromium, against the native programs run
// headless on the same pictures: the tests of each behaviour
// (browser_tests/: loading, keys, pictures, photos, refusals, captures,
// status, layout, offline), every file there, all on one browser.
//   node run_browser_tests.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');

const folder = path.join(__dirname, 'browser_tests');
for (const file of fs.readdirSync(folder).filter(name => name.endsWith('.js')).sort()) require(path.join(folder, file));
