// Screenshots of the page on two phones (390 x 844 points at 3x and 360 x 640 at 2x, touch): the
// loading screen part way, the main screen, a game in progress, the battle, the notice of a phone
// on its side and the notice of a new version. Taken by real touches, as a player would.
//   node tests/web/screenshots.mjs [OUT_DIR]     (default docs/screenshots; after scripts/web/build.sh)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  PHONE, SITE, buildVersion, freeTile, launch, locate, newPage, openGame, startGame, startServer, state, waitForFirstFrame,
  waitForState,
} from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '../../docs/screenshots'));
fs.mkdirSync(out, { recursive: true });

const PHONES = [
  ['', PHONE],
  ['-360x640', { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
];

const next = buildVersion((web) => fs.appendFileSync(path.join(web, 'page.css'), '\n/* a new version */\n'));
const served = await startServer();
const browser = await launch();
try {
  for (const [suffix, phone] of PHONES) {
    const shot = (page, name) => page.screenshot({ path: path.join(out, `web-${name}${suffix}.png`) });
    served.server.setRoot(SITE);
    const context = await browser.newContext(phone);
    const page = await newPage(context);

    // The loading screen on a slow line, caught part way.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 100 * 1024, uploadThroughput: 100 * 1024 });
    await page.goto(`${served.url}?seed=7`);
    await page.waitForFunction(() => Number(document.getElementById('progress').getAttribute('aria-valuenow')) >= 40, null, { timeout: 60000 });
    await shot(page, 'loading');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await waitForFirstFrame(page);
    await page.waitForTimeout(1500);
    await shot(page, 'main-screen');

    // A new version on the server; the next visit finds it (the check the browser makes at a
    // visit is asked for here, as in tests/web/updates.test.mjs). Before a game: a visit with a
    // game in progress comes back into it, where the notice waits (it shows on the main screen).
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    served.server.setRoot(next);
    await page.reload();
    await waitForFirstFrame(page);
    await page.evaluate(() => navigator.serviceWorker.register('sw.js').then((r) => r.update()));
    await page.locator('#notice').waitFor({ state: 'visible', timeout: 20000 });
    await page.waitForTimeout(500);
    await shot(page, 'update-ready');

    // Tiles tapped one after the other, those that make a triple first: pets for the battle.
    let s = await startGame(page, { touch: true });
    const pick = (st) => {
      let best = freeTile(st);
      let bestCount = -1;
      st.board.forEach((p, i) => {
        const count = st.slots.filter((image) => image === p.image).length;
        if (p.canMove && p.canOnClick && count > bestCount) [best, bestCount] = [i, count];
      });
      return best;
    };
    // One tap on the best free tile; the state once the tile has left the board.
    const tapBest = async (st) => {
      const at = await locate(page, `piece board ${pick(st)}`);
      await page.touchscreen.tap(at.x, at.y);
      const after = await waitForState(page, (n) => n.board.length < st.board.length &&
        (n.board.length === 0 || n.board.some((p) => p.canMove && p.canOnClick)), 'the next free tile');
      if (after.panels.includes('RemoveGameOverPanel')) throw new Error('the tray filled up: try another seed');
      await page.waitForTimeout(350);
      return after;
    };
    for (let i = 0; i < 8; ++i) s = await tapBest(s);
    await page.waitForTimeout(800);
    await shot(page, 'game-in-progress');

    // On its side.
    await page.setViewportSize({ width: phone.viewport.height, height: phone.viewport.width });
    await page.locator('#turn').waitFor({ state: 'visible' });
    await page.waitForTimeout(300);
    await shot(page, 'landscape');
    await page.setViewportSize(phone.viewport);
    await page.locator('#turn').waitFor({ state: 'hidden' });

    if (!suffix) {
      // The rest of the board: the battle begins by itself.
      while (s.board.length) s = await tapBest(s);
      await waitForState(page, (st) => st.phase === 'Battle', 'the battle');
      await page.waitForTimeout(1500);
      await shot(page, 'battle');
    }

    if (page.errors.length) throw new Error(`the page threw: ${page.errors.join('; ')}`);
    console.log(`screenshots${suffix} in ${out}: ${JSON.stringify((await state(page)).panels)}`);
    await context.close();
  }
} finally {
  await browser.close();
  served.server.close();
  fs.rmSync(path.dirname(next), { recursive: true, force: true });
}
