// Loads the game (files listed in files.json by the build) with a progress
// bar, starts it, and bridges the page and the game: "Tap to play" (which
// unlocks sound), pause and mute while hidden, notices and the safe area.
// Installs the service worker that keeps the page playable offline.
(function() {
  'use strict';

  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var loadingText = document.getElementById('loading-text');
  var startButton = document.getElementById('start');
  var failed = document.getElementById('failed');
  var noticeBox = document.getElementById('notice');
  var safeAreaProbe = document.getElementById('safe-area');
  var progressPicker = document.getElementById('progress-file');
  var replayControls = document.getElementById('replay-controls');
  var replayPause = document.getElementById('replay-pause');
  var replaySpeed = document.getElementById('replay-speed');

  var ready = false;      // the game's main() has run
  var started = false;    // the player tapped to play
  var hidden = document.visibilityState === 'hidden';
  var sentPaused = false;
  var noticeTimer = 0;

  // Starts the page over with `search` once the saves are on disk (a replay read after the reload).
  function reloadOnceSaved(search) {
    var settle = setInterval(function() {
      if (ragfightSaves.running || ragfightSaves.dirty()) return;
      clearInterval(settle);
      location.search = search;
    }, 100);
  }

  var page = window.ragfightPage = {
    // Milliseconds from navigation start; null until reached.
    runtimeReadyAt: null,
    firstFrameAt: null,
    startedAt: null,
    // Every notice shown, oldest first.
    notices: [],
    // Bytes fetched per file, for the record.
    downloaded: {},
    // The build's version, from files.json; null until read.
    version: null,

    firstFrame: function() {
      if (page.firstFrameAt !== null) return;
      page.firstFrameAt = performance.now();
      loading.hidden = true;
      loading.style.display = 'none';
      if (!started) startButton.hidden = false;
      if (new URLSearchParams(location.search).has('replay')) replayControls.hidden = false;
    },

    notice: function(text) {
      page.notices.push(text);
      noticeBox.textContent = text;
      noticeBox.hidden = false;
      clearTimeout(noticeTimer);
      noticeTimer = setTimeout(function() { noticeBox.hidden = true; }, 6000);
    },

    // Offers the store's text as a file to keep (the settings' "save progress").
    saveProgress: function(text) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
      link.download = 'ragfight-progress.json';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
      page.notice('Progress saved to ragfight-progress.json.');
    },

    // Plays the session again: once its replay is on disk, the page starts over on it.
    watchAgain: function() { reloadOnceSaved('?replay=last'); },
    // The same for a kept fight, by its number.
    watchFight: function(number) { reloadOnceSaved('?replay=fight-' + Math.floor(number)); },
    // After a kept fight's replay: a moment on its last frame, then the game from its start.
    backToMenu: function() { setTimeout(function() { location.search = ''; }, 1500); },

    // Asks for a progress file to load (the settings' "load progress").
    pickProgress: function() {
      progressPicker.value = '';
      progressPicker.click();
    },

    // [left, top, right, bottom] in CSS pixels.
    safeArea: function() {
      var style = getComputedStyle(safeAreaProbe);
      return [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom]
        .map(function(v) { return parseFloat(v) || 0; });
    }
  };

  // A picked progress file goes to the game, which checks it as a store read from disk. Once
  // loaded and on disk, the page starts again on it, so every screen shows the loaded progress.
  var kLargestProgressFile = 1 << 20;
  progressPicker.addEventListener('change', function() {
    var file = progressPicker.files && progressPicker.files[0];
    if (!file) return;
    if (file.size > kLargestProgressFile) {
      page.notice('That file is not a progress file (it is too large): nothing was changed.');
      return;
    }
    file.text().then(function(text) {
      var answer = JSON.parse(Module.ccall('ragfight_load_progress', 'string', ['string'], [text]));
      page.notice(answer.message);
      if (!answer.ok) return;
      var settle = setInterval(function() {
        if (ragfightSaves.running || ragfightSaves.dirty()) return;
        clearInterval(settle);
        sessionStorage.setItem('ragfight-notice', answer.message);
        location.reload();
      }, 100);
    }, function() {
      page.notice('That file could not be read: nothing was changed.');
    });
  });
  try {
    var carried = sessionStorage.getItem('ragfight-notice');
    if (carried) {
      sessionStorage.removeItem('ragfight-notice');
      page.notice(carried);
    }
  } catch (e) {}

  function fail(message) {
    loading.style.display = 'none';
    startButton.hidden = true;
    document.getElementById('failed-text').textContent = 'The game could not start: ' + message;
    failed.hidden = false;
  }

  function progress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) loadingText.textContent = text;
  }

  // Pause is the game's to apply; it also flushes saves and mutes sound.
  function applyPause() {
    var pause = hidden;
    if (!ready || pause === sentPaused) return;
    sentPaused = pause;
    Module._ragfight_set_paused(pause ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function() {
    hidden = document.visibilityState === 'hidden';
    applyPause();
  });
  window.addEventListener('pagehide', function() { hidden = true; applyPause(); });
  window.addEventListener('pageshow', function() {
    hidden = document.visibilityState === 'hidden';
    applyPause();
  });
  document.addEventListener('freeze', function() { hidden = true; applyPause(); });

  function start(event) {
    if (event) event.preventDefault();
    if (started || !ready) return;
    started = true;
    page.startedAt = performance.now();
    startButton.hidden = true;
    // Inside the gesture: the only moment phones let sound start.
    Module._ragfight_start();
    var coarse = window.matchMedia && matchMedia('(pointer: coarse)').matches;
    var root = document.documentElement;
    if (coarse && root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(function() {
        if (screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock('landscape');
        }
      }).catch(function() {});
    }
    document.getElementById('canvas').focus();
  }
  startButton.addEventListener('click', start);

  // A replay's controls: pause and resume, and double speed, each a toggle.
  function gameState() {
    return JSON.parse(Module.ccall('ragfight_query', 'string', ['string'], ['state']));
  }
  function replayControl(pausedWanted, speedWanted) {
    if (!ready) return;
    Module._ragfight_replay_control(pausedWanted, speedWanted);
    var state = gameState();
    replayPause.textContent = state.replayPaused ? '▶' : 'II';
    replayPause.setAttribute('aria-label', state.replayPaused ? 'Play the replay' : 'Pause the replay');
    replayPause.setAttribute('aria-pressed', state.replayPaused ? 'true' : 'false');
    replaySpeed.setAttribute('aria-pressed', state.replaySpeed === 2 ? 'true' : 'false');
  }
  replayPause.addEventListener('click', function(event) {
    event.preventDefault();
    if (ready) replayControl(gameState().replayPaused ? 0 : 1, 0);
  });
  replaySpeed.addEventListener('click', function(event) {
    event.preventDefault();
    if (ready) replayControl(-1, gameState().replaySpeed === 2 ? 1 : 2);
  });
  startButton.addEventListener('touchend', start);

  // Fetches one file, reporting bytes as they arrive.
  function fetchWithProgress(url, onBytes) {
    return fetch(url).then(function(response) {
      if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function(buffer) {
          onBytes(buffer.byteLength);
          return new Uint8Array(buffer);
        });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var received = 0;
      function pump() {
        return reader.read().then(function(step) {
          if (step.done) {
            var bytes = new Uint8Array(received);
            var offset = 0;
            chunks.forEach(function(chunk) { bytes.set(chunk, offset); offset += chunk.length; });
            return bytes;
          }
          chunks.push(step.value);
          received += step.value.length;
          onBytes(step.value.length);
          return pump();
        });
      }
      return pump();
    });
  }

  // The build's version, for bug reports: in the console and under the title.
  function showVersion(version) {
    page.version = version;
    console.log('ragfight ' + version);
    document.querySelectorAll('.version').forEach(function(box) { box.textContent = 'Version ' + version; });
  }

  function load() {
    progress(0, 'Loading…');
    fetch('files.json', { cache: 'no-store' }).then(function(response) {
      if (!response.ok) throw new Error('files.json: HTTP ' + response.status);
      return response.json();
    }).then(function(list) {
      showVersion(list.version || '');
      var total = 0;
      list.files.forEach(function(f) { total += f.size; });
      var received = 0;
      var contents = {};
      return Promise.all(list.files.map(function(f) {
        // The hash changes with the content, so a new build is never mixed
        // with files of an old one from the browser's cache.
        return fetchWithProgress(f.name + '?v=' + f.hash, function(n) {
          received += n;
          progress(0.95 * received / Math.max(1, total), 'Loading… ' + Math.round(100 * received / Math.max(1, total)) + '%');
        }).then(function(bytes) {
          contents[f.name] = bytes;
          page.downloaded[f.name] = bytes.length;
        });
      })).then(function() { return { list: list, contents: contents }; });
    }).then(function(loaded) {
      filesIn = true;
      progress(0.97, 'Starting…');
      boot(loaded.list, loaded.contents);
      keepOffline();
    }).catch(function(error) {
      fail(error && error.message ? error.message : String(error));
    });
  }

  function boot(list, contents) {
    var wasm = contents[list.wasm];
    window.Module = {
      canvas: document.getElementById('canvas'),
      wasmBinary: wasm ? wasm.buffer : undefined,
      locateFile: function(path) { return path; },
      // Data packages were fetched above with the rest.
      getPreloadedPackage: function(name) {
        var base = name.split('/').pop().split('?')[0];
        var bytes = contents[base];
        return bytes ? bytes.buffer : null;
      },
      print: function(text) { console.log(text); },
      printErr: function(text) { console.warn(text); },
      setStatus: function() {},
      onRuntimeInitialized: function() {
        page.runtimeReadyAt = performance.now();
        ready = true;
        applyPause();
      },
      onAbort: function(what) { fail('it stopped (' + what + ')'); }
    };
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([contents[list.js]], { type: 'text/javascript' }));
    script.onerror = function() { fail('its code did not load'); };
    document.body.appendChild(script);
  }

  // The service worker keeps the page playable offline (web/page/sw.js). A new
  // build takes over as soon as the worker has it all; a page that runs has
  // every file of its own build in memory by then and goes on with it. Should
  // the worker serving this page change before the game's files are all in,
  // the page reloads under the new one, so it never runs files of two builds.
  var filesIn = false;
  if (navigator.serviceWorker) {
    navigator.serviceWorker.addEventListener('controllerchange', function() {
      if (!filesIn) location.reload();
    });
  }

  // Installs (or looks for a newer) service worker once the game's files are in,
  // so a first visit does not fetch them twice at once.
  function keepOffline() {
    var workers = navigator.serviceWorker;
    if (!workers) return;
    workers.register('sw.js').then(function(registration) {
      // An open page also learns of a build newer than the one it runs.
      registration.update().catch(function() {});
    }, function(error) {
      console.warn('the game will not play offline: ' + (error && error.message ? error.message : error));
    });
  }

  load();
})();
