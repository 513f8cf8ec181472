// The game's own work per main-loop callback in the browser, on a 390 x 844 phone at 3x (headless
// chromium, real touches over the DevTools protocol): the time each requestAnimationFrame callback
// takes, from the tap on Play through picks, triples' bursts, the level-1 battle, the level-2 board
// and its battle, to two seconds of the result screen. The first seconds of the main screen after
// start-up are reported apart (where the game prepares its moments ahead). Beside it, the same for a
// bare WebGL page of the same size (a clear and one textured quad a frame), for scale.
//
//   node bench/web/frames.mjs [--site NAME=DIR]... [--rates 1,4] [--runs N] [--idle S] [--profile FILE] [--long MS]
//
// --site     a built site (scripts/web/build.sh); several are measured in turns in one run, so a
//            before and an after are compared on the same machine at the same moment.
//            Default: now=build-web/site.
// --rates    CPU slow-down factors (Emulation.setCPUThrottlingRate); 4 is a mid-range phone.
// --runs     paths per site and rate, each reported on its own line.
// --idle     seconds on the main screen before the tap on Play (default 5); the start-up row says
//            when the work done ahead was all done, if it was by then.
// --profile  writes the browser's sampling profile of the first site's path at the first rate
//            (a .cpuprofile for the DevTools' Performance panel) and prints where the time went,
//            by function (a site built with TILE_WEB_PROFILE=1 names the game's own functions).
// --long     lists the path's frames over MS (times the rate) with the moment each came at (the
//            latest tap, key or change of screen, phase or level before it), and with --profile
//            what each such frame of the profiled path spent its time in.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/web/serve.mjs';
import { PHONE, launch } from '../../tests/web/harness.mjs';
import { timeAnimationFrames } from './frame-timer.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const o = { sites: [], rates: [1, 4], runs: 1, idle: 5, profile: null, long: null };
  for (let i = 0; i < argv.length; ++i) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--site') {
      const eq = value.indexOf('=');
      o.sites.push(eq > 0 ? { name: value.slice(0, eq), dir: value.slice(eq + 1) } : { name: path.basename(path.dirname(value)), dir: value });
    } else if (flag === '--rates') o.rates = value.split(',').map(Number);
    else if (flag === '--runs') o.runs = Number(value);
    else if (flag === '--idle') o.idle = Number(value);
    else if (flag === '--profile') o.profile = value;
    else if (flag === '--long') o.long = Number(value);
    else {
      console.error(`unknown argument ${flag}\nusage: node bench/web/frames.mjs [--site NAME=DIR]... [--rates 1,4] [--runs N] [--idle S] [--profile FILE] [--long MS]`);
      process.exit(2);
    }
    ++i;
  }
  if (!o.sites.length) o.sites.push({ name: 'now', dir: process.env.TILE_WEB_SITE || path.resolve(here, '../../build-web/site') });
  for (const s of o.sites) {
    s.dir = path.resolve(s.dir);
    if (!fs.existsSync(path.join(s.dir, 'index.html'))) {
      console.error(`no site in ${s.dir} (build one with scripts/web/build.sh)`);
      process.exit(2);
    }
  }
  return o;
}

// A page that does no more than a WebGL game must: clear, and one blended textured quad over the
// whole canvas, at the device pixel ratio.
const BARE_PAGE = `<!doctype html><html><head><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden;background:#261b16}canvas{position:fixed;inset:0;width:100vw;height:100vh}</style>
</head><body><canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
const gl = c.getContext('webgl', { alpha: false, antialias: false });
const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; varying vec2 v; void main(){ v = a * 0.5 + 0.5; gl_Position = vec4(a, 0, 1); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 v; uniform sampler2D t; void main(){ gl_FragColor = texture2D(t, v); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const px = new Uint8Array(256 * 256 * 4).map((_, i) => (i * 7) & 255);
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
gl.enable(gl.BLEND); gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
let n = 0;
(function frame() {
  gl.clearColor((n++ % 60) / 60, 0.2, 0.3, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  requestAnimationFrame(frame);
})();
</script></body></html>`;

function stats(frames, seconds) {
  const s = [...frames].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  return {
    n: s.length, median: at(0.5), p99: at(0.99), worst: s[s.length - 1],
    over: s.filter((v) => v > 16.7).length, fps: seconds > 0 ? s.length / seconds : 0,
  };
}

const ms = (v) => `${v.toFixed(2).padStart(6)} ms`;
function row(label, st) {
  return `${label.padEnd(34)} ${String(st.n).padStart(5)} frames  median ${ms(st.median)}  p99 ${ms(st.p99)}  ` +
    `worst ${ms(st.worst)}  over 16.7 ms: ${String(st.over).padStart(3)}  ${st.fps.toFixed(1)} frames/s`;
}

// --- the player -----------------------------------------------------------------------------------

// The screens, phase and level last seen: a change is marked as a moment (to within a poll).
let seen = '';
async function state(page) {
  const s = JSON.parse(await page.evaluate(() => window.tileRescue.state()));
  const now = `${s.panels.join('+')} ${s.phase} level ${s.gameLevel}`;
  if (now !== seen) {
    seen = now;
    await page.evaluate((w) => window.__markMoment(w), now);
  }
  return s;
}

async function until(page, accept, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (accept(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}: panels ${JSON.stringify(last && last.panels)}, phase ${last && last.phase}`);
}

async function tap(page, target) {
  const at = await page.evaluate((t) => window.tileRescue.locate(t), target);
  if (!at) throw new Error(`nothing at ${target}`);
  await page.evaluate((t) => window.__markMoment(`tap ${t}`), target);
  await page.touchscreen.tap(at.x, at.y);
}

const RESULT = ['RemoveGameOverPanel', 'RemoveGameWinPanel'];
const result = (s) => s.panels.some((p) => RESULT.includes(p));

// The free tile (board or hard stacks) whose picture the tray holds most of: what a careful player
// picks. Null when none is free.
function bestPick(s) {
  let best = null, bestCount = -1;
  for (const [where, list] of [['board', s.board], ['hard', s.hard]])
    list.forEach((p, i) => {
      if (!p.canMove || !p.canOnClick) return;
      const count = s.slots.filter((image) => image === p.image).length;
      if (count > bestCount) [best, bestCount] = [`piece ${where} ${i}`, count];
    });
  return best;
}

// Picks tiles like a player (one every ~0.4 s) until the puzzle ends; at most `limit` picks, then
// the debug key starts the battle.
async function playPuzzle(page, limit) {
  for (let picks = 0; ; ++picks) {
    const s = await state(page);
    if (s.phase !== 'Common' || result(s)) return;
    const target = bestPick(s);
    if (!target || picks >= limit) {
      await page.evaluate(() => window.__markMoment('key k'));
      await page.keyboard.press('k');
      await until(page, (n) => n.phase !== 'Common' || result(n), 'the battle after the debug key');
      return;
    }
    const before = s.board.length + s.hard.length;
    await tap(page, target);
    await until(page, (n) => n.board.length + n.hard.length < before || n.phase !== 'Common' || result(n), 'the pick');
    await page.waitForTimeout(300);
  }
}

async function path_(page) {
  await tap(page, 'RemoveGameMainPanel/Start_Button');
  let s = await until(page, (n) => n.panels.includes('RemoveGamePanel') && n.board.some((p) => p.canMove), 'the game');
  if (s.panels.includes('HintPanel')) {
    await page.waitForTimeout(500);
    await tap(page, 'HintPanel/OK_Button');
    await until(page, (n) => !n.panels.includes('HintPanel'), 'the hint to close');
  }
  // Level 1: any order of picks clears it (three pictures, never three of a kind short).
  await playPuzzle(page, 40);
  s = await until(page, (n) => result(n) || (n.gameLevel === 2 && n.phase === 'Common' && n.board.length > 0), 'level 2 or a result', 90000);
  if (!result(s)) {
    await page.waitForTimeout(800);
    await playPuzzle(page, 24);
    await until(page, result, 'the result screen', 120000);
  }
  await page.waitForTimeout(2000);
}

// --- one measurement ---------------------------------------------------------------------------

// The frames over `limit` ms, each with the moment it came at: the latest mark before it.
function longFrames(rec, limit) {
  const out = [];
  rec.frames.forEach((ms, i) => {
    if (ms <= limit) return;
    const start = rec.starts[i];
    let mark = rec.marks[0];
    for (const m of rec.marks) if (m[0] <= start) mark = m;
    out.push(`${ms.toFixed(1).padStart(7)} ms  frame ${String(i).padStart(5)}  ${((start - mark[0]) / 1000).toFixed(2)} s after ${mark[1]}`);
  });
  return out;
}

async function measureGame(browser, url, rate, profileFile) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(timeAnimationFrames);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.goto(`${url}?seed=7`);
  await page.waitForFunction(() => window.tileRescue && window.tileRescue.firstFrameMs() !== null, null, { timeout: 120000 });
  const take = async (work) => {
    seen = '';
    await page.evaluate(() => {
      Object.assign(window.__frameTimes, { frames: [], starts: [], marks: [], on: true });
      window.__markMoment('start');
    });
    const t0 = Date.now();
    await work();
    const seconds = (Date.now() - t0) / 1000;
    const rec = await page.evaluate(() => { window.__frameTimes.on = false; return window.__frameTimes; });
    return { ...stats(rec.frames, seconds), long: longFrames(rec, longMs * rate) };
  };
  // The log is kept from the first state() on: the line that says the work done ahead is done.
  await page.evaluate(() => window.tileRescue.state());
  const idle = await take(() => page.waitForTimeout(idleSeconds * 1000));
  const idleLog = JSON.parse(await page.evaluate(() => window.tileRescue.state())).log || [];
  idle.warmUp = idleLog.map(String).find((l) => l.includes('work done ahead')) || null;
  if (profileFile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  const played = await take(() => path_(page));
  let profile = null;
  if (profileFile) ({ profile } = await cdp.send('Profiler.stop'));
  await context.close();
  if (errors.length) throw new Error(`the page threw: ${errors.join('; ')}`);
  return { idle, played, profile };
}

async function measureBare(browser, url, rate) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(timeAnimationFrames);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.goto(url);
  await page.waitForTimeout(1000);
  await page.evaluate(() => { window.__frameTimes.on = true; });
  const t0 = Date.now();
  await page.waitForTimeout(8000);
  const frames = await page.evaluate(() => window.__frameTimes.frames);
  const st = stats(frames, (Date.now() - t0) / 1000);
  await context.close();
  return st;
}

// The frames of a profile: runs of samples inside the timed callback (tileTimedFrame). For the
// runs longer than `limit` ms, the time by function including what it called (the game's own
// functions and the browser's, not the wrappers), largest first, for each such frame.
function longProfiledFrames(profile, limit, top = 14) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const stackOf = (id) => {
    const names = [];
    for (let at = id; at !== undefined; at = parent.get(at)) names.push(byId.get(at).callFrame.functionName || '(anonymous)');
    return names;
  };
  const frames = [];
  let cur = null;
  const dt = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; ++i) {
    const stack = stackOf(profile.samples[i]);
    const at = stack.indexOf('tileTimedFrame');
    if (at < 0) {
      if (cur) frames.push(cur);
      cur = null;
      continue;
    }
    if (!cur) cur = { us: 0, incl: new Map() };
    const w = dt[i + 1] || 0;  // a sample stands for the time until the next one
    cur.us += w;
    for (const name of new Set(stack.slice(0, at))) cur.incl.set(name, (cur.incl.get(name) || 0) + w);
  }
  if (cur) frames.push(cur);
  const wrappers = /^(\(anonymous\)|wasm-to-js|js-to-wasm.*|dynCall.*|getWasmTableEntry|callUserCallback|runIter|MainLoop_runner|Browser_mainLoop_runner|tr::\(anonymous namespace\)::Pass\(\))$/;
  const out = [];
  for (const f of frames) {
    if (f.us / 1000 <= limit) continue;
    out.push(`frame of ${(f.us / 1000).toFixed(1)} ms:`);
    for (const [name, us] of [...f.incl.entries()].filter(([n]) => !wrappers.test(n)).sort((a, b) => b[1] - a[1]).slice(0, top))
      out.push(`  ${(us / 1000).toFixed(1).padStart(7)} ms  ${name.length > 150 ? `${name.slice(0, 150)}...` : name}`);
  }
  return out;
}

// Self time by function name (and script), largest first.
function hotFunctions(profile, top = 30) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; ++i) {
    const n = byId.get(profile.samples[i]);
    const f = n.callFrame;
    const key = `${f.functionName || '(anonymous)'}  ${path.basename(f.url || '')}`;
    self.set(key, (self.get(key) || 0) + (dt[i] || 0));
  }
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  return [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, top)
    .map(([k, us]) => `${(us / 1000).toFixed(1).padStart(8)} ms ${((100 * us) / total).toFixed(1).padStart(5)}%  ${k}`);
}

// --- main ---------------------------------------------------------------------------------------

const opts = parseArgs(process.argv.slice(2));
const longMs = opts.long ?? 8;
const idleSeconds = opts.idle;
const bareDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-bare-'));
fs.writeFileSync(path.join(bareDir, 'index.html'), BARE_PAGE);
const servers = await Promise.all([...opts.sites.map((s) => serve(s.dir, 0)), serve(bareDir, 0)]);
const urls = servers.map((s) => `http://127.0.0.1:${s.address().port}/`);
const browser = await launch();
try {
  console.log(`web frames: ${os.cpus()[0].model}, ${os.cpus().length} cores; chromium ${browser.version()}; phone 390x844@3`);
  for (let run = 0; run < opts.runs; ++run)
    for (const rate of opts.rates) {
      for (let i = 0; i < opts.sites.length; ++i) {
        const profileFile = opts.profile && run === 0 && rate === opts.rates[0] && i === 0 ? opts.profile : null;
        const r = await measureGame(browser, urls[i], rate, profileFile);
        const name = opts.sites[i].name;
        console.log(row(`${name} ${rate}x start-up idle (${idleSeconds} s)`, r.idle));
        console.log(`  ${r.idle.warmUp || 'work done ahead: not all done by the tap on Play'}`);
        console.log(row(`${name} ${rate}x Play to result`, r.played));
        if (opts.long !== null) {
          console.log(`  frames over ${(longMs * rate).toFixed(1)} ms, at the moment they came at:`);
          for (const line of r.played.long) console.log(`  ${line}`);
        }
        if (r.profile) {
          fs.writeFileSync(profileFile, JSON.stringify(r.profile));
          console.log(`profile of ${name} at ${rate}x in ${profileFile}; self time by function:`);
          for (const line of hotFunctions(r.profile)) console.log(`  ${line}`);
          if (opts.long !== null) {
            console.log(`the profile's frames over ${(longMs * rate).toFixed(1)} ms, time by function with what it called:`);
            for (const line of longProfiledFrames(r.profile, longMs * rate)) console.log(`  ${line}`);
          }
        }
      }
      console.log(row(`bare WebGL page ${rate}x (8 s)`, await measureBare(browser, urls[urls.length - 1], rate)));
    }
} finally {
  await browser.close();
  for (const s of servers) s.close();
  fs.rmSync(bareDir, { recursive: true, force: true });
}
