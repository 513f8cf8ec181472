// A stand-in for the ad network's script, served by the browser tests in place of the documented
// address (no ad can be fetched here). It keeps the API's documented contract:
//  - it takes over window.adsbygoogle, runs the calls queued before it came, and then every push;
//  - adConfig({ onReady }) runs onReady once it is initialised;
//  - adBreak: when no ad can be shown, only adBreakDone runs, with the status; for a reward that
//    can be shown, beforeReward(showAdFn) runs, and showAdFn() brings beforeAd, the ad, then
//    adViewed or adDismissed, afterAd and adBreakDone; an interstitial that shows brings beforeAd,
//    the ad, afterAd and adBreakDone; a reward prompt not taken before the next placement ends
//    `ignored`;
//  - every callback comes later, never inside the call that caused it.
// The test steers it through window.fakeAds: `reward` is 'offer' or the breakStatus a reward
// placement ends with, `next` is 'show' or the status of an interstitial; `finish(viewed)` ends
// the ad that is up; `calls` lists what the page asked for.
(function () {
  var queued = Array.isArray(window.adsbygoogle) ? window.adsbygoogle.slice() : [];
  var fake = window.fakeAds = window.fakeAds || {};
  fake.reward = fake.reward || 'offer';
  fake.next = fake.next || 'show';
  fake.calls = [];
  fake.up = null;     // the ad on the screen: { type, finish(viewed) }
  var prompt = null;  // the reward offered and not taken: { lapse() }

  function later(f) { setTimeout(f, 0); }
  function done(o, format, status) {
    if (o.adBreakDone) o.adBreakDone({ breakType: o.type, breakName: o.name, breakFormat: format, breakStatus: status });
  }
  // The ad itself, over the page. It lets taps through on purpose: the tests show that the game
  // beneath refuses them itself while the ad is up.
  function cover(type, end) {
    var div = document.createElement('div');
    div.id = 'fake-ad';
    div.textContent = 'Test ad (' + type + ')';
    div.style.cssText = 'position:fixed;inset:0;background:rgba(20,60,160,0.7);color:#fff;font:32px sans-serif;' +
      'display:flex;align-items:center;justify-content:center;pointer-events:none;z-index:9';
    document.body.appendChild(div);
    fake.up = {
      type: type,
      finish: function (viewed) {
        div.remove();
        fake.up = null;
        end(viewed !== false);
      },
    };
  }

  function reward(o) {
    var outcome = fake.reward;
    if (outcome !== 'offer') {
      later(function () { done(o, 'reward', outcome); });
      return;
    }
    later(function () {
      var taken = false;
      var mine = {
        lapse: function () {
          if (taken) return;
          taken = true;
          later(function () { done(o, 'reward', 'ignored'); });
        },
      };
      prompt = mine;
      o.beforeReward(function showAdFn() {
        if (taken) return;
        taken = true;
        if (prompt === mine) prompt = null;
        if (o.beforeAd) o.beforeAd();
        cover('reward', function (viewed) {
          (viewed ? o.adViewed : o.adDismissed)();
          if (o.afterAd) o.afterAd();
          done(o, 'reward', viewed ? 'viewed' : 'dismissed');
        });
      });
    });
  }

  function interstitial(o) {
    if (prompt) {
      prompt.lapse();
      prompt = null;
    }
    var outcome = fake.next;
    if (outcome !== 'show') {
      later(function () { done(o, 'interstitial', outcome); });
      return;
    }
    later(function () {
      if (o.beforeAd) o.beforeAd();
      cover(o.type, function () {
        if (o.afterAd) o.afterAd();
        done(o, 'interstitial', 'viewed');
      });
    });
  }

  function push(o) {
    if (!o || typeof o !== 'object') return;
    if (typeof o.type !== 'string') {  // adConfig
      fake.calls.push({ config: { sound: o.sound, preloadAdBreaks: o.preloadAdBreaks } });
      if (typeof o.onReady === 'function') later(o.onReady);
      return;
    }
    fake.calls.push({ type: o.type, name: o.name });
    if (o.type === 'reward') reward(o);
    else interstitial(o);
  }

  window.adsbygoogle = { push: push, loaded: true };
  queued.forEach(push);
})();
