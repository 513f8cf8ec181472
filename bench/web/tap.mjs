// The longest main-loop callback after the tap on Play (the frame that opens the game screen, deals
// the board and opens the first-run hint), on a 390 x 844 phone at 3x in headless chromium, once
// the work done ahead is all done: one figure per page load, many loads per site, the sites in
// turns. One such frame is what frames.mjs gets from a whole path; on a busy machine it moves by
// tens of milliseconds from one load to the next, so a before and an after need many loads.
//
//   node bench/web/tap.mjs [--site NAME=DIR]... [--loads N] [--rate R]
//
// --site   a built site (scripts/web/build.sh); default now=build-web/site
// --loads  page loads per site (default 10), each with fresh storage: a first game, with the hint
// --rate   CPU slow-down factor (Emulation.setCPUThrottlingRate; default 4, a mid-range phone)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/web/serve.mjs';
import { PHONE, launch } from '../../tests/web/harness.mjs';
import { timeAnimationFrames } from './frame-timer.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const o = { sites: [], loads: 10, rate: 4 };
for (let i = 2; i < process.argv.length; i += 2) {
  const [flag, value] = [process.argv[i], process.argv[i + 1]];
  if (flag === '--site') {
    const eq = value.indexOf('=');
    o.sites.push(eq > 0 ? { name: value.slice(0, eq), dir: value.slice(eq + 1) } : { name: value, dir: value });
  } else if (flag === '--loads') o.loads = Number(value);
  else if (flag === '--rate') o.rate = Number(value);
  else {
    console.error(`unknown argument ${flag}\nusage: node bench/web/tap.mjs [--site NAME=DIR]... [--loads N] [--rate R]`);
    process.exit(2);
  }
}
if (!o.sites.length) o.sites.push({ name: 'now', dir: path.resolve(here, '../../build-web/site') });
for (const s of o.sites) {
  s.dir = path.resolve(s.dir);
  if (!fs.existsSync(path.join(s.dir, 'index.html'))) {
    console.error(`no site in ${s.dir} (build one with scripts/web/build.sh)`);
    process.exit(2);
  }
}

async function tapFrame(browser, url) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(timeAnimationFrames);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: o.rate });
  await page.goto(`${url}?seed=7`);
  await page.waitForFunction(() => window.tileRescue && window.tileRescue.firstFrameMs() !== null, null, { timeout: 120000 });
  await page.evaluate(() => window.tileRescue.state());  // the log is kept from here on
  let ready = false;
  for (let tries = 0; tries < 600 && !ready; ++tries) {
    await page.waitForTimeout(100);
    const log = JSON.parse(await page.evaluate(() => window.tileRescue.state())).log || [];
    ready = log.map(String).some((line) => line.includes('work done ahead'));
  }
  await page.waitForTimeout(1000);
  const at = await page.evaluate(() => window.tileRescue.locate('RemoveGameMainPanel/Start_Button'));
  await page.evaluate(() => Object.assign(window.__frameTimes, { frames: [], on: true }));
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForTimeout(1500);
  const frames = await page.evaluate(() => { window.__frameTimes.on = false; return window.__frameTimes.frames; });
  await context.close();
  return { longest: Math.max(...frames), ready };
}

const servers = await Promise.all(o.sites.map((s) => serve(s.dir, 0)));
const browser = await launch();
const got = o.sites.map(() => []);
try {
  for (let load = 0; load < o.loads; ++load)
    for (let i = 0; i < o.sites.length; ++i) {
      const r = await tapFrame(browser, `http://127.0.0.1:${servers[i].address().port}/`);
      if (!r.ready) console.log(`${o.sites[i].name}: the work done ahead was not done within 60 s; tapped anyway`);
      got[i].push(r.longest);
    }
} finally {
  await browser.close();
  for (const s of servers) s.close();
}
for (let i = 0; i < o.sites.length; ++i) {
  const s = [...got[i]].sort((a, b) => a - b);
  const median = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  console.log(`${o.sites[i].name.padEnd(10)} ${o.rate}x tap on Play, longest frame over ${s.length} loads: median ${median.toFixed(1)} ms, ` +
    `min ${s[0].toFixed(1)}, max ${s[s.length - 1].toFixed(1)} (in order: ${got[i].map((v) => v.toFixed(1)).join(' ')})`);
}
