// The page's service worker: it keeps the files of one build in a cache of its own, filled when
// it installs, and answers every request for them from there, so the page starts with the network
// off. The build writes its build id below (web/BuildId.cmake); a new build therefore serves a
// new worker, which the browser finds when it next loads the page: it fetches the new files,
// takes over at once and deletes the caches of older builds. The user's files are in IndexedDB,
// which no build touches.
'use strict';

const BUILD = '@VELORIN_BUILD@';
const CACHE = 'velorin-' + BUILD;
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'velorin.js', 'velorin.wasm',
  'manifest.webmanifest', 'icons/32.png', 'icons/192.png', 'icons/512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache, which may still hold the files of the build before.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('velorin-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's address may carry a query (?clock=): it is still the page.
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
