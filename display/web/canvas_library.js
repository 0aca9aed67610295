// The page side of the canvas screen, linked into each program's module.
// The page hands the module its canvas and a key queue (Module.canvas,
// Module.keyQueue), may listen for frames (Module.onFrame) and stops the
// program for good by setting Module.stopped.
mergeInto(LibraryManager.library, {
  $canvasState: {image: null, context: null, lastTurn: 0},

  canvas_draw__deps: ['$canvasState'],
  canvas_draw: function(rgba, number) {
    var s = canvasState;
    if (Module['stopped']) return;
    if (!s.context) {
      s.context = Module['canvas'].getContext('2d');
      s.image = s.context.createImageData(320, 200);
    }
    s.image.data.set(HEAPU8.subarray(rgba, rgba + 256000));
    s.context.putImageData(s.image, 0, 0);
    if (Module['onFrame']) Module['onFrame'](number);
  },

  // One queued key event: its KeyboardEvent.code into `code`, and into the
  // four ints at `event` down (1/0), the character it types and the same
  // unshifted (0 for none), and the modifiers (Ctrl 1, Alt 2, Num Lock 4).
  canvas_next_key: function(code, capacity, event) {
    var queue = Module['keyQueue'];
    if (!queue || !queue.length) return 0;
    var e = queue.shift();
    stringToUTF8(e.code, code, capacity);
    HEAP32[event >> 2] = e.down ? 1 : 0;
    HEAP32[(event >> 2) + 1] = e.text;
    HEAP32[(event >> 2) + 2] = e.layout;
    HEAP32[(event >> 2) + 3] = e.modifiers;
    return 1;
  },

  canvas_last_turn__deps: ['$canvasState'],
  canvas_last_turn: function() { return canvasState.lastTurn; },

  // Waits for the first animation frame stamped at or after `due`: the
  // page's clock paces the program, and a hidden page, which gets no
  // animation frames, holds it.
  canvas_wait_until__deps: ['$canvasState', '$callUserCallback'],
  canvas_wait_until__sig: 'vd',
  canvas_wait_until: function(due) {
    Asyncify.handleSleep(function(wakeUp) {
      runtimeKeepalivePush();
      function tick(time) {
        if (Module['stopped']) return;  // the page dropped this program
        if (time < due) {
          requestAnimationFrame(tick);
          return;
        }
        canvasState.lastTurn = performance.now();
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      }
      requestAnimationFrame(tick);
    });
  },
});
