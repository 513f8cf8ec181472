// The page around the game: hands the program its canvas and options, shows errors, keeps touches
// from scrolling or zooming the page, starts the sound with the first gesture, holds the game
// while a phone lies on its side, and offers the test hook window.tileRescue. loader.js downloads
// the program; offline.js keeps it for offline play and brings updates.
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

  // A message over everything, with an optional button; an empty text takes it away.
  function show(text, action) {
    status.textContent = text;
    status.classList.toggle('actionable', !!action);
    if (action) {
      var button = document.createElement('button');
      button.textContent = action.label;
      button.addEventListener('click', action.run);
      status.appendChild(document.createElement('br'));
      status.appendChild(button);
    }
  }

  // ?seed=N, ?ads=always|never|RATE and ?log=LEVEL pass through to the program, as on the command line.
  var query = new URLSearchParams(location.search);
  var args = [];
  if (/^\d{1,19}$/.test(query.get('seed') || '')) args.push('--seed', query.get('seed'));
  if (/^(always|never|0(\.\d+)?|1(\.0+)?)$/.test(query.get('ads') || '')) args.push('--ads', query.get('ads'));
  if (/^(none|exception|error|warning|info|debug)$/.test(query.get('log') || '')) args.push('--log-level', query.get('log'));

  var firstFrame = null;
  var running = false;  // the program's main loop runs: its exports may be called
  var stopped = false;  // a message that stays (the page cannot play)
  var firstFrameListeners = [];
  window.Module = {
    canvas: canvas,
    tileArguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // Emscripten's own progress lines: the loading screen says more (loader.js).
    setStatus: function () {},
    onSavesInUse: function () {
      show('Tile Rescue is open in another tab or window. Play there, or close it: this one starts then.');
    },
    onSavesFree: function () { if (!stopped) show(''); },
    onFirstFrame: function () {
      firstFrame = performance.now();
      running = true;
      document.documentElement.dataset.game = 'running';
      holdIfSideways();
      firstFrameListeners.forEach(function (f) { f(); });
    },
    onClosed: function () {
      stopped = true;
      running = false;
      show('Tile Rescue was closed.', { label: 'Play again', run: function () { location.reload(); } });
    },
    onAbort: function (what) {
      stopped = true;
      running = false;
      show('Tile Rescue stopped: ' + what, { label: 'Reload', run: function () { location.reload(); } });
    },
  };

  // The notch, rounded corners and home bar (viewport-fit=cover): the game keeps its canvas clear
  // of them and lets its background run under them.
  var safeProbe = document.createElement('div');
  safeProbe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
  document.documentElement.appendChild(safeProbe);
  function tellSafeArea() {
    if (firstFrame === null || stopped || !Module._tile_web_safe_area) return;  // the game runs from its first frame
    var st = getComputedStyle(safeProbe), box = canvas.getBoundingClientRect();
    var k = box.width > 0 ? canvas.width / box.width : 1;
    var px = function (side) { return (parseFloat(st['padding' + side]) || 0) * k; };
    Module._tile_web_safe_area(px('Top'), px('Right'), px('Bottom'), px('Left'));
  }
  window.addEventListener('resize', function () { setTimeout(tellSafeArea, 0); });
  var firstFrameWas = Module.onFirstFrame;
  Module.onFirstFrame = function () {
    firstFrameWas();
    tellSafeArea();
  };

  if (typeof WebAssembly !== 'object') show('This browser cannot run Tile Rescue (no WebAssembly).');

  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    show('The graphics were lost.', { label: 'Reload', run: function () { location.reload(); } });
  });
  // A long press opens no menu; pinches and double taps do not zoom.
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('dblclick', function (e) { e.preventDefault(); });

  // Sound. Browsers start an AudioContext only from a user gesture, and a touchstart is not one:
  // the end of a touch, a pointer's release, a click or a key is. The context is made by the
  // program (SDL), so every such gesture tries again until it runs. It is suspended while the page
  // is hidden or the game held (no silent blocks mixed for nobody), and resumed after.
  var held = false;
  function audioContext() {
    return window.Module.SDL2 && window.Module.SDL2.audioContext;
  }
  function updateSound() {
    var context = audioContext();
    if (!context) return;
    var wanted = document.visibilityState === 'visible' && !held;
    if (wanted && context.state !== 'running') {
      context.resume().then(markSound, function () {});
    } else if (!wanted && context.state === 'running') {
      context.suspend().then(markSound, function () {});
    }
    markSound();
  }
  function markSound() {
    var context = audioContext();
    document.documentElement.dataset.sound = context ? context.state : 'none';
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, updateSound, true);
  });
  document.addEventListener('visibilitychange', updateSound);

  // A phone on its side shows the 9:16 game as a narrow strip: the page asks to turn it upright
  // and holds the game meanwhile (as when the page is hidden). Tablets and desktops play as they are.
  var turn = document.createElement('div');
  turn.id = 'turn';
  turn.hidden = true;
  turn.innerHTML = '<div class="phone"></div><p>Turn your phone upright to play</p>';
  document.body.appendChild(turn);
  var coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  function sidewaysPhone() {
    var w = window.innerWidth, h = window.innerHeight;
    return !!(coarse && coarse.matches) && w > h && Math.min(w, h) < 500;
  }
  function holdIfSideways() {
    var sideways = sidewaysPhone();
    turn.hidden = !sideways;
    if (sideways !== held) {
      held = sideways;
      updateSound();
    }
    if (running && window.Module._tile_web_hold) window.Module._tile_web_hold(held ? 1 : 0);
  }
  window.addEventListener('resize', holdIfSideways);
  window.addEventListener('orientationchange', holdIfSideways);
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', holdIfSideways);
  holdIfSideways();

  // What the other scripts of the page share.
  window.tilePage = {
    show: show,
    stopped: function () { return stopped; },
    running: function () { return running; },
    // Calls f once the game has drawn its first frame (at once if it has).
    onFirstFrame: function (f) {
      if (firstFrame !== null) f();
      else firstFrameListeners.push(f);
    },
    // What the game shows: {main: the main screen with nothing over it, won: a princess was freed}.
    screen: function () {
      if (!running || !window.Module._tile_web_screen) return { main: false, won: false };
      var flags = window.Module._tile_web_screen();
      return { main: (flags & 1) !== 0, won: (flags & 2) !== 0 };
    },
  };

  // For tests and tools: the runner's `state` line, and where a node is on the screen.
  window.tileRescue = {
    // The JSON text a script's `state` command prints; null before the game runs.
    state: function () {
      if (!window.Module._tile_web_state) return null;
      var text = window.Module.ccall('tile_web_state', 'string', [], []);
      return text || null;
    },
    // Page coordinates (CSS pixels) of the centre of a node ("RemoveGameMainPanel/Start_Button")
    // or a piece ("piece board 3"), with its width and height on the page and, for a text, its
    // font size; null when there is none.
    locate: function (target) {
      if (!window.Module._tile_web_locate) return null;
      var text = window.Module.ccall('tile_web_locate', 'string', ['string'], [String(target)]);
      var at = text ? JSON.parse(text) : null;
      if (!at || at.error !== undefined) return null;
      var box = canvas.getBoundingClientRect();
      var kx = box.width / at.width, ky = box.height / at.height;
      var out = { x: box.left + at.x * kx, y: box.top + at.y * ky, width: at.w * kx, height: at.h * ky };
      if (at.font !== undefined) out.fontSize = at.font * ky;  // a text's letters, in CSS pixels
      return out;
    },
    // Milliseconds from the start of the page load to the first frame drawn; null before it.
    firstFrameMs: function () { return firstFrame; },
    // How many times the save folder was written to the browser's storage.
    savesWritten: function () { return window.Module.savesWritten || 0; },
    // Whether the page holds the game (a phone on its side).
    held: function () { return held; },
  };
})();
