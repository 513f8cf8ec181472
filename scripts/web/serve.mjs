// A static server for the web site, on the loopback address only (./play --web, the browser tests):
// the precompressed .br or .gz beside a file when the browser takes it, files named after their
// content kept by the browser for good.
//   node scripts/web/serve.mjs DIR [PORT]
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// A file named after its content (name.0123456789.ext, see scripts/web/site.py) never changes:
// the browser may keep it for good. The page, the manifest and the worker are asked again each time.
const NAMED_BY_CONTENT = /\.[0-9a-f]{10}\.[^./]+$/;

// The precompressed file to send for an Accept-Encoding header: brotli, then gzip, when it is
// there beside the file and smaller; null for the file itself.
function encodingFor(file, size, accepted) {
  const takes = (name) => accepted.split(',').some((part) => {
    const [coding, ...params] = part.trim().toLowerCase().split(';').map((x) => x.trim());
    const q = params.find((p) => p.startsWith('q='));
    return coding === name && !(q && Number(q.slice(2)) === 0);
  });
  for (const [name, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!takes(name)) continue;
    try {
      const st = fs.statSync(file + ext);
      if (st.isFile() && st.size < size) return { name, file: file + ext, size: st.size, mtimeMs: st.mtimeMs };
    } catch { /* not there */ }
  }
  return null;
}

// A validator after the file's bytes (a rebuilt but unchanged file is still the same).
const tags = new Map();
function contentTag(file, st) {
  const key = `${file}|${st.size}|${st.mtimeMs}`;
  if (!tags.has(key)) tags.set(key, crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 16));
  return tags.get(key);
}

// Resolves with the listening server; `port` 0 picks a free one (server.address().port).
// `onRequest({url, status, bytes, encoding})`, when given, hears of every answer (for the figures
// of a visit: what was asked, and how many bytes went over the wire).
// `server.setRoot(dir)` serves another folder from then on (a new version of the site).
export function serve(dir, port = 8080, host = '127.0.0.1', { onRequest } = {}) {
  let root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const answer = (status, headers, body) => {
      res.writeHead(status, headers).end(body);
      onRequest?.({ url: req.url, status, bytes: body ? Buffer.byteLength(body) : 0, encoding: null });
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      answer(405, { Allow: 'GET, HEAD' });
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      answer(400, {});
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      answer(403, {});
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        answer(404, { 'Content-Type': 'text/plain' }, 'not found\n');
        return;
      }
      const encoding = encodingFor(file, st.size, String(req.headers['accept-encoding'] || ''));
      const sent = encoding || { file, size: st.size, mtimeMs: st.mtimeMs };
      const etag = `"${contentTag(file, st)}${encoding ? `-${encoding.name}` : ''}"`;
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': NAMED_BY_CONTENT.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        ETag: etag,
        Vary: 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding.name;
      if (req.headers['if-none-match'] === etag) {
        answer(304, headers);
        return;
      }
      headers['Content-Length'] = sent.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(sent.file).pipe(res);
      onRequest?.({ url: req.url, status: 200, bytes: req.method === 'HEAD' ? 0 : sent.size, encoding: encoding?.name || null });
    });
  });
  server.setRoot = (next) => { root = path.resolve(next); };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const [dir, port = '8080'] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port)) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port)).then(
    (server) => console.log(`Tile Rescue is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`),
    (err) => {
      console.error(`cannot serve on port ${port}: ${err.message}`);
      process.exit(1);
    });
}
