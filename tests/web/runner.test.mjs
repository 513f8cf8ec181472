// One code base: with the same seed and the same taps, the page's window.tileRescue.state() is
// the text the desktop runner's `state` command prints, field for field (but for the clock, the
// log and the ad network's timing, which follow real time in the page).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import {
  DESKTOP, assertNoErrors, locate, newPage, openGame, press, serveAndLaunch, waitForState,
} from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const PROGRAM = process.env.TILE_DESKTOP_PROGRAM || path.resolve(here, '../../build/tile-rescue');
const TIMED = new Set(['time', 'frame', 'log', 'ads', 'music']);

// The members of a JSON object's text, each as its own text (numbers stay as written: 550.0).
function members(text) {
  const out = {};
  let i = text.indexOf('{') + 1;
  while (i < text.length) {
    while (/[\s,]/.test(text[i])) ++i;
    if (text[i] === '}') break;
    const keyEnd = text.indexOf('"', i + 1);
    const key = text.slice(i + 1, keyEnd);
    i = text.indexOf(':', keyEnd) + 1;
    const start = i;
    let depth = 0, inString = false;
    for (; i < text.length; ++i) {
      const c = text[i];
      if (inString) {
        if (c === '\\') ++i;
        else if (c === '"') inString = false;
      } else if (c === '"') inString = true;
      else if (c === '{' || c === '[') ++depth;
      else if (c === '}' || c === ']') {
        if (depth === 0) break;
        --depth;
      } else if (c === ',' && depth === 0) break;
    }
    out[key] = text.slice(start, i).trim();
  }
  return out;
}

function assertSameState(browserText, desktopText, when) {
  const b = members(browserText), d = members(desktopText);
  assert.deepEqual(Object.keys(b).sort(), Object.keys(d).sort(), `the same fields ${when}`);
  for (const key of Object.keys(d)) if (!TIMED.has(key)) assert.equal(b[key], d[key], `"${key}" ${when}`);
}

// The desktop program reading a script from its standard input, answering each `state` at once.
class Runner {
  constructor(seed) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tile-rescue-runner-'));
    this.child = spawn(PROGRAM, ['--headless', '--seed', String(seed), '--save-dir', this.dir, '--script', '-'],
      { stdio: ['pipe', 'pipe', 'ignore'], env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
    this.lines = readline.createInterface({ input: this.child.stdout })[Symbol.asyncIterator]();
  }
  async state(commands = []) {
    this.child.stdin.write([...commands, 'state', ''].join('\n'));
    const { value, done } = await this.lines.next();
    assert.ok(!done, 'the runner answers');
    return value;
  }
  close() {
    this.child.stdin.end();
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

const shared = serveAndLaunch();

test('state() is the desktop runner\'s state line for the same game', { skip: fs.existsSync(PROGRAM) ? false : `no desktop program at ${PROGRAM}` }, async () => {
  const runner = new Runner(3);
  const context = await shared.browser.newContext(DESKTOP);
  try {
    const page = await newPage(context);
    await openGame(page, `${shared.served.url}?seed=3`);
    const text = () => page.evaluate(() => window.tileRescue.state());
    assertSameState(await text(), await runner.state(['frames 5']), 'on the main screen');

    // Play with the mouse in the page, by the script on the desktop: the same deal, the hint.
    await press(page, 'RemoveGameMainPanel/Start_Button');
    const dealt = await waitForState(page, (s) => s.panels.includes('HintPanel') && s.board.some((p) => p.canMove), 'the deal');
    await page.waitForTimeout(1000);
    assertSameState(await text(), await runner.state(['tap RemoveGameMainPanel/Start_Button', 'wait 2']), 'after the deal');

    // The hint closed, a free tile tapped: the same tray, the same board.
    await press(page, 'HintPanel/OK_Button');
    await waitForState(page, (s) => !s.panels.includes('HintPanel'), 'the hint to close');
    const index = dealt.board.findIndex((p) => p.canMove && p.canOnClick);
    await press(page, `piece board ${index}`);
    await waitForState(page, (s) => s.slots.length === 1, 'the tile in the tray');
    await page.waitForTimeout(1000);
    const desktop = await runner.state(['tap HintPanel/OK_Button', 'wait 0.5', `tap-piece board ${index}`, 'wait 2']);
    assertSameState(await text(), desktop, 'after a tap on a tile');
    assertNoErrors(page);
  } finally {
    runner.close();
    await context.close();
  }
});
