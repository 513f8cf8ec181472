// The phone release's figures, in headless chromium on this machine (fresh profile per load):
//  - the site's compressed size, each file's;
//  - cold first frame on 127.0.0.1 and on a 1.6 Mbps / 150 ms line (medians of LOADS);
//  - the bytes and requests of a first visit, and of an update that changes one source file;
//  - the game's own time per frame (the animation-frame callback) in the level-2 battle at 4x CPU
//    throttling, beside a bare WebGL page of the same size doing one clear and one draw a frame.
//   node bench/web/phone.mjs [LOADS]       (after scripts/web/build.sh; not part of ./test --web)
import fs from 'node:fs';
import path from 'node:path';

import {
  PHONE, SITE, buildVersion, freeTile, launch, locate, newPage, startGame, startServer, waitForFirstFrame, waitForState,
} from '../../tests/web/harness.mjs';

const loads = Number(process.argv[2] || 5);
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// 1. Sizes: what a browser that takes brotli downloads (the smaller of the .br and the file).
const files = fs.readdirSync(SITE, { recursive: true }).filter((f) => fs.statSync(path.join(SITE, f)).isFile() && !/\.(br|gz)$/.test(f));
let rawTotal = 0, brTotal = 0, gzTotal = 0;
const rows = files.map((f) => {
  const raw = fs.statSync(path.join(SITE, f)).size;
  const br = Math.min(raw, fs.statSync(path.join(SITE, `${f}.br`)).size);
  const gz = Math.min(raw, fs.statSync(path.join(SITE, `${f}.gz`)).size);
  rawTotal += raw; brTotal += br; gzTotal += gz;
  return [f, raw, br, gz];
}).sort((a, b) => b[2] - a[2]);
for (const [f, raw, br, gz] of rows) console.log(`size: ${f}: ${kb(raw)}, ${kb(br)} brotli, ${kb(gz)} gzip`);
console.log(`size: ${files.length} files, ${rawTotal} bytes, ${brTotal} bytes brotli (${(brTotal / 1e6).toFixed(3)} MB), ${gzTotal} bytes gzip`);

const log = [];
const served = await startServer(0, { onRequest: (r) => log.push(r) });
const browser = await launch();

// 2. Cold first frames.
for (const [name, line] of [['127.0.0.1', null], ['1.6 Mbps / 150 ms', { latency: 150, downloadThroughput: 200000, uploadThroughput: 100000 }]]) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await newPage(context);
    if (line) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: false, ...line });
    }
    await page.goto(served.url);
    await waitForFirstFrame(page);
    times.push(await page.evaluate(() => window.tileRescue.firstFrameMs()));
    await context.close();
  }
  console.log(`first frame (${name}, phone, ${loads} cold loads): median ${median(times).toFixed(0)} ms, ` +
    `min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}`);
}

// 3. A first visit, then an update of one source file.
const visit = (from) => log.slice(from).filter((r) => r.status !== 304);
const summary = (rs) => `${rs.length} requests, ${rs.reduce((n, r) => n + r.bytes, 0)} bytes (${rs.map((r) => r.url).join(' ')})`;
{
  const next = buildVersion((web) => fs.appendFileSync(path.join(web, 'page.css'), '\n/* a new version */\n'));
  const context = await browser.newContext(PHONE);
  const page = await newPage(context);
  let from = log.length;
  await page.goto(served.url);
  await waitForFirstFrame(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  await page.waitForTimeout(1000);
  console.log(`first visit: ${summary(visit(from))}`);
  served.server.setRoot(next);
  from = log.length;
  await page.reload();
  await waitForFirstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.register('sw.js').then((r) => r.update()));
  await page.locator('#notice').waitFor({ state: 'visible', timeout: 20000 });
  console.log(`update (page.css changed): ${summary(visit(from))}`);
  await context.close();
  served.server.setRoot(SITE);
  fs.rmSync(path.dirname(next), { recursive: true, force: true });
}

// 4. Time per frame: each animation-frame callback's own time, at 4x CPU throttling.
const measureFrames = `
  window.frameTimes = [];
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => raf((t) => { const s = performance.now(); f(t); window.frameTimes.push(performance.now() - s); });`;
async function frameTimes(page, cdp, seconds) {
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.evaluate(() => { window.frameTimes = []; });
  await page.waitForTimeout(seconds * 1000);
  const times = await page.evaluate(() => window.frameTimes);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  return `median ${median(times).toFixed(2)} ms, worst ${Math.max(...times).toFixed(2)} ms over ${times.length} frames`;
}
{
  const context = await browser.newContext(PHONE);
  const page = await newPage(context);
  await page.addInitScript(measureFrames);
  const cdp = await context.newCDPSession(page);
  await page.goto(`${served.url}?seed=7`);
  await waitForFirstFrame(page);
  // Level 1 played through by taps (triples first), its battle won, then level 2's battle at once.
  let s = await startGame(page, { touch: true });
  const pick = (st) => {
    let best = freeTile(st), bestCount = -1;
    st.board.forEach((p, i) => {
      const count = st.slots.filter((image) => image === p.image).length;
      if (p.canMove && p.canOnClick && count > bestCount) [best, bestCount] = [i, count];
    });
    return best;
  };
  while (s.board.length) {
    const at = await locate(page, `piece board ${pick(s)}`);
    await page.touchscreen.tap(at.x, at.y);
    s = await waitForState(page, (n) => n.board.length < s.board.length && (n.board.length === 0 || n.board.some((p) => p.canMove && p.canOnClick)), 'a tile');
    await page.waitForTimeout(300);
  }
  await waitForState(page, (st) => st.gameLevel === 2 && st.phase !== 'Battle' && st.board.length > 0, 'level 2', 90000);
  await page.waitForTimeout(1500);
  await page.keyboard.press('k');
  await waitForState(page, (st) => st.phase === 'Battle' && st.gameLevel === 2, 'the level-2 battle');
  await page.waitForTimeout(3500);  // the attack begins
  console.log(`frame time, level-2 battle, phone 390x844@3, 4x CPU: ${await frameTimes(page, cdp, 5)}`);
  await context.close();
}
{
  const context = await browser.newContext(PHONE);
  const page = await newPage(context);
  await page.addInitScript(measureFrames);
  const cdp = await context.newCDPSession(page);
  await page.route('**/bare.html', (route) => route.fulfill({ contentType: 'text/html', body: `<!doctype html><canvas id="c" style="width:100vw;height:100vh;display:block"></canvas><script>
    const c = document.getElementById('c');
    c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
    const gl = c.getContext('webgl');
    const vs = gl.createShader(gl.VERTEX_SHADER); gl.shaderSource(vs, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0, 1); }'); gl.compileShader(vs);
    const fs = gl.createShader(gl.FRAGMENT_SHADER); gl.shaderSource(fs, 'void main() { gl_FragColor = vec4(1, 0.6, 0.2, 1); }'); gl.compileShader(fs);
    const pr = gl.createProgram(); gl.attachShader(pr, vs); gl.attachShader(pr, fs); gl.linkProgram(pr); gl.useProgram(pr);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    const frame = () => { gl.clearColor(0.15, 0.1, 0.08, 1); gl.clear(gl.COLOR_BUFFER_BIT); gl.drawArrays(gl.TRIANGLES, 0, 3); requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
  </script>` }));
  await page.goto(`${served.url}bare.html`);
  await page.waitForTimeout(1000);
  console.log(`frame time, bare WebGL page, phone 390x844@3, 4x CPU: ${await frameTimes(page, cdp, 5)}`);
  await context.close();
}
await browser.close();
served.server.close();
