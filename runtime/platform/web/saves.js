// Durable saves for the browser build (linked with --pre-js). The game writes
// ordinary files under /save in Emscripten's in-memory file system; this keeps
// a copy of them in IndexedDB. Before main() runs, the stored files are put
// back under /save. A flush writes every file that changed, and removes every
// file that was deleted, in one transaction with strict durability, so a save
// is either fully on disk or not at all. When the browser refuses storage the
// game runs on, in memory only, and `durable` is false.
//
// One page owns the saves: the first to take the Web Lock `lockName`, held
// for its life. Another tab of the game reads the stored progress but writes
// nothing, so its older copy never replaces what the owner saved. What the
// player must know (nothing is kept, another tab owns the saves, writes keep
// failing) goes to the page's notices once.
var ragfightSaves = {
  folder: '/save',
  dbName: 'ragfight',
  storeName: 'files',
  lockName: 'ragfight-saves',
  db: null,
  durable: false,
  // False while another tab of the game owns the saves.
  owner: true,
  // Whether the browser keeps this site's storage under pressure; null until known.
  persistent: null,
  // The notices given, by kind, so each is said once.
  told: {},
  // Flushes that reached the disk (or had nothing to write).
  flushed: 0,
  // Contents of each path as last committed to the database.
  committed: {},
  running: false,
  again: false,
  // Failed flushes in a row, and the time (ms) before which the frame loop
  // tries no other: a full quota is not hammered every frame, and a retry is
  // on a timer, so a page hidden after a failed flush still tries again.
  failures: 0,
  retryAt: 0,
  // Failures in a row after which the player is told that progress is not being saved.
  tellAfter: 2,

  // Shows a message to the player.
  say: function(text) {
    if (typeof window != 'undefined' && window.ragfightPage) window.ragfightPage.notice(text);
    else console.warn(text);
  },
  // Says it once per kind (again only after untell(kind)).
  tell: function(kind, text) {
    if (this.told[kind]) return;
    this.told[kind] = true;
    this.say(text);
  },
  untell: function(kind) { delete this.told[kind]; },

  // Resolves true when this page now owns the saves, false when another page
  // of the game does. Without Web Locks every page owns them, as before.
  claim: function() {
    var self = this;
    var locks = typeof navigator != 'undefined' && navigator.locks;
    if (!locks || !locks.request) return Promise.resolve(true);
    return new Promise(function(resolve) {
      locks.request(self.lockName, { ifAvailable: true }, function(lock) {
        resolve(!!lock);
        // Held until the page goes away.
        if (lock) return new Promise(function() {});
      }).catch(function() { resolve(true); });
    });
  },

  // In a page that does not own the saves: says so when the owner has gone.
  watchOwner: function() {
    var self = this;
    navigator.locks.request(self.lockName, function() {
      self.tell('owner-gone', 'The game was closed in the other tab: reload this page to keep progress made here.');
    }).catch(function() {});
  },

  open: function() {
    var self = this;
    return new Promise(function(resolve, reject) {
      if (typeof indexedDB == 'undefined' || !indexedDB) {
        reject(new Error('IndexedDB is not available'));
        return;
      }
      var request = indexedDB.open(self.dbName, 1);
      request.onupgradeneeded = function() {
        request.result.createObjectStore(self.storeName);
      };
      request.onsuccess = function() {
        var db = request.result;
        // The browser closes the connection when the site's data is cleared or
        // evicted; the next flush opens a new one.
        db.onclose = function() { if (self.db === db) self.db = null; };
        db.onversionchange = function() { db.close(); if (self.db === db) self.db = null; };
        resolve(db);
      };
      request.onerror = function(e) {
        e.preventDefault();
        reject(request.error || new Error('IndexedDB open failed'));
      };
      request.onblocked = function() { reject(new Error('IndexedDB open blocked')); };
    });
  },

  // The open connection, or a new one when the browser closed the last.
  connect: function() {
    var self = this;
    if (self.db) return Promise.resolve(self.db);
    return self.open().then(function(db) {
      self.db = db;
      return db;
    });
  },

  // Runs one read-write transaction; resolves when it has committed.
  write: function(fill) {
    var self = this;
    var storeName = this.storeName;
    return self.connect().then(function(db) { return new Promise(function(resolve, reject) {
      var tx;
      try {
        tx = db.transaction(storeName, 'readwrite', { durability: 'strict' });
      } catch (error) {
        // "The database connection is closing": forget it, so the retry reopens.
        if (self.db === db) self.db = null;
        throw error;
      }
      var done = false;
      function fail(e) {
        if (e && e.preventDefault) e.preventDefault();
        if (done) return;
        done = true;
        reject(tx.error || (e && e.target && e.target.error) || new Error('transaction aborted'));
      }
      tx.oncomplete = function() {
        if (done) return;
        done = true;
        resolve();
      };
      tx.onerror = fail;
      tx.onabort = fail;
      fill(tx.objectStore(storeName));
    }); });
  },

  readAll: function() {
    var db = this.db;
    var storeName = this.storeName;
    return new Promise(function(resolve, reject) {
      var tx = db.transaction(storeName, 'readonly');
      var store = tx.objectStore(storeName);
      var keysRequest = store.getAllKeys();
      var valuesRequest = store.getAll();
      tx.oncomplete = function() { resolve([keysRequest.result, valuesRequest.result]); };
      tx.onerror = function(e) { e.preventDefault(); reject(tx.error); };
      tx.onabort = function() { reject(tx.error || new Error('read aborted')); };
    });
  },

  // The bytes of a stored record: a file as the game writes it (Uint8Array),
  // or text, a buffer, a view or a Blob as another program may have left;
  // null for anything else. May resolve later (a Blob).
  bytesOf: function(value) {
    if (value instanceof Uint8Array) return value;
    if (typeof value == 'string') return new TextEncoder().encode(value);
    if (value instanceof ArrayBuffer) return new Uint8Array(value.slice(0));
    if (ArrayBuffer.isView(value)) {
      return new Uint8Array(value.buffer.slice(value.byteOffset, value.byteOffset + value.byteLength));
    }
    if (typeof Blob != 'undefined' && value instanceof Blob) {
      return value.arrayBuffer().then(function(buffer) { return new Uint8Array(buffer); }, function() { return null; });
    }
    return null;
  },

  // A key for a record set aside, outside the save folder (so it is never
  // read back as a file nor removed by a flush) and not yet in `keys`.
  asideKey: function(path, keys) {
    for (var n = 1;; ++n) {
      var key = 'unreadable:' + path + ':' + n;
      if (keys.indexOf(key) < 0) return key;
    }
  },

  // Fills /save from the database; called before main() runs. The stored
  // progress is read first, so a disk that takes no more writes still shows
  // it; then a test write tells whether saves can be kept.
  load: function() {
    var self = this;
    FS.mkdirTree(self.folder);
    var aside = [];
    return self.claim().then(function(owner) {
      self.owner = owner;
      return self.open();
    }).then(function(db) {
      self.db = db;
      return self.readAll();
    }).then(function(result) {
      var keys = result[0];
      var values = result[1];
      var files = [];
      for (var i = 0; i < keys.length; ++i) {
        var path = keys[i];
        if (typeof path != 'string' || path.indexOf(self.folder + '/') != 0) continue;
        files.push({ path: path, value: values[i], bytes: self.bytesOf(values[i]) });
      }
      return Promise.all(files.map(function(f) { return f.bytes; })).then(function(contents) {
        files.forEach(function(f, i) {
          var data = contents[i];
          if (!data) {
            var key = self.asideKey(f.path, keys);
            keys.push(key);
            aside.push({ path: f.path, key: key, value: f.value });
            var kind = f.value === null ? 'null' : typeof f.value == 'object' && f.value.constructor ?
              f.value.constructor.name : typeof f.value;
            console.warn('saves: ' + f.path + ' holds a record of type ' + kind +
                         ', not a file; set aside as "' + key + '"');
            return;
          }
          FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')));
          FS.writeFile(f.path, data);
          // A record of another type is written back as a file by the next flush.
          if (data === f.value) self.committed[f.path] = data;
        });
      });
    }).then(function() {
      if (!self.owner) {
        self.tell('elsewhere', 'The game is open in another tab: progress made here is not saved.');
        self.watchOwner();
        return;
      }
      // Some private modes and full disks open the database but refuse every
      // write. The records set aside move in the same transaction.
      return self.write(function(store) {
        store.put(1, '.writable');
        aside.forEach(function(a) {
          store.put(a.value, a.key);
          store.delete(a.path);
        });
      }).then(function() { self.durable = true; });
    }).catch(function(error) {
      console.warn('saves are not kept: ' + (error && error.message ? error.message : error));
      self.db = null;
      self.durable = false;
    }).then(function() {
      if (!self.durable && self.owner) {
        self.tell('unavailable', 'This browser is not keeping data for this page: progress will not be kept.');
      }
      if (typeof navigator != 'undefined' && navigator.storage && navigator.storage.persisted) {
        return navigator.storage.persisted().then(function(p) { self.persistent = !!p; }, function() {});
      }
    });
  },

  // Asks the browser to keep this site's storage (called after the player's
  // first tap: browsers grant it only after an interaction).
  askPersistence: function() {
    var self = this;
    var storage = typeof navigator != 'undefined' && navigator.storage;
    if (!storage || !storage.persist || !self.durable) return;
    Promise.resolve(self.persistent || storage.persist()).then(function(granted) {
      self.persistent = !!granted;
    }, function() {});
  },

  // Every file under the save folder, by path.
  collect: function() {
    var files = {};
    var pending = [this.folder];
    while (pending.length) {
      var dir = pending.pop();
      var names = FS.readdir(dir);
      for (var i = 0; i < names.length; ++i) {
        if (names[i] == '.' || names[i] == '..') continue;
        var path = dir + '/' + names[i];
        var mode = FS.stat(path).mode;
        if (FS.isDir(mode)) pending.push(path);
        else if (FS.isFile(mode)) files[path] = FS.readFile(path);
      }
    }
    return files;
  },

  // True when a file under the save folder differs from what was last
  // committed (or is gone). Runs after every frame, so it reads the in-memory
  // file nodes in place instead of copying them.
  dirty: function() {
    if (!this.durable) return false;
    if (this.running) return false;  // the flush that follows it rereads
    var seen = 0;
    var pending = [FS.lookupPath(this.folder).node];
    while (pending.length) {
      var dir = pending.pop();
      for (var name in dir.contents) {
        var node = dir.contents[name];
        if (FS.isDir(node.mode)) {
          pending.push(node);
          continue;
        }
        if (!FS.isFile(node.mode)) continue;
        var path = FS.getPath(node);
        var old = this.committed[path];
        ++seen;
        if (!old) return true;
        var data = node.contents;
        var size = node.usedBytes;
        if (!data || typeof size != 'number') return true;
        if (size != old.length) return true;
        for (var i = 0; i < size; ++i) if (data[i] != old[i]) return true;
      }
    }
    var committedFiles = 0;
    for (var key in this.committed) ++committedFiles;
    return seen != committedFiles;
  },

  // The frame loop's flush: a changed file is written unless a failed flush
  // is still waiting out its back-off.
  flushIfDue: function() {
    if (Date.now() >= this.retryAt && this.dirty()) this.flush();
  },

  same: function(a, b) {
    if (!a || !b || a.length != b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] != b[i]) return false;
    return true;
  },

  flush: function() {
    var self = this;
    if (!self.durable) return;
    if (self.running) {
      // One transaction at a time; the newest state follows when it ends.
      self.again = true;
      return;
    }
    var files = self.collect();
    var puts = [];
    var removals = [];
    for (var path in files) if (!self.same(files[path], self.committed[path])) puts.push(path);
    for (var old in self.committed) if (!(old in files)) removals.push(old);
    if (!puts.length && !removals.length) {
      self.flushed++;
      return;
    }
    self.running = true;
    self.write(function(store) {
      puts.forEach(function(p) { store.put(files[p], p); });
      removals.forEach(function(p) { store.delete(p); });
    }).then(function() {
      puts.forEach(function(p) { self.committed[p] = files[p]; });
      removals.forEach(function(p) { delete self.committed[p]; });
      self.flushed++;
      if (self.told.failing) {
        self.untell('failing');
        self.say('Progress is saved again.');
      }
      self.failures = 0;
      self.retryAt = 0;
    }, function(error) {
      // Nothing is marked as committed, so the next flush tries again: after
      // 0.25 s, then twice as long each time, at most 30 s apart.
      self.failures++;
      var wait = Math.min(30000, 250 * Math.pow(2, self.failures - 1));
      self.retryAt = Date.now() + wait;
      setTimeout(function() { if (self.dirty()) self.flush(); }, wait);
      var reason = error && error.message ? error.message : String(error);
      console.error('save flush failed: ' + reason + '; trying again in ' + wait / 1000 + ' s');
      if (self.failures >= self.tellAfter) {
        self.tell('failing', 'Progress cannot be saved right now (' + reason + '): the game keeps trying.');
      }
    }).then(function() {
      self.running = false;
      if (self.again) {
        self.again = false;
        self.flush();
      }
    });
  }
};

Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function() {
  addRunDependency('ragfight-saves');
  ragfightSaves.load().then(function() { removeRunDependency('ragfight-saves'); });
});
