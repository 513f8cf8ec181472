// Phones of every shape: on a small phone (360 x 640 at 2x) the tiles are big enough for a finger
// and the labels big enough to read; on a tall phone the background fills the space above and
// below the 9:16 playing area (no dark bands), and a phone's notch and home bar are kept clear.
// Taps are plain touches; sizes are read from the page's hook.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  BAR, PHONE, assertNoErrors, canvasArea, freeTile, locate, newPage, openGame, screenshotPixels,
  serveAndLaunch, startGame, state,
} from './harness.mjs';

const shared = serveAndLaunch();
const SMALL_PHONE = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// What a finger needs, and the smallest letters a phone's text should have, in CSS pixels.
const MIN_TILE = 44;
const MIN_LABEL = 12;

async function withPage(options, body) {
  const context = await shared.browser.newContext(options);
  try {
    const page = await newPage(context);
    await body(page);
    assertNoErrors(page);
  } finally {
    await context.close();
  }
}

// Every label of the open screens that the hook can find on its own (a name used once there).
async function labelSizes(page) {
  const s = await state(page);
  const sizes = {};
  for (const path of Object.keys(s.texts)) {
    if (!s.texts[path]) continue;
    const at = await page.evaluate((t) => window.tileRescue.locate(t), path);
    if (at && at.fontSize !== undefined) sizes[path] = at.fontSize;
  }
  return sizes;
}

const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

describe('phones of every shape', () => {
  test('on a 360 px wide phone the tiles are at least 44 px and the labels at least 12 px', () => withPage(SMALL_PHONE, async (page) => {
    await openGame(page, `${shared.served.url}?seed=7`);
    const main = await labelSizes(page);
    assert.ok(Object.keys(main).length >= 8, `the main screen's labels: ${JSON.stringify(main)}`);
    for (const [path, size] of Object.entries(main)) assert.ok(size >= MIN_LABEL, `${path}: ${size.toFixed(1)} px`);

    const s = await startGame(page, { touch: true });
    const tile = await locate(page, `piece board ${freeTile(s)}`);
    assert.ok(tile.width >= MIN_TILE && tile.height >= MIN_TILE, `a board tile: ${tile.width.toFixed(1)} x ${tile.height.toFixed(1)} px`);
    const game = await labelSizes(page);
    for (const caption of ['RemoveProp', 'RevocationProp', 'ShuffleProp']) {
      const at = await locate(page, `RemoveGamePanel/PropArea/${caption}/Caption`);
      assert.ok(at.fontSize >= MIN_LABEL, `${caption}'s caption: ${at.fontSize.toFixed(1)} px`);
    }
    for (const [path, size] of Object.entries(game)) assert.ok(size >= MIN_LABEL, `${path}: ${size.toFixed(1)} px`);

    // The bigger tiles are still tapped where they are drawn.
    const before = s.board.length;
    await page.touchscreen.tap(tile.x, tile.y);
    await page.waitForFunction((n) => JSON.parse(window.tileRescue.state()).board.length === n - 1, before);
  }));

  test('a tall phone shows the background above and below the 9:16 playing area', () => withPage(PHONE, async (page) => {
    await openGame(page, shared.served.url);
    const area = await canvasArea(page);
    assert.ok(Math.abs(area.scaleX - area.scaleY) < 0.01, `undistorted: ${JSON.stringify(area)}`);
    assert.ok(Math.abs(area.width / area.height - 9 / 16) < 0.005 && Math.abs(area.width - 1170) <= 2, JSON.stringify(area));
    assert.ok(area.top > 150, `room above and below on a tall phone: ${JSON.stringify(area)}`);
    for (const screen of ['main', 'game']) {
      if (screen === 'game') await startGame(page, { touch: true });
      await page.waitForTimeout(300);
      const img = await screenshotPixels(page);
      const x = img.width >> 1, top = Math.round(area.top), bottom = Math.round(area.top + area.height);
      // The bars carry on the canvas's own edge: the sky above, the hills below.
      for (const [bar, edge] of [[img.at(x, 10), img.at(x, top + 2)], [img.at(x, img.height - 10), img.at(x, bottom - 3)]]) {
        assert.ok(!near(bar, BAR, 8) && bar.some((v) => v > 60), `${screen}: a bar of ${bar}, not the dark band`);
        assert.ok(near(bar, edge, 10), `${screen}: the bar ${bar} carries on the canvas's edge ${edge}`);
      }
    }
  }));

  test("a phone's notch and home bar are kept clear of the playing area", () => withPage(PHONE, async (page) => {
    const cdp = await page.context().newCDPSession(page);
    // More than a phone has, so that the playing area must shrink to stay clear: 844 - 220 points
    // high at most, 3 pixels a point.
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 120, bottom: 100, left: 0, right: 0 } });
    await openGame(page, shared.served.url);
    await page.waitForTimeout(300);
    const area = await canvasArea(page);
    assert.ok(Math.abs(area.top - 360) <= 3 && Math.abs(area.height - 624 * 3) <= 3, `inside the safe area: ${JSON.stringify(area)}`);
    assert.ok(Math.abs(area.scaleX - area.scaleY) < 0.01 && Math.abs(area.width - 1053) <= 3, `still 9:16: ${JSON.stringify(area)}`);
    // Taps land where the game drew the button.
    await startGame(page, { touch: true });
    assert.ok((await state(page)).panels.includes('RemoveGamePanel'));
  }));
});
