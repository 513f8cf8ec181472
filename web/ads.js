// The browser's ad network, the page's half: the Ad Placement API for HTML5 games (adConfig and
// adBreak). Linked into tile-rescue.js before the generated code, like module.js. The program
// (src/app/BrowserAds.cpp) asks through window.tileAds; every callback of the API goes back to it
// as one numbered event (tile_web_ad_event), which the game takes at the start of its next frame.
//
// Nothing here talks to the network until the program asks for the script, and it asks only when
// assets/ads.json names a publisher, after the game's first frame.
/* global Module */

// The API's call queue, as its documentation has the page define it: calls made before the
// script arrives are kept and run once it is ready; if it never arrives, nothing is called back.
window.adsbygoogle = window.adsbygoogle || [];
window.adBreak = window.adConfig = function (o) { window.adsbygoogle.push(o); };

(function () {
  // The one address the API documents for its script.
  var SCRIPT = 'https://pagead2.googlesyndication.com/pagead/js/adsbygoogle.js';
  // The program's numbers for the callbacks (BrowserAds.cpp, Kind).
  var READY = 0, BEFORE_AD = 1, AFTER_AD = 2, BEFORE_REWARD = 3, DISMISSED = 4, VIEWED = 5, DONE = 6,
    SCRIPT_FAILED = 7;

  var requested = false;
  var offers = {};      // placement id -> the showAdFn of its beforeReward
  var silenced = null;  // the audio context this page suspended for an ad

  function tell(id, kind, status) {
    if (!Module['_tile_web_ad_event']) return;
    Module['ccall']('tile_web_ad_event', null, ['number', 'number', 'string'],
      [id, kind, typeof status === 'string' ? status : '']);
  }

  // beforeAd must pause and mute at once: the game stops on its next frame, the sound now.
  function silence() {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'running' && context.suspend) {
      silenced = context;
      context.suspend();
    }
  }
  function unsilence() {
    if (silenced && silenced.resume) silenced.resume();
    silenced = null;
  }

  window.tileAds = {
    // The network's script, once. The publisher id was checked by the program; it is checked
    // again here, since it goes into an address.
    load: function (client, test) {
      if (requested) return;
      if (!/^ca-pub-[0-9]{1,20}$/.test(client)) {
        console.warn('[warning] the ad network\'s script is not loaded: not a publisher id');
        return;
      }
      requested = true;
      var script = document.createElement('script');
      script.async = true;
      script.crossOrigin = 'anonymous';
      if (test) script.setAttribute('data-adbreak-test', 'on');
      script.src = SCRIPT + '?client=' + encodeURIComponent(client);
      script.onerror = function () { tell(0, SCRIPT_FAILED); };
      document.head.appendChild(script);
    },
    // adConfig: sound and preload are 1, 0, or -1 for "not given"; id 0 asks for no onReady.
    config: function (id, sound, preload) {
      var o = {};
      if (sound >= 0) o.sound = sound ? 'on' : 'off';
      if (preload >= 0) o.preloadAdBreaks = preload ? 'on' : 'auto';
      if (id) o.onReady = function () { tell(id, READY); };
      window.adConfig(o);
    },
    place: function (id, type, name) {
      var o = {
        type: type,
        name: name,
        beforeAd: function () { silence(); tell(id, BEFORE_AD); },
        afterAd: function () { unsilence(); tell(id, AFTER_AD); },
        adBreakDone: function (info) {
          delete offers[id];
          tell(id, DONE, info && info.breakStatus);
        },
      };
      if (type === 'reward') {
        o.beforeReward = function (showAdFn) {
          offers[id] = showAdFn;
          tell(id, BEFORE_REWARD);
        };
        o.adDismissed = function () { tell(id, DISMISSED); };
        o.adViewed = function () { tell(id, VIEWED); };
      }
      window.adBreak(o);
    },
    // The player took the offer of placement id: the API shows its ad.
    show: function (id) {
      var showAdFn = offers[id];
      delete offers[id];
      if (typeof showAdFn === 'function') showAdFn();
    },
  };
})();
