// The loading screen: downloads the program (.wasm) and its pictures and sounds (.data) with a
// bar that follows their bytes, then starts the game with them. The sizes come from the build's
// table in the page: a precompressed file's Content-Length is its compressed size, while the
// bytes read here are the unpacked ones. A failed download says what failed and offers Retry,
// which fetches again what is missing, without a reload.
'use strict';

(function () {
  var site = JSON.parse(document.getElementById('tile-site').textContent);
  var screen = document.getElementById('loading');
  var bar = document.getElementById('progress');
  var fill = bar.querySelector('.fill');
  var label = document.getElementById('progress-text');

  var parts = [
    { key: 'wasm', what: "the game's code", url: site.wasm.url, size: site.wasm.size, type: 'application/wasm' },
    { key: 'data', what: "the game's pictures and sounds", url: site.data.url, size: site.data.size, type: 'application/octet-stream' },
  ];
  parts.forEach(function (p) { p.loaded = 0; p.bytes = null; });
  var total = parts.reduce(function (n, p) { return n + p.size; }, 0);

  function showProgress() {
    var loaded = parts.reduce(function (n, p) { return n + Math.min(p.loaded, p.size); }, 0);
    var percent = Math.min(100, Math.floor(100 * loaded / total));
    bar.setAttribute('aria-valuenow', String(percent));
    fill.style.width = percent + '%';
    label.textContent = percent < 100 ? 'Loading… ' + percent + '%' : 'Starting…';
  }

  // The file's bytes, counted as they come.
  function download(part) {
    part.loaded = 0;
    return fetch(part.url).then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      }
      var reader = response.body.getReader();
      var chunks = [];
      function next() {
        return reader.read().then(function (r) {
          if (r.done) return;
          chunks.push(r.value);
          part.loaded += r.value.length;
          showProgress();
          return next();
        });
      }
      return next().then(function () {
        var bytes = new Uint8Array(part.loaded);
        var at = 0;
        chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
        return bytes;
      });
    }, function () {
      throw new Error('no connection');
    }).then(function (bytes) {
      if (bytes.length !== part.size) {
        forget(part.url);
        throw new Error('it came ' + bytes.length + ' bytes long, not ' + part.size);
      }
      part.bytes = bytes;
      part.loaded = part.size;
      showProgress();
      keep(part);
    });
  }

  // What the page downloaded goes into this version's offline cache at once, so that the service
  // worker finds it there and does not download it a second time.
  function keep(part) {
    if (!window.caches || location.protocol === 'file:') return;
    var response = new Response(part.bytes, { headers: { 'Content-Type': part.type } });
    caches.open('tile-rescue-' + site.version).then(function (cache) {
      return cache.match(part.url).then(function (hit) {
        return hit ? undefined : cache.put(part.url, response);
      });
    }).catch(function () {});
  }

  // A kept copy that is not whole goes, so that Retry asks the server.
  function forget(url) {
    if (!window.caches) return;
    caches.keys().then(function (keys) {
      return Promise.all(keys.map(function (k) { return caches.open(k).then(function (c) { return c.delete(url); }); }));
    }).catch(function () {});
  }

  function fail(failures) {
    var text = failures.map(function (f) {
      return 'Could not download ' + f.part.what + ' (' + f.part.url + '): ' + f.error.message + '.';
    }).join(' ');
    screen.classList.add('failed');
    label.textContent = text;
    var retry = document.createElement('button');
    retry.id = 'retry';
    retry.textContent = 'Retry';
    retry.addEventListener('click', function () {
      screen.classList.remove('failed');
      retry.remove();
      load();
    });
    label.appendChild(document.createElement('br'));
    label.appendChild(retry);
  }

  var scriptsAdded = false;
  function load() {
    showProgress();
    var failures = [];
    Promise.all(parts.map(function (part) {
      if (part.bytes) return null;
      return download(part).catch(function (error) { failures.push({ part: part, error: error }); });
    })).then(function () {
      if (failures.length) fail(failures);
      else start();
    });
  }

  function start() {
    var wasm = parts[0], data = parts[1];
    window.Module.wasmBinary = wasm.bytes;
    window.Module.getPreloadedPackage = function () {
      var bytes = data.bytes;
      data.bytes = null;  // handed over: the program keeps its own copy in its file system
      return bytes.buffer;
    };
    if (scriptsAdded) return;
    scriptsAdded = true;
    // In this order (the package's script sets up the file system the program reads), each
    // already on its way since the page named it to be preloaded.
    site.scripts.forEach(function (src) {
      var script = document.createElement('script');
      script.src = src;
      script.async = false;
      script.onerror = function () {
        screen.classList.add('failed');
        label.textContent = 'Could not download the game (' + src + ').';
        var again = document.createElement('button');
        again.id = 'retry';
        again.textContent = 'Retry';
        again.addEventListener('click', function () { location.reload(); });
        label.appendChild(document.createElement('br'));
        label.appendChild(again);
      };
      document.body.appendChild(script);
    });
    if (window.tileOffline) window.tileOffline.downloaded();
  }

  window.tilePage.onFirstFrame(function () { screen.hidden = true; });
  load();
})();
