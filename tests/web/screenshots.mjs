// Screenshots of the page on a phone (390 x 844 points at 3x, touch): the main screen, a game in
// progress and the battle. Taken by real touches, as a player would.
//   node tests/web/screenshots.mjs [OUT_DIR]     (default docs/screenshots; after scripts/web/build.sh)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PHONE, freeTile, launch, locate, newPage, openGame, startGame, startServer, state, waitForState } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '../../docs/screenshots'));
fs.mkdirSync(out, { recursive: true });

const served = await startServer();
const browser = await launch();
try {
  const context = await browser.newContext(PHONE);
  const page = await newPage(context);
  await openGame(page, `${served.url}?seed=7`);
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(out, 'web-main-screen.png') });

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
    const next = await waitForState(page, (n) => n.board.length < st.board.length &&
      (n.board.length === 0 || n.board.some((p) => p.canMove && p.canOnClick)), 'the next free tile');
    if (next.panels.includes('RemoveGameOverPanel')) throw new Error('the tray filled up: try another seed');
    await page.waitForTimeout(350);
    return next;
  };
  for (let i = 0; i < 8; ++i) s = await tapBest(s);
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(out, 'web-game-in-progress.png') });

  // The rest of the board: the battle begins by itself.
  while (s.board.length) s = await tapBest(s);
  await waitForState(page, (st) => st.phase === 'Battle', 'the battle');
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(out, 'web-battle.png') });
  if (page.errors.length) throw new Error(`the page threw: ${page.errors.join('; ')}`);
  console.log(`screenshots in ${out}: ${JSON.stringify((await state(page)).panels)}`);
} finally {
  await browser.close();
  served.server.close();
}
