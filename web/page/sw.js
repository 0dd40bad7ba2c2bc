// The page's service worker: the game plays without a network.
//
// At install it fetches every file of its build (self.ragfightBuild, written
// above this by the build) into a cache named after the build's id, checking
// each file's content hash, so a cache never holds a file of another build; a
// failed or mismatched fetch fails the install and the browser tries later.
// It then serves every address of the site from that cache alone, the network
// only for what the build does not list.
//
// A new build installs beside the running one and takes over once its cache
// is complete: a page that runs has all its own build's files in memory and
// goes on with them, and a page still loading reloads under the new worker
// (web/page/loader.js), so the next start plays the new build and no page
// mixes two. Once it is active, the caches of other builds are deleted.
'use strict';

var build = self.ragfightBuild;
var cacheName = 'ragfight-' + build.id;
var cachePrefix = 'ragfight-';

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function(b) {
    return ('0' + b.toString(16)).slice(-2);
  }).join('');
}

// Fetches one file of the build past every cache and checks its content.
function fetchChecked(file) {
  return fetch(new Request(file.url, { cache: 'no-store' })).then(function(response) {
    if (!response.ok) throw new Error(file.url + ': HTTP ' + response.status);
    return response.clone().arrayBuffer().then(function(bytes) {
      return crypto.subtle.digest('SHA-256', bytes);
    }).then(function(digest) {
      var hash = hex(digest).slice(0, file.hash.length);
      if (hash !== file.hash) {
        throw new Error(file.url + ' is not the file of build ' + build.id + ' (hash ' + hash + ', not ' + file.hash + ')');
      }
      return response;
    });
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(Promise.all(build.files.map(fetchChecked)).then(function(responses) {
    return caches.open(cacheName).then(function(cache) {
      return Promise.all(responses.map(function(response, i) {
        return cache.put(build.files[i].url, response);
      }));
    }).then(function() { return self.skipWaiting(); });
  }).catch(function(error) {
    // Nothing half-filled stays behind under this build's name.
    return caches.delete(cacheName).then(function() { throw error; });
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf(cachePrefix) === 0 && name !== cacheName;
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // Every address of the page (`?scene=Tes` too) is the build's page.
  var scope = new URL(self.registration.scope).pathname;
  var page = request.mode === 'navigate' && (url.pathname === scope || url.pathname === scope + 'index.html');
  var key = page ? new URL('index.html', self.registration.scope).href : request;
  event.respondWith(caches.open(cacheName).then(function(cache) {
    return cache.match(key, { ignoreVary: true });
  }).then(function(hit) {
    return hit || fetch(request);
  }));
});
