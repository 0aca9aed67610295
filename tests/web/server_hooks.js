// Preloaded into the server by test_server.js (node -r), to make what can
// happen between the server's checks of a file and its open happen every
// time, at the last moment: just before a file is opened,
//   NAME.becomes-fifo  is replaced by a FIFO (no one writes to it), and
//   NAME.denied        fails as a file the server may not read does
//                      (tests run as root, who may read any file).
'use strict';
const fs = require('fs');
const {execFileSync} = require('child_process');

const open = fs.open;
fs.open = function (file, ...rest) {
  const name = String(file);
  if (name.endsWith('.becomes-fifo')) {
    fs.rmSync(name, {force: true});
    execFileSync('mkfifo', [name]);
  }
  if (name.endsWith('.denied')) {
    const callback = rest[rest.length - 1];
    const error = Object.assign(new Error(`EACCES: permission denied, open '${name}'`),
                                {errno: -13, code: 'EACCES', syscall: 'open', path: name});
    process.nextTick(callback, error);
    return;
  }
  return open.call(this, file, ...rest);
};
