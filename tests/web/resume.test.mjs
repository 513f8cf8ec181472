// The game in progress in the browser: a page reloaded, or closed and opened again, in the middle
// of a game goes on with the same board, tray and props, as the same attempt; real touches only.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  PHONE, assertNoErrors, freeTile, launchPersistent, locate, newPage, openGame, startGame, startServer, state,
  waitForFirstFrame, waitForState, waitForStored,
} from './harness.mjs';

let profile;
before(() => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-web-resume-'));
});
after(() => fs.rmSync(profile, { recursive: true, force: true }));

// What must come back: the rules' state, not the clock or the log.
function field(s) {
  const { phase, gameLevel, board, hard, slots, held, props, boss, pets, save } = s;
  return { phase, gameLevel, board, hard, slots, held, props, boss, pets, save };
}

async function tapFreeTile(page) {
  const s = await state(page);
  const at = await locate(page, `piece board ${freeTile(s)}`);
  await page.touchscreen.tap(at.x, at.y);
  return waitForState(page, (st) => st.slots.length === s.slots.length + 1, 'the tile in the tray');
}

describe('the game in progress', () => {
  test('comes back after a reload and after the page was closed, the same board and attempt', async () => {
    const served = await startServer();
    let context = await launchPersistent(profile, PHONE);
    try {
      let page = await newPage(context);
      await openGame(page, `${served.url}?seed=7`);
      await startGame(page, { touch: true });
      await tapFreeTile(page);
      await page.waitForTimeout(300);
      await tapFreeTile(page);
      const before = field(await waitForState(page, (st) => st.slots.length === 2, 'two tiles in the tray'));
      await waitForStored(page, 'GameInProgress', (r) => r.Tray.length === 2, 'the kept game');

      await page.reload();
      await waitForFirstFrame(page);
      const reloaded = await state(page);
      assert.deepEqual(reloaded.panels.filter((p) => p !== 'HintPanel'), ['RemoveGamePanel'], 'straight back into the game');
      assert.deepEqual(field(reloaded), before, 'the same game after the reload');
      assert.equal(reloaded.save.ChallengeNum['0'], 1, 'the same attempt');

      // It plays on: a touch moves a tile, kept at once; then the browser is closed.
      const moved = field(await tapFreeTile(page));
      await waitForStored(page, 'GameInProgress', (r) => r.Tray.length === 3, 'the move kept');
      await page.close({ runBeforeUnload: true });
      await context.close();
      context = await launchPersistent(profile, PHONE);
      page = await newPage(context);
      await openGame(page, served.url);
      assert.deepEqual(field(await state(page)), moved, 'the same game after closing the browser');
      assertNoErrors(page);
    } finally {
      await context.close();
      served.server.close();
    }
  });
});
