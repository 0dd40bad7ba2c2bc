// Durable saves for the browser build (linked with --pre-js). The game writes
// ordinary files under /save in Emscripten's in-memory file system; this keeps
// a copy of them in IndexedDB. Before main() runs, the stored files are put
// back under /save. A flush writes every file that changed, and removes every
// file that was deleted, in one transaction with strict durability, so a save
// is either fully on disk or not at all. When the browser refuses storage the
// game runs on, in memory only, and `durable` is false.
var ragfightSaves = {
  folder: '/save',
  dbName: 'ragfight',
  storeName: 'files',
  db: null,
  durable: false,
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
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function(e) {
        e.preventDefault();
        reject(request.error || new Error('IndexedDB open failed'));
      };
      request.onblocked = function() { reject(new Error('IndexedDB open blocked')); };
    });
  },

  // Runs one read-write transaction; resolves when it has committed.
  write: function(fill) {
    var db = this.db;
    var storeName = this.storeName;
    return new Promise(function(resolve, reject) {
      var tx = db.transaction(storeName, 'readwrite', { durability: 'strict' });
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
    });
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

  // Fills /save from the database; called before main() runs.
  load: function() {
    var self = this;
    FS.mkdirTree(self.folder);
    return self.open().then(function(db) {
      self.db = db;
      // Some private modes open the database but refuse every write.
      return self.write(function(store) { store.put(1, '.writable'); });
    }).then(function() {
      return self.readAll();
    }).then(function(result) {
      var keys = result[0];
      var values = result[1];
      for (var i = 0; i < keys.length; ++i) {
        var path = keys[i];
        if (typeof path != 'string' || path.indexOf(self.folder + '/') != 0) continue;
        var data = values[i];
        if (!(data instanceof Uint8Array)) continue;
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, data);
        self.committed[path] = data;
      }
      self.durable = true;
    }).catch(function(error) {
      console.warn('saves are not kept: ' + (error && error.message ? error.message : error));
      self.db = null;
      self.durable = false;
    });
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
    if (!this.db) return false;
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
    if (!self.db) return;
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
      self.failures = 0;
      self.retryAt = 0;
    }, function(error) {
      // Nothing is marked as committed, so the next flush tries again: after
      // 0.25 s, then twice as long each time, at most 30 s apart.
      self.failures++;
      var wait = Math.min(30000, 250 * Math.pow(2, self.failures - 1));
      self.retryAt = Date.now() + wait;
      setTimeout(function() { if (self.dirty()) self.flush(); }, wait);
      console.error('save flush failed: ' + (error && error.message ? error.message : error) +
                    '; trying again in ' + wait / 1000 + ' s');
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
