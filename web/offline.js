// Offline play and updates, and the page's small offers: the service worker (sw.js) keeps this
// version's files; a new version found at a visit is made ready beside the running one and the
// main screen says so, with a tap to restart into it. After a first freed princess the main
// screen offers a place on the home screen; the storage is asked once to be kept.
'use strict';

(function () {
  var notice = document.getElementById('notice');
  var restarting = false;
  var waiting = null;        // a worker of a new version, ready
  var installOffer = null;   // the browser's beforeinstallprompt event, kept for later
  var installDeclined = false;

  // One notice at a time, over the bottom of the game, only on the main screen (a game in
  // progress is never interrupted).
  function showNotice(id, text, actions) {
    if (notice.dataset.kind === id && !notice.hidden) return;
    notice.textContent = '';
    notice.dataset.kind = id;
    var p = document.createElement('p');
    p.textContent = text;
    notice.appendChild(p);
    actions.forEach(function (a) {
      var button = document.createElement('button');
      button.textContent = a.label;
      if (a.quiet) button.className = 'quiet';
      button.addEventListener('click', function (e) {
        e.stopPropagation();
        a.run();
      });
      notice.appendChild(button);
    });
    notice.hidden = false;
  }
  function hideNotice() {
    notice.hidden = true;
    notice.dataset.kind = '';
  }

  function restartIntoNewVersion() {
    if (!waiting) return;
    restarting = true;
    showNotice('restarting', 'Restarting…', []);
    waiting.postMessage({ type: 'activate' });
  }

  function offerInstall() {
    var offer = installOffer;
    installOffer = null;
    hideNotice();
    offer.prompt();
    if (offer.userChoice) offer.userChoice.catch(function () {});
  }

  function refreshNotice() {
    var screen = window.tilePage.screen();
    if (!screen.main || window.tilePage.stopped()) {
      if (!restarting) hideNotice();
      return;
    }
    if (waiting) {
      showNotice('update', 'A new version is ready', [{ label: 'Tap to restart', run: restartIntoNewVersion }]);
    } else if (installOffer && screen.won && !installDeclined) {
      showNotice('install', 'Add Tile Rescue to your home screen', [
        { label: 'Add', run: offerInstall },
        { label: 'Not now', quiet: true, run: function () { installDeclined = true; hideNotice(); } },
      ]);
    } else if (!restarting) {
      hideNotice();
    }
  }
  window.tilePage.onFirstFrame(function () { setInterval(refreshNotice, 400); });

  window.addEventListener('beforeinstallprompt', function (e) {
    e.preventDefault();  // offered on the main screen after a win instead of at once
    installOffer = e;
  });
  window.addEventListener('appinstalled', function () {
    installOffer = null;
    if (notice.dataset.kind === 'install') hideNotice();
  });

  // Asked once: the browser may keep the progress through a storage clean-up.
  window.tilePage.onFirstFrame(function () {
    try {
      if (!navigator.storage || !navigator.storage.persist || localStorage.getItem('tile-rescue-persist-asked')) return;
      localStorage.setItem('tile-rescue-persist-asked', '1');
      navigator.storage.persist().catch(function () {});
    } catch (e) { /* no localStorage: not asked */ }
  });

  function watch(registration) {
    function found(worker) {
      if (!worker) return;
      var ready = function () {
        // Only an update: the first worker of all simply keeps what this page runs.
        if (worker.state === 'installed' && navigator.serviceWorker.controller) waiting = worker;
      };
      ready();
      worker.addEventListener('statechange', ready);
    }
    found(registration.waiting);
    found(registration.installing);
    registration.addEventListener('updatefound', function () { found(registration.installing); });
  }

  // The worker is registered once the page has downloaded the game (loader.js), so that it finds
  // those files in the cache instead of fetching them alongside.
  var registered = false;
  window.tileOffline = {
    downloaded: function () {
      if (registered || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
      registered = true;
      navigator.serviceWorker.register('sw.js').then(function (registration) {
        if (!registration) return;  // workers blocked (a browser setting or a test driver)
        watch(registration);
        // A returning player's page came from the kept version: the server is asked for a newer
        // one at every visit and whenever the page comes back into view (left to itself, the
        // browser may wait a day). Asked a moment after the registration, which would swallow
        // a check made in the same moment.
        if (!navigator.serviceWorker.controller) return;
        var check = function () {
          registration.update().catch(function () { /* offline: next time */ });
        };
        setTimeout(check, 1000);
        document.addEventListener('visibilitychange', function () {
          if (document.visibilityState === 'visible') check();
        });
      }, function (e) {
        console.warn('[warning] no offline play: ' + e);
      });
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        if (restarting) location.reload();
      });
    },
  };
})();
