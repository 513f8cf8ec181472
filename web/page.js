// The page around the game: hands the program its canvas and options, shows loading and errors,
// keeps touches from scrolling or zooming the page, registers the offline cache, and offers the
// test hook window.tileRescue.
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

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
  var stopped = false;  // a message that stays (the page cannot play)
  window.Module = {
    canvas: canvas,
    tileArguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      if (firstFrame === null && !stopped) show(text ? 'Loading…' : '');
    },
    onSavesInUse: function () {
      stopped = true;
      show('Tile Rescue is already open in another tab or window. Play there; this one leaves the progress alone.',
        { label: 'Try again', run: function () { location.reload(); } });
    },
    onFirstFrame: function () {
      firstFrame = performance.now();
      show('');
    },
    onClosed: function () {
      stopped = true;
      show('Tile Rescue was closed.', { label: 'Play again', run: function () { location.reload(); } });
    },
    onAbort: function (what) {
      stopped = true;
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

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('[warning] no offline play: ' + e);
      });
    });
  }

  // For tests and tools: the runner's `state` line, and where a node is on the screen.
  window.tileRescue = {
    // The JSON text a script's `state` command prints; null before the game runs.
    state: function () {
      if (!Module._tile_web_state) return null;
      var text = Module.ccall('tile_web_state', 'string', [], []);
      return text || null;
    },
    // Page coordinates (CSS pixels) of the centre of a node ("RemoveGameMainPanel/Start_Button")
    // or a piece ("piece board 3"), with its width and height on the page and, for a text, its
    // font size; null when there is none.
    locate: function (target) {
      if (!Module._tile_web_locate) return null;
      var text = Module.ccall('tile_web_locate', 'string', ['string'], [String(target)]);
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
    savesWritten: function () { return Module.savesWritten || 0; },
  };
})();
