// The page as a phone player meets it: sound from the first touch, the loading screen and its
// Retry, a phone on its side, the small offers of the main screen. Input is real (the DevTools
// protocol's touches, clicks and keys); where a test says so, no script runs in the page before
// the gesture, since an evaluated script counts as a user gesture itself and would hide the fault.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  DESKTOP, PHONE, openGame, press, rootAttribute, serveAndLaunch, startGame,
  state, waitForFirstFrame, waitForRootAttribute, waitForState,
  withPageIn,
} from './harness.mjs';

const shared = serveAndLaunch();
const SMALL_PHONE = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const withPage = (options, body) => withPageIn(shared, options, body);

describe('sound', () => {
  // A gesture in the middle of the main screen (the castle: nothing happens there).
  const gestures = [
    ['the first touch on a phone', PHONE, (cdp, x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] })
      .then(() => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }))],
    ['the first click on a desktop', DESKTOP, (cdp, x, y) => cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 })
      .then(() => cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 }))],
    ['the first key on a desktop', DESKTOP, (cdp) => cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'a', code: 'KeyA', text: 'a', windowsVirtualKeyCode: 65 })
      .then(() => cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'a', code: 'KeyA', windowsVirtualKeyCode: 65 }))],
  ];
  for (const [name, options, gesture] of gestures) {
    test(`starts with ${name}`, () => withPage(options, async (page) => {
      const cdp = await page.context().newCDPSession(page);
      await page.goto(shared.served.url);
      await waitForRootAttribute(cdp, 'data-game', 'running');
      // Some frames in, the context is made and waits for a gesture.
      await new Promise((r) => setTimeout(r, 500));
      assert.notEqual(await rootAttribute(cdp, 'data-sound'), 'running', 'no sound before any gesture');
      await gesture(cdp, options.viewport.width / 2, options.viewport.height * 0.42);
      await waitForRootAttribute(cdp, 'data-sound', 'running', 5000);
      assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');
    }));
  }

  test('is suspended while the page is hidden, and back when it shows again', () => withPage(PHONE, async (page) => {
    await openGame(page, shared.served.url);
    await page.touchscreen.tap(195, 350);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    const setVisibility = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setVisibility(true);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null, { timeout: 5000 });
    await setVisibility(false);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
  }));
});

describe('the loading screen', () => {
  test('shows the title and a bar that follows the download, then the game', () => withPage(PHONE, async (page) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    // About two seconds for the compressed site.
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 300 * 1024, uploadThroughput: 300 * 1024 });
    await page.goto(shared.served.url);
    const bar = page.locator('#progress');
    assert.equal(await bar.getAttribute('role'), 'progressbar');
    assert.equal(await page.locator('#loading .title').innerText(), 'Tile Rescue');
    const seen = [];
    while (!(await page.evaluate(() => window.tileRescue.firstFrameMs() !== null))) {
      seen.push(Number(await bar.getAttribute('aria-valuenow')));
      await page.waitForTimeout(40);
    }
    assert.ok(seen.every((v, i) => v >= 0 && v <= 100 && (i === 0 || v >= seen[i - 1])), `rising from 0 to 100: ${seen}`);
    assert.ok(seen.some((v) => v > 5 && v < 95), `part way at some point: ${seen}`);
    assert.equal(seen[seen.length - 1], 100);
    assert.equal(await page.locator('#loading').isHidden(), true, 'gone with the first frame');
  }));

  test('says which download failed and tries again on Retry, without a reload', () => withPage(PHONE, async (page) => {
    const asked = [];
    let failures = 1;
    await page.route(/\.data$/, (route) => {
      asked.push(route.request().url());
      if (failures-- > 0) return route.fulfill({ status: 503, body: 'busy' });
      return route.continue();
    });
    await page.route(/\.wasm$/, (route) => {
      asked.push(route.request().url());
      return route.continue();
    });
    await page.goto(shared.served.url);
    const retry = page.getByRole('button', { name: 'Retry' });
    await retry.waitFor({ timeout: 20000 });
    assert.match(await page.locator('#progress-text').innerText(), /Could not download the game's pictures and sounds \(tile-rescue\.[0-9a-f]{10}\.data\): the server answered 503/);
    await page.evaluate(() => { window.sameDocument = true; });
    await retry.tap();
    await waitForFirstFrame(page);
    assert.equal(await page.evaluate(() => window.sameDocument), true, 'no reload');
    assert.equal(asked.filter((u) => u.endsWith('.data')).length, 2, 'the package asked twice');
    assert.equal(asked.filter((u) => u.endsWith('.wasm')).length, 1, 'the program, which came, once');
    assert.deepEqual((await state(page)).panels, ['RemoveGameMainPanel']);
  }));
});

describe('a phone on its side', () => {
  test('is asked to turn upright, and the game holds until it is', () => withPage(SMALL_PHONE, async (page) => {
    await openGame(page, `${shared.served.url}?seed=7`);
    await startGame(page, { touch: true });
    const turn = page.locator('#turn');
    assert.equal(await turn.isHidden(), true);
    await page.setViewportSize({ width: 640, height: 360 });
    await turn.waitFor({ state: 'visible' });
    assert.equal(await turn.innerText(), 'Turn your phone upright to play');
    // Held: a tile tapped through the notice goes nowhere, and time stands (the tray's state
    // stays as it is while the page waits).
    const before = await state(page);
    await page.touchscreen.tap(320, 180);
    await page.waitForTimeout(600);
    const during = await state(page);
    assert.deepEqual([during.slots, during.board.length], [before.slots, before.board.length]);
    assert.equal(await page.evaluate(() => window.tileRescue.held()), true);
    await page.setViewportSize({ width: 360, height: 640 });
    await turn.waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => window.tileRescue.held()), false);
    const index = during.board.findIndex((p) => p.canMove && p.canOnClick);
    await press(page, `piece board ${index}`, { touch: true });
    await waitForState(page, (s) => s.slots.length === before.slots.length + 1, 'the game to go on');
  }));

  test('but a tablet or a desktop plays on in landscape', async () => {
    for (const options of [{ ...DESKTOP }, { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }]) {
      await withPage(options, async (page) => {
        await openGame(page, shared.served.url);
        assert.equal(await page.locator('#turn').isHidden(), true);
        assert.equal(await page.evaluate(() => window.tileRescue.held()), false);
      });
    }
  });
});

describe('the page', () => {
  test('plays on when it merely loses the focus', () => withPage(DESKTOP, async (page) => {
    await openGame(page, `${shared.served.url}?seed=3`);
    const s = await startGame(page);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const index = s.board.findIndex((p) => p.canMove && p.canOnClick);
    await press(page, `piece board ${index}`);
    await waitForState(page, (st) => st.slots.length === 1, 'the tile in the tray without the focus');
  }));

  test('offers the home screen on the main screen after a first win, and asks once for lasting storage', () => withPage(PHONE, async (page) => {
    await page.addInitScript(() => {
      window.persistAsked = 0;
      if (navigator.storage) navigator.storage.persist = () => { window.persistAsked += 1; return Promise.resolve(false); };
    });
    await openGame(page, shared.served.url);
    const offer = () => page.evaluate(() => {
      const e = new Event('beforeinstallprompt', { cancelable: true });
      e.prompt = () => { window.prompted = (window.prompted || 0) + 1; return Promise.resolve(); };
      e.userChoice = Promise.resolve({ outcome: 'accepted' });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    assert.equal(await offer(), true, 'kept for later, not shown by the browser at once');
    await page.waitForTimeout(1000);
    assert.equal(await page.locator('#notice').isHidden(), true, 'no offer before a win');
    assert.equal(await page.evaluate(() => window.persistAsked), 1);

    // A freed princess in the stored progress, as a win leaves it.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/save');
      open.onsuccess = () => {
        const store = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        const get = store.get('/save/LocalData.json');
        get.onsuccess = () => {
          const record = JSON.parse(new TextDecoder().decode(get.result.contents));
          record.PrincessesDic['0'] = true;
          get.result.contents = new TextEncoder().encode(JSON.stringify(record));
          get.result.timestamp = new Date();
          store.put(get.result, '/save/LocalData.json').onsuccess = () => resolve();
        };
        get.onerror = reject;
      };
      open.onerror = reject;
    }));
    await page.reload();
    await waitForFirstFrame(page);
    assert.equal(await page.evaluate(() => window.persistAsked), 0, 'asked once, not at every visit');
    await offer();
    const notice = page.locator('#notice');
    await notice.waitFor({ state: 'visible' });
    assert.match(await notice.innerText(), /Add Tile Rescue to your home screen/);
    await notice.getByRole('button', { name: 'Add' }).tap();
    await notice.waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => window.prompted), 1);
  }));
});
