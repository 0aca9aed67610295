// What the page fetches, each thing once: kept as a promise under its name,
// and forgotten if it fails, so that the next try fetches it afresh instead
// of meeting the same failure. The photo converter's worker fetches its
// HEIC decoder the same way (web/converter/worker.js).

// Keeps `promise` under `key` in `table` (a Map) until it fails.
export function keep(table, key, promise) {
  const kept = promise.catch(error => {
    if (table.get(key) === kept) table.delete(key);
    throw error;
  });
  table.set(key, kept);
  return kept;
}

// What `make()` promises, made once for `key` while it has not failed.
export function once(table, key, make) {
  return table.has(key) ? table.get(key) : keep(table, key, make());
}

// WebAssembly compiled while it arrives, where the server names its type;
// else from its bytes.
export function compiledWasm(url) {
  return WebAssembly.compileStreaming(fetch(url))
    .catch(() => fetch(url).then(response => response.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)));
}

const modules = new Map();  // address -> promise of the module
const failures = new Map(); // address -> the tries that failed

// A module of the site's (`./NAME.js`), imported once. A try after a
// failure asks under an address of its own: browsers kept a module that
// failed to arrive as failed for the page's life, as the HTML standard had
// it until 2024, and some still may.
export function loadModule(address) {
  return once(modules, address, () => {
    const failed = failures.get(address) || 0;
    return import(failed ? `${address}?try=${failed + 1}` : address).catch(error => {
      failures.set(address, failed + 1);
      throw error;
    });
  });
}
