// What the web build keeps: the progress and the settings in the browser's storage, over a reload
// and over closing the browser, written by one page at a time; and the game itself, which plays
// offline after the first visit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  PHONE, assertNoErrors, launch, launchPersistent, newPage, openGame, press, startGame, startServer, state,
  waitForFirstFrame, waitForState, waitForStored,
} from './harness.mjs';

let profile;
before(() => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-web-'));
});
after(() => fs.rmSync(profile, { recursive: true, force: true }));

describe('the browser keeps', () => {
  test('the progress and the settings over a reload and over closing the browser', async () => {
    const served = await startServer();
    let context = await launchPersistent(profile, PHONE);
    try {
      let page = await newPage(context);
      await openGame(page, served.url);
      const fresh = await state(page);
      assert.equal(fresh.save.ChallengeNum['0'], 0, 'a new player');
      assert.equal(fresh.save.IsOpenMusic, true);

      // An attempt (the first shows the hint), and the music turned off in the settings: each
      // save reaches the browser's storage by itself, while the page stays.
      const game = await startGame(page, { touch: true });
      assert.equal(game.hinted, true, 'a new player sees the hint');
      await waitForStored(page, 'LocalData', (r) => r.ChallengeNum['0'] === 1, 'the attempt');
      await waitForStored(page, 'Settings', (r) => r.hintShown === true, 'the hint seen');
      await press(page, 'RemoveGamePanel/Setting_Button', { touch: true });
      await waitForState(page, (s) => s.panels.includes('RemoveGameSettingPanel'), 'the settings');
      await press(page, 'RemoveGameSettingPanel/Music_Button', { touch: true });
      const saved = (await waitForState(page, (s) => s.save.IsOpenMusic === false, 'the music off')).save;
      await waitForStored(page, 'LocalData', (r) => r.IsOpenMusic === false, 'the music off');

      await page.reload();
      await waitForFirstFrame(page);
      const back = await state(page);
      assert.deepEqual(back.save, saved, 'the progress after a reload');
      // The game in progress goes on (the same attempt), and without the hint: the settings kept.
      assert.deepEqual(back.panels, ['RemoveGamePanel'], 'the game goes on, without the hint');
      // A second attempt: the restart in the settings.
      await press(page, 'RemoveGamePanel/Setting_Button', { touch: true });
      await waitForState(page, (s) => s.panels.includes('RemoveGameSettingPanel'), 'the settings');
      await press(page, 'RemoveGameSettingPanel/ReStart_Button', { touch: true });
      await waitForStored(page, 'LocalData', (r) => r.ChallengeNum['0'] === 2, 'the second attempt');
      assertNoErrors(page);

      // Closed and opened again.
      await context.close();
      context = await launchPersistent(profile, PHONE);
      page = await newPage(context);
      await openGame(page, served.url);
      const reopened = (await state(page)).save;
      assert.equal(reopened.IsOpenMusic, false);
      assert.equal(reopened.ChallengeNum['0'], 2, 'both attempts');
      assertNoErrors(page);
    } finally {
      await context.close();
      served.server.close();
    }
  });

  test('the stored progress when it cannot be read once: that visit saves nothing over it', async () => {
    const served = await startServer();
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-web-'));
    const context = await launchPersistent(home, PHONE);
    try {
      const first = await newPage(context);
      await openGame(first, served.url);
      await startGame(first, { touch: true });
      await press(first, 'RemoveGamePanel/Setting_Button', { touch: true });
      await waitForState(first, (s) => s.panels.includes('RemoveGameSettingPanel'), 'the settings');
      await press(first, 'RemoveGameSettingPanel/Music_Button', { touch: true });
      await waitForStored(first, 'LocalData', (r) => r.IsOpenMusic === false && r.ChallengeNum['0'] === 1, 'the progress');
      await first.close({ runBeforeUnload: true });

      // The storage fails the page's first read (then works again): the game starts afresh...
      const unlucky = await newPage(context);
      await unlucky.addInitScript(() => {
        const open = IDBFactory.prototype.open;
        let failed = false;
        IDBFactory.prototype.open = function (...args) {
          if (!failed) {
            failed = true;
            throw new DOMException('made to fail by the test', 'UnknownError');
          }
          return open.apply(this, args);
        };
      });
      await openGame(unlucky, served.url);
      assert.equal((await state(unlucky)).save.IsOpenMusic, true, 'nothing was read');
      assert.match(unlucky.gameWarnings.join('\n'), /cannot read the saved progress/);
      // ...and its play is not written over the stored progress.
      await startGame(unlucky, { touch: true });
      await unlucky.evaluate(() => Module.syncSaves());
      await unlucky.waitForTimeout(1000);
      await unlucky.close({ runBeforeUnload: true });

      const later = await newPage(context);
      await openGame(later, served.url);
      const kept = (await state(later)).save;
      assert.equal(kept.IsOpenMusic, false);
      assert.equal(kept.ChallengeNum['0'], 1);
      assertNoErrors(later);
    } finally {
      await context.close();
      served.server.close();
      fs.rmSync(home, { recursive: true, force: true });
    }
  });

  test('the progress of the one page that plays: a second one says so and does not start', async () => {
    const served = await startServer();
    const browser = await launch();
    try {
      const context = await browser.newContext(PHONE);
      const first = await newPage(context);
      await openGame(first, served.url);
      const second = await newPage(context);
      await second.goto(served.url);
      await second.getByRole('button', { name: 'Try again' }).waitFor({ timeout: 20000 });
      assert.match(await second.locator('#status').innerText(), /already open/);
      assert.equal(await second.evaluate(() => window.tileRescue.state()), null, 'no game in the second page');

      // The first plays on and saves; once it is closed, a new page plays with that progress.
      await startGame(first, { touch: true });
      await waitForStored(first, 'LocalData', (r) => r.ChallengeNum['0'] === 1, 'the attempt');
      await second.close({ runBeforeUnload: true });
      await first.close({ runBeforeUnload: true });
      const third = await newPage(context);
      await openGame(third, served.url);
      assert.equal((await state(third)).save.ChallengeNum['0'], 1);
      assertNoErrors(third);
    } finally {
      await browser.close();
      served.server.close();
    }
  });

  test('a place on the home screen: the page is an installable app, portrait and full screen', async () => {
    const served = await startServer();
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-web-'));
    const context = await launchPersistent(home, PHONE);
    try {
      const page = await newPage(context);
      await openGame(page, served.url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
      const cdp = await context.newCDPSession(page);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      const app = await cdp.send('Page.getAppManifest');
      assert.deepEqual(app.errors, []);
      assert.equal(app.manifest.display, 'kFullscreen');
      assert.equal(app.manifest.orientation, 'PORTRAIT');
      for (const icon of app.manifest.icons) assert.equal((await fetch(icon.url)).status, 200, icon.url);
      assertNoErrors(page);
    } finally {
      await context.close();
      served.server.close();
      fs.rmSync(home, { recursive: true, force: true });
    }
  });

  test('the game, which plays without a connection after the first visit', async () => {
    const served = await startServer();
    const browser = await launch();
    try {
      const context = await browser.newContext(PHONE);
      const page = await newPage(context);
      await openGame(page, served.url);
      // The service worker has kept the files once it controls the page.
      await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null,
        null, { timeout: 20000 });

      served.server.closeAllConnections();
      await new Promise((resolve) => served.server.close(resolve));
      await assert.rejects(fetch(served.url), 'the server is gone');

      await page.reload();
      await waitForFirstFrame(page);
      assert.deepEqual((await state(page)).panels, ['RemoveGameMainPanel']);
      const game = await startGame(page, { touch: true });
      assert.ok(game.board.length > 0, 'a game offline');
      assertNoErrors(page);
    } finally {
      await browser.close();
      served.server.close();
    }
  });
});
