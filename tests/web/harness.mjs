// What the browser tests share: the site served on 127.0.0.1, Debian's chromium (headless, no
// sandbox only when running as root, where it cannot have one), the phone's viewport, and the
// page's hook window.tileRescue.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

import { serve } from '../../scripts/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(here, '../..');
export const SITE = process.env.TILE_WEB_SITE || path.resolve(here, '../../build-web/site');
// The web build's CMake folder (its tile-rescue.js and .wasm), for buildVersion.
const BUILD = process.env.TILE_WEB_CMAKE || path.join(path.dirname(SITE), 'cmake');
export const CHROMIUM = process.env.TILE_CHROMIUM || '/usr/bin/chromium';

// A phone in portrait: 390 x 844 points at 3 pixels a point, touch only.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 };
// The colour of the bars around the letterboxed canvas (the page's background too).
export const BAR = [38, 27, 22];

export function launchOptions() {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  // A small /dev/shm (containers) must not crash the renderer.
  const args = ['--disable-dev-shm-usage'];
  if (root) args.push('--no-sandbox');
  return { executablePath: CHROMIUM, headless: true, args };
}

// `options.dir` another site than the built one; `options.onRequest` hears every answer (serve.mjs).
export async function startServer(port = 0, options = {}) {
  const server = await serve(options.dir || SITE, port, '127.0.0.1', options);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// The site built again into a folder of its own from a copy of web/ that `change(webCopy)` has
// edited: a new version of the game, as an update brings it. Returns the site's folder.
export function buildVersion(change) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-version-'));
  const web = path.join(work, 'web');
  fs.cpSync(path.join(ROOT, 'web'), web, { recursive: true });
  change(web);
  const site = path.join(work, 'site');
  execFileSync('python3', [path.join(ROOT, 'scripts/web/site.py'), '--root', ROOT, '--web', web,
    '--build', BUILD, '--out', site, '--work', path.join(path.dirname(SITE), 'work')], { stdio: ['ignore', 'ignore', 'inherit'] });
  return site;
}

// The page's own marks on its root element (data-game, data-sound), read over the DevTools
// protocol alone: no script runs in the page, which would count as a user gesture.
export async function rootAttribute(cdp, name) {
  const { root } = await cdp.send('DOM.getDocument', { depth: 1 });
  const html = root.children.find((n) => n.nodeName === 'HTML');
  const { attributes } = await cdp.send('DOM.getAttributes', { nodeId: html.nodeId });
  const i = attributes.indexOf(name);
  return i >= 0 ? attributes[i + 1] : null;
}

export async function waitForRootAttribute(cdp, name, value, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await rootAttribute(cdp, name);
    if (last === value) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`${name} stayed '${last}', not '${value}'`);
}

export async function launch() {
  return chromium.launch(launchOptions());
}

// One server and one browser for a whole test file: started before its first test, closed after
// its last. The fields are set once the `before` hook has run.
export function serveAndLaunch() {
  const shared = { served: null, browser: null };
  before(async () => {
    shared.served = await startServer();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    shared.served?.server.close();
  });
  return shared;
}

export async function launchPersistent(userDataDir, contextOptions) {
  return chromium.launchPersistentContext(userDataDir, { ...launchOptions(), ...contextOptions });
}

// A page whose script errors, and the game's own warnings and errors (its log lines on the
// console: a missing picture or font, a save that could not be read or written), fail the test
// that made it.
export async function newPage(context) {
  const page = await context.newPage();
  page.errors = [];
  page.gameWarnings = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => {
    if (/^\[(warning|error|exception)\]/.test(m.text())) page.gameWarnings.push(m.text());
  });
  return page;
}

// Runs `body(page, context)` in a fresh context of `shared`'s browser (serveAndLaunch), then
// checks the page for errors; the context is closed whatever happened.
export async function withPageIn(shared, contextOptions, body) {
  const context = await shared.browser.newContext(contextOptions);
  try {
    const page = await newPage(context);
    await body(page, context);
    assertNoErrors(page);
  } finally {
    await context.close();
  }
}

export function assertNoErrors(page) {
  assert.deepEqual(page.errors, [], 'the page threw');
  assert.deepEqual(page.gameWarnings, [], 'the game warned');
}

// Loads the game and waits until it has drawn its first frame.
export async function openGame(page, url) {
  await page.goto(url);
  await waitForFirstFrame(page);
}

export async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.tileRescue && window.tileRescue.firstFrameMs() !== null, null, { timeout: 30000 });
}

// The game's log lines since the last call come with each state (once a call asked for them):
// they are gathered on page.log whoever polls, so a line is never lost to a poll that did not
// look for it.
export async function state(page) {
  const text = await page.evaluate(() => window.tileRescue.state());
  assert.equal(typeof text, 'string', 'state() gives text once the game runs');
  const s = JSON.parse(text);
  page.log = page.log || [];
  if (Array.isArray(s.log)) page.log.push(...s.log);
  return s;
}

// Polls the game's state until `accept(state)` holds; returns that state.
export async function waitForState(page, accept, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (accept(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}; last state: panels ${JSON.stringify(last && last.panels)}`);
}

// A record of the save folder as the browser's storage holds it (IDBFS: one IndexedDB database
// named after the folder), parsed; null when it is not there.
export async function storedRecord(page, name) {
  const text = await page.evaluate((file) => new Promise((resolve) => {
    const open = indexedDB.open('/save');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(`/save/${file}`);
      get.onerror = () => resolve(null);
      get.onsuccess = () => {
        db.close();
        resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      };
    };
  }), `${name}.json`);
  return text === null ? null : JSON.parse(text);
}

// Waits until the browser's storage holds a record that `accept` takes; returns it.
export async function waitForStored(page, name, accept, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await storedRecord(page, name);
    if (last && accept(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what} in the browser's storage; last ${name}: ${JSON.stringify(last)}`);
}

// Page coordinates of a node or a piece (see web/page.js).
export async function locate(page, target) {
  const at = await page.evaluate((t) => window.tileRescue.locate(t), target);
  assert.ok(at, `nothing at '${target}' on the screen`);
  return at;
}

// A click, or a tap when `touch`, on the centre of a node.
export async function press(page, target, { touch = false } = {}) {
  const at = await locate(page, target);
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
}

// Play, as a player: a click with the mouse or a tap with a finger on the button; the first-run
// hint, when it comes, is closed the same way. Returns the state of the game that has begun, with
// `hinted`: whether the hint came.
export async function startGame(page, { touch = false } = {}) {
  await press(page, 'RemoveGameMainPanel/Start_Button', { touch });
  const s = await waitForState(page, (st) => st.panels.includes('RemoveGamePanel') && st.board && st.board.some((p) => p.canMove), 'the game');
  if (!s.panels.includes('HintPanel')) return { ...s, hinted: false };
  await press(page, 'HintPanel/OK_Button', { touch });
  return { ...(await waitForState(page, (st) => !st.panels.includes('HintPanel'), 'the hint to close')), hinted: true };
}

// A free tile: nothing covers it (canMove) and it is not on its way already (canOnClick).
export function freeTile(s) {
  const index = s.board.findIndex((p) => p.canMove && p.canOnClick);
  assert.ok(index >= 0, 'a board with a free tile');
  return index;
}

// The canvas as the screen shows it, in device pixels.
export async function screenshotPixels(page) {
  const png = await page.screenshot();
  return decodePng(png);
}

// Enough of PNG for a screenshot: 8-bit RGB or RGBA, not interlaced.
export function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'an 8-bit PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels && data[12] === 0, 'an RGB(A), not interlaced PNG');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  const prev = Buffer.alloc(stride);
  const line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    line.copy(prev);
  }
  return { width, height, at: (x, y) => [...out.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

// Where the game's 720 x 1280 canvas lies on the page, in device pixels like a screenshot's,
// found from two nodes of the main screen (the background runs on into the bars, so their colour
// no longer tells).
export async function canvasArea(page) {
  const [a, b] = [await locate(page, 'RemoveGameMainPanel/Setting_Button'), await locate(page, 'RemoveGameMainPanel/Start_Button')];
  const dpr = await page.evaluate(() => devicePixelRatio);
  // Their places on the canvas (units, origin at the centre, y up): (-300, 575) and (0, -516).
  const sx = (b.x - a.x) / 300, sy = (b.y - a.y) / (575 + 516);
  const left = a.x - (360 - 300) * sx, top = a.y - (640 - 575) * sy;
  return { left: left * dpr, top: top * dpr, width: 720 * sx * dpr, height: 1280 * sy * dpr, scaleX: sx, scaleY: sy };
}

// The rectangle that is not bar colour: where the game's canvas is drawn.
export function drawnArea(img) {
  const isBar = (x, y) => img.at(x, y).every((v, i) => Math.abs(v - BAR[i]) <= 2);
  const cx = img.width >> 1, cy = img.height >> 1;
  let top = 0, bottom = img.height - 1, left = 0, right = img.width - 1;
  while (top < cy && isBar(cx, top)) ++top;
  while (bottom > cy && isBar(cx, bottom)) --bottom;
  while (left < cx && isBar(left, cy)) ++left;
  while (right > cx && isBar(right, cy)) --right;
  return { left, top, width: right - left + 1, height: bottom - top + 1 };
}
