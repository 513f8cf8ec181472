// Figures of the web build: the site's size as served (its precompressed brotli files), and the time from the start of a
// page load to the game's first frame in headless chromium (fresh profile each time: nothing
// cached, served from 127.0.0.1).
//   node bench/web/site.mjs [LOADS]       (after scripts/web/build.sh; ./test --web runs it)
import fs from 'node:fs';
import path from 'node:path';

import { DESKTOP, PHONE, SITE, launch, newPage, openGame, startServer } from '../../tests/web/harness.mjs';

const loads = Number(process.argv[2] || 5);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

let raw = 0, br = 0;
const rows = [];
const walk = (dir) => {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(file);
    else if (!/\.(br|gz)$/.test(entry.name)) {
      const size = fs.statSync(file).size;
      const packed = Math.min(size, fs.existsSync(`${file}.br`) ? fs.statSync(`${file}.br`).size : size);
      raw += size;
      br += packed;
      rows.push([path.relative(SITE, file), size, packed]);
    }
  }
};
walk(SITE);
rows.sort((a, b) => b[2] - a[2]);
for (const [name, size, packed] of rows.slice(0, 4)) console.log(`web site: ${name} ${kb(size)}, ${kb(packed)} brotli`);
console.log(`web site: ${rows.length} files, ${(raw / 1e6).toFixed(2)} MB, ${(br / 1e6).toFixed(3)} MB brotli`);

const served = await startServer();
const browser = await launch();
for (const [name, options] of [['phone 390x844@3', PHONE], ['desktop 1280x800', DESKTOP]]) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext(options);
    const page = await newPage(context);
    await openGame(page, served.url);
    times.push(await page.evaluate(() => window.tileRescue.firstFrameMs()));
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`web first frame (${name}, ${loads} cold loads): median ${times[times.length >> 1].toFixed(0)} ms, ` +
    `min ${times[0].toFixed(0)} ms, max ${times[times.length - 1].toFixed(0)} ms`);
}
await browser.close();
served.server.close();
