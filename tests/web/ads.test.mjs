// The browser's ad network (the Ad Placement API for HTML5 games) in a real browser. The site
// built with a publisher id in assets/ads.json (TILE_WEB_ADS_SITE, made by scripts/web/test.sh)
// asks for the network's script; the test answers that address with a fake that keeps the API's
// documented contract (fake-adsbygoogle.js), or fails it as an offline page would. The site
// without one (TILE_WEB_SITE) must go on exactly as before: the stand-in, and no ad request.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  DESKTOP, PHONE, SITE, assertNoErrors, freeTile, launch, locate, newPage, press, startGame, state, waitForFirstFrame,
} from './harness.mjs';
import { serve } from '../../scripts/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ADS_SITE = process.env.TILE_WEB_ADS_SITE || path.resolve(here, '../../build-web/site-ads');
const PUBLISHER = 'ca-pub-1234567890123456';  // the id scripts/web/test.sh writes into that site
const SCRIPT = 'https://pagead2.googlesyndication.com/pagead/js/adsbygoogle.js';
const FAKE = fs.readFileSync(path.join(here, 'fake-adsbygoogle.js'), 'utf8');
const FAILURES = ['notReady', 'noAdPreloaded', 'frequencyCapped', 'timeout', 'error'];

let browser, withAds, withoutAds;
before(async () => {
  withAds = await serve(ADS_SITE, 0);
  withoutAds = await serve(SITE, 0);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  withAds?.close();
  withoutAds?.close();
});
const urlOf = (server) => `http://127.0.0.1:${server.address().port}/`;

// A page of a fresh context, no service worker (it would stand between the page and the routes),
// every console line kept in page.lines and every request outside the loopback in page.outside.
// `script`: 'fake' answers the network's address with the fake, 'offline' fails it, as a page
// without a connection (or behind a blocker) sees it. `fake` sets the fake's answers.
async function withPage(body, { site = withAds, script = 'fake', fake = {}, options = DESKTOP, query = '?seed=4&log=info' } = {}) {
  const context = await browser.newContext({ ...options, serviceWorkers: 'block' });
  try {
    const page = await newPage(context);
    page.lines = [];
    page.outside = [];
    page.on('console', (m) => page.lines.push(m.text()));
    await context.route((url) => url.hostname !== '127.0.0.1', async (route) => {
      const url = route.request().url();
      page.outside.push(url);
      if (script === 'fake' && url.startsWith(`${SCRIPT}?`)) {
        await route.fulfill({ status: 200, contentType: 'text/javascript', body: FAKE });
      } else {
        await route.abort('internetdisconnected');
      }
    });
    await page.addInitScript((answers) => {
      window.fakeAds = answers;
      // When the network's script tag goes into the page, against the first frame.
      new MutationObserver(() => {
        if (window.adScriptAt === undefined && document.querySelector('script[src*="adsbygoogle"]'))
          window.adScriptAt = performance.now();
      }).observe(document, { childList: true, subtree: true });
    }, fake);
    await page.goto(urlOf(site) + query);
    await waitForFirstFrame(page);
    await body(page);
    assertNoErrors(page);
  } finally {
    await context.close();
  }
}

// The game's state once `accept` holds (its log lines gathered on page.log by state()).
async function until(page, accept, what, timeoutMs = 15000) {
  page.log = page.log || [];
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (accept(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}; last state: panels ${JSON.stringify(last && last.panels)}, ads ${JSON.stringify(last && last.ads)}`);
}

const fakeAds = (page) => page.evaluate(() => ({ calls: window.fakeAds.calls, up: window.fakeAds.up && window.fakeAds.up.type }));
const finishAd = (page, viewed) => page.evaluate((v) => window.fakeAds.up.finish(v), viewed);
const countLines = (page, text) => page.lines.filter((l) => l.includes(text)).length;

// A game, then the offer of the props (a tap on the shuffle prop) and a tap on "watch".
async function askForTheProps(page) {
  await press(page, 'RemoveGamePanel/ShuffleProp');
  await until(page, (st) => st.panels.includes('GetPropPanel'), 'the offer');
  await press(page, 'GetPropPanel/GetProp_Button');
}

describe('the ad network in the browser', () => {
  test('with a publisher id the documented script is asked for after the first frame, in test mode', () => withPage(async (page) => {
    await until(page, (st) => st.ads.videoLoaded, 'the reward offered');
    const tag = await page.evaluate(() => {
      const s = document.querySelector('script[src*="adsbygoogle"]');
      return { src: s.src, async: s.async, crossOrigin: s.crossOrigin, test: s.getAttribute('data-adbreak-test'), at: window.adScriptAt };
    });
    assert.equal(tag.src, `${SCRIPT}?client=${PUBLISHER}`);
    assert.deepEqual({ async: tag.async, crossOrigin: tag.crossOrigin, test: tag.test }, { async: true, crossOrigin: 'anonymous', test: 'on' });
    assert.ok(tag.at >= await page.evaluate(() => window.tileRescue.firstFrameMs()), 'not before the first frame');
    assert.deepEqual(page.outside, [tag.src], 'nothing else leaves the page');
    const s = await state(page);
    assert.equal(s.ads.network, 'adplacement');
    assert.equal(s.ads.bannerLoaded, false);
    // One configuration with preloading, then the reward placement of the start-up.
    const { calls } = await fakeAds(page);
    assert.deepEqual(calls.slice(0, 2), [{ config: { sound: 'on', preloadAdBreaks: 'on' } }, { type: 'reward', name: 'props' }]);
    assert.equal(countLines(page, 'The Ad Placement API has no banner: the banner stays not loaded'), 1);
    assert.equal(countLines(page, 'No publisher id'), 0);
  }));

  test('a viewed reward holds the game under the ad, unlocks the props, and the game goes on', () => withPage(async (page) => {
    const game = await startGame(page, { touch: true });
    await until(page, (st) => st.ads.videoLoaded, 'the reward offered');
    await askForTheProps(page);
    let s = await until(page, (st) => st.ads.holding, 'the ad');
    assert.equal((await fakeAds(page)).up, 'reward');
    assert.ok(!s.panels.includes('GetPropPanel'), 'the offer closes as the ad starts');
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended', 'silent under the ad');
    // A tap that reaches the game under the ad does nothing.
    const tile = await locate(page, `piece board ${freeTile(game)}`);
    await page.touchscreen.tap(tile.x, tile.y);
    await page.waitForTimeout(300);
    s = await state(page);
    assert.deepEqual(s.slots, []);
    assert.equal(s.props.getProp, false, 'nothing before the ad is seen to the end');

    await finishAd(page, true);
    s = await until(page, (st) => !st.ads.holding && st.props.getProp, 'the props after the ad');
    assert.equal(s.props.panelGetProp, true);
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');
    await page.touchscreen.tap(tile.x, tile.y);
    await until(page, (st) => st.slots.length === 1, 'a tap after the ad');
    // The next reward is asked for at once.
    await until(page, (st) => st.ads.videoLoaded, 'the next reward offered');
    assert.ok(page.log.some((l) => l.includes('adBreakDone : reward props viewed')), page.log.join('\n'));
  }, { options: PHONE }));

  test('a dismissed reward unlocks nothing, and the game goes on', () => withPage(async (page) => {
    await startGame(page);
    await until(page, (st) => st.ads.videoLoaded, 'the reward offered');
    await askForTheProps(page);
    await until(page, (st) => st.ads.holding, 'the ad');
    await finishAd(page, false);
    const s = await until(page, (st) => !st.ads.holding && st.ads.videoLoaded, 'the game back, a new offer');
    assert.equal(s.props.getProp, false);
    assert.equal(s.ads.videoReqFail, 0, 'a dismissed ad is no failure');
    assert.ok(page.log.some((l) => l.includes('adBreakDone : reward props dismissed')));
  }));

  for (const status of FAILURES) {
    test(`a reward placement that ends '${status}' leaves the offer open with its message and backs off`, () => withPage(async (page) => {
      await startGame(page);
      let s = await until(page, (st) => st.ads.videoReqFail === 1, 'the first failure');
      assert.equal(s.ads.videoIntervalRetry, 20, 'the retry waits twice as long');
      assert.equal(s.ads.videoLoaded, false);
      await askForTheProps(page);
      await page.waitForTimeout(300);
      s = await state(page);
      assert.ok(s.panels.includes('GetPropPanel'), 'the offer stays open');
      assert.equal(s.texts['GetPropPanel/Offer_Text'], 'No video ready yet.');
      assert.equal(s.props.getProp, false);
      assert.equal(s.ads.holding, false);
      assert.ok(page.log.some((l) => l.includes(`Video Failed: adplacement msg:${status}`)), page.log.join('\n'));
      assert.equal((await fakeAds(page)).calls.filter((c) => c.type === 'reward').length, 1, 'retried only after the back-off');
    }, { fake: { reward: status } }));
  }

  test('an interstitial is a next placement between games; the game is held under it and goes on', () => withPage(async (page) => {
    await startGame(page);
    await until(page, (st) => st.ads.interstitialLoaded, 'the API ready');
    // No tile taken: the battle has no pet and is lost.
    await page.keyboard.press('k');
    await until(page, (st) => st.panels.includes('RemoveGameOverPanel'), 'the game over', 30000);
    assert.deepEqual((await fakeAds(page)).calls.filter((c) => c.type === 'next'), [], 'none during a game');
    await press(page, 'RemoveGameOverPanel/Restart_Button');
    let s = await until(page, (st) => st.ads.holding, 'the interstitial');
    assert.equal((await fakeAds(page)).up, 'next');
    assert.ok(s.panels.includes('RemoveGamePanel'));
    await finishAd(page, true);
    s = await until(page, (st) => !st.ads.holding && st.board && st.board.some((p) => p.canMove), 'the new game');
    assert.deepEqual((await fakeAds(page)).calls.filter((c) => c.type === 'next'), [{ type: 'next', name: 'between-games' }]);
    const index = freeTile(s);
    await press(page, `piece board ${index}`);
    await until(page, (st) => st.slots.length === 1, 'a tap after the interstitial');
  }));

  test('offline, the game plays on and the offer says no video is ready', () => withPage(async (page) => {
    const game = await startGame(page);
    await until(page, () => countLines(page, 'could not be loaded') === 1, 'the failed script');
    await askForTheProps(page);
    await page.waitForTimeout(300);
    let s = await state(page);
    assert.ok(s.panels.includes('GetPropPanel'));
    assert.equal(s.texts['GetPropPanel/Offer_Text'], 'No video ready yet.');
    assert.equal(s.ads.videoReqFail, 0, 'nothing answered, so nothing failed');
    await press(page, 'GetPropPanel/NO_Button');
    await until(page, (st) => !st.panels.includes('GetPropPanel'), 'the offer closed');
    await press(page, `piece board ${freeTile(game)}`);
    s = await until(page, (st) => st.slots.length === 1, 'a tap');
    assert.equal(s.ads.holding, false);
  }, { script: 'offline' }));

  test('without a publisher id the page asks for no ad script and the stand-in serves, as before', () => withPage(async (page) => {
    await startGame(page);
    const s = await until(page, (st) => st.ads.videoLoaded, 'the stand-in video');
    assert.equal(s.ads.network, 'admob');
    assert.equal(countLines(page, 'No publisher id for the browser\'s ad network'), 1, page.lines.join('\n'));
    await askForTheProps(page);
    await until(page, (st) => st.ads.overlay, 'the stand-in video');
    await until(page, (st) => !st.ads.overlay && st.props.getProp, 'the props', 20000);
    assert.deepEqual(page.outside, []);
    assert.equal(await page.evaluate(() => document.querySelector('script[src*="adsbygoogle"]')), null);
  }, { site: withoutAds, query: '?seed=4&ads=always&log=info' }));
});
