// The libc++ 13 compatibility header: the browser build prints and reads floating-point numbers
// exactly as the desktop build does (the same cases, one program built for each; see
// compat/CharconvCases.cpp, built by scripts/web/test.sh).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

const native = process.env.TILE_WEB_COMPAT_NATIVE;
const web = process.env.TILE_WEB_COMPAT_JS;

test('to_chars and from_chars of floats and doubles give the desktop\'s results', { skip: !native || !web ? 'built by scripts/web/test.sh' : false }, () => {
  const desktop = execFileSync(native, { encoding: 'utf8' });
  const browser = execFileSync(process.execPath, [web], { encoding: 'utf8' });
  assert.ok(desktop.split('\n').length > 100, 'all the cases ran');
  assert.equal(browser, desktop);
});
