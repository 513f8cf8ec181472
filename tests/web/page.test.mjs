// The web build in a real browser: Debian's chromium, headless, with real mouse and touch input
// through the DevTools protocol.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  DESKTOP, PHONE, assertNoErrors, canvasArea, freeTile, locate, newPage, openGame,
  press, serveAndLaunch, startGame, state, waitForFirstFrame, waitForState,
} from './harness.mjs';

const shared = serveAndLaunch();

async function withPage(contextOptions, body) {
  const context = await shared.browser.newContext(contextOptions);
  try {
    const page = await newPage(context);
    await body(page);
    assertNoErrors(page);
  } finally {
    await context.close();
  }
}

describe('the page', () => {
  test('loads and shows the main screen, letterboxed as on the desktop', () => withPage(DESKTOP, async (page) => {
    await openGame(page, shared.served.url);
    const s = await state(page);
    assert.deepEqual(s.panels, ['RemoveGameMainPanel']);
    assert.equal(s.texts['RemoveGameMainPanel/Title'], 'Tile Rescue');
    assert.equal(s.texts['RemoveGameMainPanel/Label'], 'Play');
    // 1280 x 800: the 720 x 1280 canvas is 450 x 800 in the middle, bars left and right.
    const area = await canvasArea(page);
    assert.ok(Math.abs(area.height - 800) <= 1 && Math.abs(area.width - 450) <= 2, JSON.stringify(area));
    assert.ok(Math.abs(area.left - 415) <= 2, JSON.stringify(area));
  }));

  test('a mouse click on Play opens the game', () => withPage(DESKTOP, async (page) => {
    await openGame(page, `${shared.served.url}?seed=3`);
    const s = await startGame(page);
    assert.ok(s.panels.includes('RemoveGamePanel'));
    assert.equal(s.gameLevel, 1);
    assert.deepEqual(s.slots, []);
    assert.ok(s.board.some((p) => p.canMove && p.canOnClick), 'free tiles to tap');
  }));

  test('a touch on a free tile moves it into the tray, and sound starts with the first touch', () => withPage(PHONE, async (page) => {
    await openGame(page, `${shared.served.url}?seed=5`);
    const s = await startGame(page, { touch: true });
    const index = freeTile(s);
    const tile = s.board[index];
    const at = await locate(page, `piece board ${index}`);
    await page.touchscreen.tap(at.x, at.y);
    await waitForState(page, (st) => st.slots.length === 1, 'the tile in the tray');
    // One touch is one tap: no mouse click made up from it reaches the tile below a while later.
    await page.waitForTimeout(600);
    const after = await state(page);
    assert.deepEqual(after.slots, [tile.image]);
    assert.equal(after.board.length, s.board.length - 1);
    assert.ok(!after.board.some((p) => p.x === tile.x && p.y === tile.y && p.z === tile.z), 'the tile left the board');
    const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    assert.equal(audio, 'running');
  }));

  test('a phone gets a canvas at its pixel ratio, undistorted, following the rotation', () => withPage(PHONE, async (page) => {
    await openGame(page, shared.served.url);
    const size = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight, dpr: devicePixelRatio };
    });
    // One canvas pixel per device pixel: 390 x 844 points at 3x.
    assert.deepEqual(await size(), { width: 1170, height: 2532, cssWidth: 390, cssHeight: 844, dpr: 3 });
    // The 9:16 canvas fills the width, bars above and below, centred.
    let area = await canvasArea(page);
    assert.ok(Math.abs(area.width - 1170) <= 1 && Math.abs(area.height - 2080) <= 3, JSON.stringify(area));
    assert.ok(Math.abs(area.top - 226) <= 3, JSON.stringify(area));
    // Turned to landscape: the canvas follows, now with bars left and right.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => document.getElementById('canvas').width === 2532);
    await page.waitForTimeout(200);
    assert.deepEqual(await size(), { width: 2532, height: 1170, cssWidth: 844, cssHeight: 390, dpr: 3 });
    area = await canvasArea(page);
    assert.ok(Math.abs(area.height - 1170) <= 1 && Math.abs(area.width - 658) <= 3, JSON.stringify(area));
    assert.ok(Math.abs(area.left - 937) <= 3, JSON.stringify(area));
    assert.deepEqual((await state(page)).panels, ['RemoveGameMainPanel'], 'the game goes on');
  }));

  test('touches neither scroll nor zoom the page, and a long press selects nothing', () => withPage(PHONE, async (page) => {
    await openGame(page, shared.served.url);
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    // A pinch outwards, then a swipe up.
    await touch('touchStart', [{ x: 180, y: 400, id: 1 }, { x: 210, y: 420, id: 2 }]);
    for (let i = 1; i <= 10; ++i)
      await touch('touchMove', [{ x: 180 - 12 * i, y: 400 - 20 * i, id: 1 }, { x: 210 + 12 * i, y: 420 + 20 * i, id: 2 }]);
    await touch('touchEnd', []);
    await touch('touchStart', [{ x: 200, y: 700, id: 3 }]);
    for (let i = 1; i <= 10; ++i) await touch('touchMove', [{ x: 200, y: 700 - 50 * i, id: 3 }]);
    await touch('touchEnd', []);
    // A long press on the title.
    await touch('touchStart', [{ x: 195, y: 180, id: 4 }]);
    await page.waitForTimeout(1200);
    await touch('touchEnd', []);
    const view = await page.evaluate(() => ({
      scale: visualViewport.scale, x: scrollX, y: scrollY, selected: String(getSelection()),
    }));
    assert.deepEqual(view, { scale: 1, x: 0, y: 0, selected: '' });
  }));

  test('the offline ad stand-in plays a rewarded video that grants the props', () => withPage(DESKTOP, async (page) => {
    await openGame(page, `${shared.served.url}?seed=4&ads=always`);
    await startGame(page);
    await waitForState(page, (st) => st.ads.videoLoaded, 'a video to load');
    await press(page, 'RemoveGamePanel/ShuffleProp');
    await waitForState(page, (st) => st.panels.includes('GetPropPanel'), 'the offer');
    await press(page, 'GetPropPanel/GetProp_Button');
    await waitForState(page, (st) => st.ads.overlay, 'the video');
    const s = await waitForState(page, (st) => !st.ads.overlay, 'the end of the video', 20000);
    assert.equal(s.props.panelGetProp, true);
    assert.equal(s.props.getProp, true);
  }));

  test('Exit in the settings ends the game: the page says so and offers to play again', () => withPage(DESKTOP, async (page) => {
    await openGame(page, shared.served.url);
    await press(page, 'RemoveGameMainPanel/Setting_Button');
    await waitForState(page, (st) => st.panels.includes('RemoveGameSettingPanel'), 'the settings');
    await press(page, 'RemoveGameSettingPanel/Exit_Button');
    const again = page.getByRole('button', { name: 'Play again' });
    await again.waitFor({ timeout: 10000 });
    assert.match(await page.locator('#status').innerText(), /closed/);
    await Promise.all([page.waitForEvent('load'), again.click()]);
    await waitForFirstFrame(page);
    assert.deepEqual((await state(page)).panels, ['RemoveGameMainPanel']);
  }));
});
