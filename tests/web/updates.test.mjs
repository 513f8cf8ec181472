// How the site travels: precompressed files with the right headers, every file downloaded once
// on a first visit, and an update that downloads only what changed, is announced on the main
// screen and is started whole at the player's tap.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { describe, test } from 'node:test';

import {
  PHONE, SITE, assertNoErrors, buildVersion, launch, newPage, openGame, startServer, state, waitForFirstFrame,
} from './harness.mjs';

const siteFiles = (dir) => fs.readdirSync(dir, { recursive: true })
  .filter((f) => fs.statSync(path.join(dir, f)).isFile() && !/\.(br|gz)$/.test(f));
const siteTable = (dir) => JSON.parse(/<script id="tile-site" type="application\/json">(.*?)<\/script>/
  .exec(fs.readFileSync(path.join(dir, 'index.html'), 'utf8'))[1]);

function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// Who asked the server for what during a visit.
function recorder() {
  const log = [];
  return { log, onRequest: (r) => log.push({ ...r, path: new URL(r.url, 'http://x').pathname.replace(/^\//, '') || './' }) };
}

describe('the site', () => {
  test('is served precompressed: brotli, gzip or as it is, as the browser takes it', async () => {
    const served = await startServer();
    try {
      const table = siteTable(SITE);
      const cases = [
        ['br, gzip', 'br', zlib.brotliDecompressSync],
        ['gzip, deflate', 'gzip', zlib.gunzipSync],
        ['gzip;q=0, br;q=0', undefined, (b) => b],
        ['', undefined, (b) => b],
      ];
      for (const file of [table.wasm.url, table.data.url, 'index.html', 'sw.js']) {
        const raw = fs.readFileSync(path.join(SITE, file));
        assert.ok(fs.existsSync(path.join(SITE, `${file}.br`)) && fs.existsSync(path.join(SITE, `${file}.gz`)), `${file}: .br and .gz beside it`);
        for (const [accept, encoding, unpack] of cases) {
          const res = await get(`${served.url}${file}`, { 'Accept-Encoding': accept });
          assert.equal(res.status, 200);
          assert.equal(res.headers['content-encoding'], encoding, `${file} for '${accept}'`);
          assert.equal(res.headers.vary, 'Accept-Encoding');
          assert.equal(Number(res.headers['content-length']), res.body.length);
          assert.ok(unpack(res.body).equals(raw), `${file} for '${accept}': the same bytes`);
        }
      }
      // Files named after their content are kept for good; the page and the worker are asked again.
      assert.match((await get(`${served.url}${table.wasm.url}`, {})).headers['cache-control'], /immutable/);
      assert.equal((await get(`${served.url}sw.js`, {})).headers['cache-control'], 'no-cache');
      assert.equal((await get(`${served.url}`, {})).headers['cache-control'], 'no-cache');
    } finally {
      served.server.close();
    }
  });

  test('is downloaded once on a first visit, the offline copy included', async () => {
    const rec = recorder();
    const served = await startServer(0, rec);
    const browser = await launch();
    try {
      const page = await newPage(await browser.newContext(PHONE));
      await openGame(page, served.url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
      const fetched = rec.log.filter((r) => r.status === 200);
      const counts = {};
      for (const r of fetched) counts[r.path] = (counts[r.path] || 0) + 1;
      assert.deepEqual(Object.entries(counts).filter(([, n]) => n > 1), [], 'no file twice');
      const expected = siteFiles(SITE).map((f) => (f === 'index.html' ? './' : f)).sort();
      assert.deepEqual(Object.keys(counts).sort(), expected, 'every file of the site');
      assertNoErrors(page);
    } finally {
      await browser.close();
      served.server.close();
    }
  });

  test('brings an update: only what changed is downloaded, the main screen says so, one tap starts it whole', async () => {
    // A new version where one source file changed.
    const next = buildVersion((web) => fs.appendFileSync(path.join(web, 'page.css'), '\n/* a new version */\n'));
    const rec = recorder();
    const served = await startServer(0, rec);
    const browser = await launch();
    try {
      const context = await browser.newContext(PHONE);
      const page = await newPage(context);
      await openGame(page, served.url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
      const oldVersion = siteTable(SITE).version;
      const newVersion = siteTable(next).version;
      assert.notEqual(oldVersion, newVersion);

      // The site changes on the server; the player comes back.
      rec.log.length = 0;
      served.server.setRoot(next);
      await page.reload();
      await waitForFirstFrame(page);
      // The browser's own look for a new worker at a visit. (Headless Chromium under the test
      // driver holds back the checks a page script asks for, until it is asked like this.)
      await page.evaluate(() => navigator.serviceWorker.register('sw.js').then((r) => r.update()));
      assert.equal(await page.evaluate(() => JSON.parse(document.getElementById('tile-site').textContent).version), oldVersion,
        'this visit plays the version it has');
      const notice = page.locator('#notice');
      await notice.waitFor({ state: 'visible', timeout: 20000 });
      assert.match(await notice.innerText(), /A new version is ready/);
      const downloaded = rec.log.filter((r) => r.status === 200).map((r) => r.path).sort();
      const changed = siteFiles(next).filter((f) => !fs.existsSync(path.join(SITE, f)));
      assert.deepEqual(changed.filter((f) => f !== 'index.html' && f !== 'sw.js').map((f) => f.replace(/\.[0-9a-f]{10}\./, '.')), ['page.css']);
      assert.deepEqual(downloaded, ['./', 'sw.js', ...changed.filter((f) => f !== 'index.html' && f !== 'sw.js')].sort(),
        'the page, the worker and the changed file only');

      await notice.getByRole('button', { name: 'Tap to restart' }).tap();
      await page.waitForEvent('load', { timeout: 20000 });
      await waitForFirstFrame(page);
      assert.equal(await page.evaluate(() => JSON.parse(document.getElementById('tile-site').textContent).version), newVersion);
      // Every file this page runs is of the new version.
      const used = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1)));
      const nextFiles = new Set(siteFiles(next));
      assert.deepEqual(used.filter((f) => /\.[0-9a-f]{10}\./.test(f) && !nextFiles.has(f)), [], 'no file of the old version');
      assert.equal(await notice.isHidden(), true);
      assert.deepEqual((await state(page)).panels, ['RemoveGameMainPanel']);
      assertNoErrors(page);
    } finally {
      await browser.close();
      served.server.close();
      fs.rmSync(path.dirname(next), { recursive: true, force: true });
    }
  });
});
