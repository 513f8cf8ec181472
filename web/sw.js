// Keeps every file of one version of the game, so that it plays without a connection after the
// first visit, and brings a new version whole. The build fills in the version and the list:
// every file but the page and the manifest is named after its content, so a file kept from an
// earlier version is the same file, and only what changed is downloaded. A new worker waits
// until the page asks it to take over (the player's tap on "A new version is ready"), or until
// no page of the old version is open: a page always runs one version's files.
const VERSION = '__TILE_VERSION__';
const CACHE = `tile-rescue-${VERSION}`;
const FILES = __TILE_FILES__;
const NAMED_BY_CONTENT = (f) => f !== './' && f !== 'manifest.webmanifest';

async function keep(cache, file) {
  if (await cache.match(file)) return;  // put there by the page that downloaded it
  let response;
  if (NAMED_BY_CONTENT(file)) {
    // The same name is the same bytes, whichever version kept it or the browser's cache holds.
    response = (await caches.match(file)) || (await fetch(file, { cache: 'force-cache' }));
  } else {
    response = await fetch(file, { cache: 'no-cache' });
  }
  if (!response.ok) throw new Error(`${file}: ${response.status}`);
  if (file === './') {
    // The page names this version's files; a page of another version (the site changed while
    // this one installed) would mix the two: this version is then not kept, and the next visit
    // tries the newest.
    const text = await response.clone().text();
    if (!text.includes(`"version":"${VERSION}"`)) throw new Error('the page is of another version');
  }
  await cache.put(file, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map((f) => keep(cache, f)));
    // The first version of all has no page to wait for.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'activate') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const keys = await caches.keys();
    await Promise.all(keys.filter((k) => k.startsWith('tile-rescue-') && k !== CACHE).map((k) => caches.delete(k)));
    await self.clients.claim();
  })());
});

// The game's files from this version's cache; a page load is this version's page (any query
// string is the page's own options). The rest from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = request.mode === 'navigate' ? await cache.match('./') : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
