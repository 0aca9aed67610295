// The page side of the canvas screen, linked into each program's module.
// The page hands the module its canvas and a key queue (Module.canvas,
// Module.keyQueue: key events, and {command} for the PC's own), may listen
// for frames (Module.onFrame), for the PC's state (Module.onState), for
// screenshots and captures (Module.onScreenshot, Module.onCapture: the
// bytes and the file's name) and for notes on them (Module.onNote), and
// stops the program for good by setting Module.stopped. The PC presents on
// its own clock (70 frames a second), the browser shows an animation frame
// on the display's: the canvas is put once an animation frame, with the
// latest present, and Module.showFrame() puts it at once (the page calls
// it as a run ends, when no animation frame may come before it looks).
mergeInto(LibraryManager.library, {
  $canvasState: {image: null, context: null, lastTurn: 0, shown: 0, latest: 0, asked: false, lastFrame: 0,
                 frameMs: 1000 / 60, tasks: null},

  $canvasShow__deps: ['$canvasState'],
  $canvasShow: function() {
    var s = canvasState;
    s.asked = false;
    if (Module['stopped'] || !s.latest || s.shown === s.latest) return;
    if (!s.context) {
      // The page sized the canvas to the screen.
      s.context = Module['canvas'].getContext('2d');
      s.image = s.context.createImageData(Module['canvas'].width, Module['canvas'].height);
    }
    // The heap is looked up after the call, which may have grown it.
    var rgba = Module['_page_canvas_pixels']();
    s.image.data.set(HEAPU8.subarray(rgba, rgba + s.image.data.length));
    s.context.putImageData(s.image, 0, 0);
    s.shown = s.latest;
  },

  canvas_draw__deps: ['$canvasState', '$canvasShow'],
  canvas_draw: function(number) {
    var s = canvasState;
    if (Module['stopped']) return;
    ++s.latest;
    Module['showFrame'] = canvasShow;
    // Asked before the page hears of the frame, so that this put comes
    // before anything the page draws from the canvas in the same animation frame.
    if (!s.asked) {
      s.asked = true;
      requestAnimationFrame(canvasShow);
    }
    if (Module['onFrame']) Module['onFrame'](number);
  },

  // The PC's state: paused (at a frame), capturing, the speed as a power
  // of two, the look's name.
  canvas_state: function(paused, capturing, pausedAt, speedStep, look) {
    if (Module['onState']) {
      Module['onState']({paused: !!paused, capturing: !!capturing, pausedAt: pausedAt, speedStep: speedStep,
                         look: UTF8ToString(look)});
    }
  },

  // A finished screenshot's or capture's bytes and name, read before the
  // module empties its file.
  canvas_screenshot_saved__deps: ['$FS', '$PATH'],
  canvas_screenshot_saved: function(path) {
    var file = UTF8ToString(path);
    if (Module['onScreenshot']) Module['onScreenshot'](FS.readFile(file), PATH.basename(file));
  },
  canvas_capture_saved__deps: ['$FS', '$PATH'],
  canvas_capture_saved: function(path) {
    var file = UTF8ToString(path);
    if (Module['onCapture']) Module['onCapture'](FS.readFile(file), PATH.basename(file));
  },

  // How a screenshot or capture went: "saved rotate-0001.png".
  canvas_note: function(line) {
    if (Module['onNote']) Module['onNote'](UTF8ToString(line));
  },

  // The next queued entry, 0 for none. A key event (1): its
  // KeyboardEvent.code into `code`, and into the five ints at `event` down
  // (1/0), the character it types and the same unshifted (0 for none), the
  // modifiers' bits and a repeat (1/0). One of the PC's commands (2): its
  // number. The page has the bits and the numbers from page_orders.
  canvas_next_key: function(code, capacity, event) {
    var queue = Module['keyQueue'];
    if (!queue || !queue.length) return 0;
    var e = queue.shift();
    if ('command' in e) {
      HEAP32[event >> 2] = e.command;
      return 2;
    }
    stringToUTF8(e.code, code, capacity);
    HEAP32[event >> 2] = e.down ? 1 : 0;
    HEAP32[(event >> 2) + 1] = e.text;
    HEAP32[(event >> 2) + 2] = e.layout;
    HEAP32[(event >> 2) + 3] = e.modifiers;
    HEAP32[(event >> 2) + 4] = e.repeat ? 1 : 0;
    return 1;
  },

  canvas_last_turn__deps: ['$canvasState'],
  canvas_last_turn: function() { return canvasState.lastTurn; },

  // Waits for the first animation frame stamped at or after `due`: the
  // page's clock paces the program, and a hidden page, which gets no
  // animation frames, holds it. Presents paced `period` apart, more than
  // two an animation frame (the PC sped up), wait instead through the
  // page's tasks, each a turn of the page, while the page is seen: waits
  // by the frames would make those at most two a frame.
  canvas_wait_until__deps: ['$canvasState', '$callUserCallback'],
  canvas_wait_until__sig: 'vdd',
  canvas_wait_until: function(due, period) {
    var s = canvasState;
    var byTasks = period > 0 && period < s.frameMs / 2 && document.visibilityState === 'visible';
    Asyncify.handleSleep(function(wakeUp) {
      runtimeKeepalivePush();
      function wake() {
        s.lastTurn = performance.now();
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      }
      function tick(time) {
        if (Module['stopped']) return;  // the page dropped this program
        // The display's frame time, from two frames in a row: down at once,
        // up a sixteenth of the way, so that a frame the browser was late
        // with does not pass for a slower display (which would have the
        // presents wait through tasks, busy, from then on: no frames are
        // looked at meanwhile).
        var interval = time - s.lastFrame;
        if (time > s.lastFrame && interval < 1000 / 25) {
          s.frameMs = interval < s.frameMs ? interval : s.frameMs + (interval - s.frameMs) / 16;
        }
        s.lastFrame = time;
        if (time < due) {
          requestAnimationFrame(tick);
          return;
        }
        wake();
      }
      if (!byTasks) {
        requestAnimationFrame(tick);
        return;
      }
      if (!s.tasks) s.tasks = new MessageChannel();
      s.tasks.port1.onmessage = function() {
        if (Module['stopped']) return;
        if (performance.now() < due) s.tasks.port2.postMessage(0);
        else wake();
      };
      s.tasks.port2.postMessage(0);
    });
  },
});
