// The page's side of the web host, put before emscripten's own code (--pre-js): the saves in
// IndexedDB, a start that fails said so, the sound (silent while the tab is hidden and while the
// video shows), the back gesture, the tab being hidden, the phone's buzz and wake lock, the loading
// screen's progress, the storage asked to be kept, and a small window.quietroom for the page and
// its tests. See web_host.h for the functions of the game it calls.

// When the start-up's steps were done, in ms from navigation: quietroom.startup.
var qrStartup = { script: performance.now() };

// The saves: /save is a folder in memory that the game reads and writes as files, and the page
// keeps its files in IndexedDB, in the database, store and layout emscripten's IDBFS made for
// them (the database '/save' at version 21, its store 'FILE_DATA' with a 'timestamp' index, each
// file under its path as { timestamp, mode, contents }), so every save stored so far still loads.
//
// The folder is read in before main() starts the launch: asked for as soon as this script has run
// (preInit), not once the wasm is compiled, so on a first visit over a slow network the read is
// done long before the wasm has arrived. A read that fails is tried again a few times; if it still
// fails, the game plays on in memory and says so, and NOTHING is written until a read has
// succeeded: a launch on an empty folder would otherwise put a fresh record over the stored one.
// A read that succeeds later and finds a stored save never writes over it either: the player is
// offered a reload, which loads it.
//
// Each save of the game goes to IndexedDB at once, in one transaction started in the task that
// saved (the game tells through qrStoreSaves), on a connection kept open, with strict durability
// where the browser offers it. A write that fails (aborted, refused for space, the connection
// closed) leaves the save unsaved in memory; it is written again at the next save, when the tab
// is hidden or shown, and after a growing wait, and a notice says so until one lands.
var kSaveDb = '/save';
var kSaveDbVersion = 21;
var kSaveStore = 'FILE_DATA';
var kSaveFile = '/save/progress.sav';
var kSavesNotKept = 'Progress cannot be kept in this browser right now.';
var kLaunchReadRetryMs = [150, 400, 1000];
var kOpenWaitMs = 3000;
var kRetryFirstMs = 1000;
var kRetryLongestMs = 30000;
var qrDb = null;
var qrDbWaiting = null;
var qrSaves = {
  // 'reading' (before the launch), 'ready' (read: saves are written), 'held' (not read: nothing is
  // written), 'found' (read late, and a stored save is there: nothing is written in this page).
  state: 'reading',
  wanted: 0,    // saves made by the game
  landed: 0,    // of those, the newest whose write completed
  inFlight: 0,  // writes started and not yet completed or failed
  failing: false,
  reading: false,
  retryMs: 0,
  retryTimer: 0,
  known: {},    // keys of the store this page read or wrote, which it may delete when the game does
  flushes: 0,
};

function qrSavesNotice(text, action) {
  if (window.quietroomSavesNotice) {
    window.quietroomSavesNotice(text, action);
  }
}

// The connection, opened once and kept; opened again once the browser closed it.
function qrOpenDb(done) {
  if (qrDb) {
    done(null, qrDb);
    return;
  }
  if (qrDbWaiting) {
    qrDbWaiting.push(done);
    return;
  }
  qrDbWaiting = [done];
  // An open the browser does not answer (held up behind another connection) is given up after a
  // while, so it holds up no read or write for good; should it still succeed, it is closed.
  var givenUp = false;
  var timer = 0;
  var finish = function (err, db) {
    clearTimeout(timer);
    var waiting = qrDbWaiting;
    qrDbWaiting = null;
    waiting.forEach(function (f) { f(err, db); });
  };
  var req;
  try {
    req = indexedDB.open(kSaveDb, kSaveDbVersion);
  } catch (e) {
    finish(e);
    return;
  }
  timer = setTimeout(function () {
    givenUp = true;
    var e = new Error('the browser storage did not answer');
    e.qrNoAnswer = true;
    finish(e);
  }, kOpenWaitMs);
  // A new database (a first visit, or the site's storage cleared): its store as IDBFS makes it.
  req.onupgradeneeded = function () {
    var db = req.result;
    var store = db.objectStoreNames.contains(kSaveStore) ? req.transaction.objectStore(kSaveStore) : db.createObjectStore(kSaveStore);
    if (!store.indexNames.contains('timestamp')) {
      store.createIndex('timestamp', 'timestamp', { unique: false });
    }
  };
  req.onsuccess = function () {
    var db = req.result;
    if (givenUp) {
      db.close();
      return;
    }
    db.onclose = function () {
      if (qrDb === db) {
        qrDb = null;
        qrSavesLost();
      }
    };
    db.onversionchange = function () {
      db.close();
      if (qrDb === db) {
        qrDb = null;
      }
    };
    qrDb = db;
    finish(null, db);
  };
  req.onerror = function (e) {
    if (e && e.preventDefault) {
      e.preventDefault();
    }
    if (givenUp) {
      return;
    }
    finish(req.error || new Error('the storage did not open'));
  };
}

// Every entry of the store: done(err, [{ key, value }]).
function qrReadStore(done) {
  qrOpenDb(function (err, db) {
    if (err) {
      done(err);
      return;
    }
    var entries = [];
    var tx;
    try {
      tx = db.transaction([kSaveStore], 'readonly');
      var cursor = tx.objectStore(kSaveStore).openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (c) {
          entries.push({ key: c.key, value: c.value });
          c.continue();
        }
      };
    } catch (e) {
      if (qrDb === db) {
        qrDb = null;  // closed under us: opened again next time
      }
      done(e);
      return;
    }
    tx.oncomplete = function () { done(null, entries); };
    tx.onabort = function () { done(tx.error || new Error('the read was cut off')); };
  });
}

function qrBytesOf(value) {
  var c = value && value.contents;
  return c && ArrayBuffer.isView(c) ? new Uint8Array(c.buffer, c.byteOffset, c.byteLength) : null;
}

// The stored files put into the folder, as IDBFS did (folders first, each with its mode and time).
function qrFillFolder(entries) {
  entries.filter(function (e) { return typeof e.key === 'string' && e.key.indexOf('/save/') === 0; })
    .sort(function (a, b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; })
    .forEach(function (e) {
      var v = e.value || {};
      try {
        if (FS.isDir(v.mode)) {
          FS.mkdirTree(e.key, v.mode);
        } else if (FS.isFile(v.mode) && qrBytesOf(v)) {
          FS.writeFile(e.key, qrBytesOf(v));
          FS.chmod(e.key, v.mode);
        } else {
          console.warn('web: a stored entry that is no file was left where it is: ' + e.key);
          return;
        }
        if (v.timestamp instanceof Date) {
          FS.utime(e.key, v.timestamp.getTime(), v.timestamp.getTime());
        }
        qrSaves.known[e.key] = true;
      } catch (err) {
        console.warn('web: a stored file could not be put in the save folder: ' + e.key + ': ' + err);
      }
    });
}

// The files of the save folder as the store keeps them (a save's temporary file is no save).
function qrFolderFiles() {
  var files = [];
  FS.readdir('/save').forEach(function (name) {
    if (name === '.' || name === '..' || name.indexOf('.tmp') >= 0) {
      return;
    }
    var path = '/save/' + name;
    var st = FS.stat(path);
    if (FS.isFile(st.mode)) {
      files.push({ key: path, value: { timestamp: new Date(st.mtime.getTime()), mode: st.mode, contents: FS.readFile(path) } });
    }
  });
  return files;
}

function qrRetryLater(what) {
  clearTimeout(qrSaves.retryTimer);
  qrSaves.retryMs = qrSaves.retryMs ? Math.min(kRetryLongestMs, qrSaves.retryMs * 2) : kRetryFirstMs;
  qrSaves.retryTimer = setTimeout(what, qrSaves.retryMs);
}

function qrUnsaved() {
  return qrSaves.landed < qrSaves.wanted;
}

function qrWriteFailed(gen, err) {
  console.warn('web: the save could not be stored in the browser: ' + err);
  if (qrSaves.landed >= gen || qrSaves.state !== 'ready') {
    return;  // a later write landed it already
  }
  if (!qrSaves.failing) {
    qrSaves.failing = true;
    qrSavesNotice(kSavesNotKept);
  }
  qrRetryLater(qrWrite);
}

// The folder as it is now, in one transaction. Saves made in one task (the first launch's set-up
// saves some twenty times in one frame) go into the transaction the first of them started, which
// is still open to requests until the task ends: one write lands them all.
var qrTaskWrite = null;
function qrWrite() {
  if (qrSaves.state === 'held') {
    qrReadLate();
    return;
  }
  if (qrSaves.state !== 'ready') {
    return;
  }
  clearTimeout(qrSaves.retryTimer);
  var gen = qrSaves.wanted;
  var files;
  try {
    files = qrFolderFiles();
  } catch (e) {
    qrWriteFailed(gen, e);
    return;
  }
  var here = {};
  files.forEach(function (f) { here[f.key] = true; });
  var gone = Object.keys(qrSaves.known).filter(function (k) { return !here[k]; });
  var request = function (store) {
    files.forEach(function (f) { store.put(f.value, f.key); });
    gone.forEach(function (k) { store.delete(k); });
  };
  if (qrTaskWrite) {
    try {
      request(qrTaskWrite.store);
      qrTaskWrite.gen = gen;
      qrTaskWrite.files = files;
      qrTaskWrite.gone = gone;
      return;
    } catch (e) {
      qrTaskWrite = null;  // no longer open: a transaction of its own
    }
  }
  var startedAt = performance.now();
  qrSaves.inFlight++;
  qrOpenDb(function (err, db) {
    if (err) {
      qrSaves.inFlight--;
      qrWriteFailed(gen, err);
      return;
    }
    var tx = null;
    var w = { gen: gen, files: files, gone: gone, store: null };
    try {
      tx = db.transaction([kSaveStore], 'readwrite', { durability: 'strict' });
      w.store = tx.objectStore(kSaveStore);
      request(w.store);
    } catch (e) {
      if (tx) {
        try { tx.abort(); } catch (ignored) { /* already over */ }
      }
      if (qrDb === db) {
        qrDb = null;  // closed under us: opened again at the retry
      }
      qrSaves.inFlight--;
      qrWriteFailed(gen, e);
      return;
    }
    // Once the task's saves are in, the transaction is committed outright: the browser then writes
    // it as soon as the requests are done, without waiting for this page to hear of each of them
    // (in a busy frame that wait was most of a save's time).
    qrTaskWrite = w;
    Promise.resolve().then(function () {
      if (qrTaskWrite === w) {
        qrTaskWrite = null;
      }
      if (tx.commit) {
        try { tx.commit(); } catch (ignored) { /* over already (aborted): onabort says so */ }
      }
    });
    tx.oncomplete = function () {
      qrSaves.inFlight--;
      w.files.forEach(function (f) { qrSaves.known[f.key] = true; });
      w.gone.forEach(function (k) { delete qrSaves.known[k]; });
      qrSaves.landed = Math.max(qrSaves.landed, w.gen);
      qrSaves.flushes++;
      console.log('web: save flushed in ' + (performance.now() - startedAt).toFixed(1) + ' ms');
      if (!qrUnsaved() && qrSaves.failing) {
        qrSaves.failing = false;
        qrSaves.retryMs = 0;
        clearTimeout(qrSaves.retryTimer);
        qrSavesNotice(null);
      }
    };
    // An error of a request aborts the transaction (nothing here stops it): one place hears of both.
    tx.onabort = function () {
      if (qrTaskWrite === w) {
        qrTaskWrite = null;
      }
      qrSaves.inFlight--;
      qrWriteFailed(w.gen, tx.error || new Error('the write was cut off'));
    };
  });
}

// The browser closed the connection (the site's storage cleared, the disk gone): what it held may
// be gone, so the save in memory is written again at once, into a new database if need be.
function qrSavesLost() {
  console.warn('web: the browser closed the save storage');
  if (qrSaves.state === 'ready') {
    qrSaves.known = {};
    qrSaves.wanted++;
    qrWrite();
  }
}

// The saves were not read at the launch: read them now.
function qrReadLate() {
  if (qrSaves.state !== 'held' || qrSaves.reading) {
    return;
  }
  qrSaves.reading = true;
  clearTimeout(qrSaves.retryTimer);
  qrReadStore(function (err, entries) {
    qrSaves.reading = false;
    if (qrSaves.state !== 'held') {
      return;
    }
    if (err) {
      console.warn('web: the saves still cannot be read: ' + err);
      qrRetryLater(qrReadLate);
      return;
    }
    var stored = entries.some(function (e) { var b = e.key === kSaveFile && qrBytesOf(e.value); return b && b.length > 0; });
    qrSaves.retryMs = 0;
    if (stored) {
      qrSaves.state = 'found';
      console.log('web: saves readable again: the stored save is kept as it is');
      qrSavesNotice('Your saved progress can be read again.', 'Reload');
      return;
    }
    qrSaves.state = 'ready';
    console.log('web: saves readable again: none stored, so this one is kept from now on');
    qrSavesNotice(null);
    qrWrite();
  });
}

// The game saved: its folder goes to the browser's storage now.
Module.qrStoreSaves = function () {
  qrSaves.wanted++;
  qrWrite();
};
// Whatever is not stored yet, now (the tab is hidden or closing, or shown again).
Module.qrStoreUnsaved = function () {
  if (qrSaves.state === 'held') {
    qrReadLate();
  } else if (qrSaves.failing || (qrUnsaved() && qrSaves.inFlight === 0)) {
    qrWrite();
  }
};

function qrHasIndexedDb() {
  try {
    return typeof indexedDB !== 'undefined' && indexedDB !== null && typeof indexedDB.open === 'function';
  } catch (e) {
    return false;  // some browsers throw when storage is blocked outright
  }
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  qrStartup.compiled = performance.now();
});
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
  FS.mkdir('/save');
  if (!qrHasIndexedDb()) {
    // Without IndexedDB nothing could ever be kept: the game does not start as if it could.
    addRunDependency('qr-no-storage');
    Module.qrFailed('it keeps no storage for web pages (IndexedDB is missing), so your progress could not be kept');
    return;
  }
  addRunDependency('qr-saves');
  var answer = function (n, err, entries) {
    if (err && err.qrNoAnswer) {
      n = kLaunchReadRetryMs.length;  // asking again would wait as long: the launch goes on
    }
    if (!err) {
      qrFillFolder(entries);
      qrSaves.state = 'ready';
      console.log('web: saves loaded');
    } else if (n < kLaunchReadRetryMs.length) {
      console.warn('web: the saves could not be read from the browser storage (trying again): ' + err);
      setTimeout(function () { attempt(n + 1); }, kLaunchReadRetryMs[n]);
      return;
    } else {
      qrSaves.state = 'held';
      console.warn('web: the saves could not be read from the browser storage; playing on without storing: ' + err);
      qrSavesNotice(kSavesNotKept);
      qrRetryLater(qrReadLate);
    }
    qrStartup.saves = performance.now();
    removeRunDependency('qr-saves');
  };
  var attempt = function (n) {
    qrReadStore(function (err, entries) { answer(n, err, entries); });
  };
  attempt(0);
});

// The browser is asked to keep the site's storage (not to evict it under pressure) once there is
// something worth keeping: after the first purchase, or once the game is installed.
var qrKeepAsked = false;
Module.qrAskToKeepStorage = function () {
  if (qrKeepAsked || !navigator.storage || !navigator.storage.persist) {
    return;
  }
  qrKeepAsked = true;
  navigator.storage.persist().then(function (kept) {
    console.log('web: storage persisted: ' + kept);
  }, function (e) {
    console.log('web: storage persisted: false (' + e + ')');
  });
};
window.addEventListener('appinstalled', function () { Module.qrAskToKeepStorage(); });
if (window.matchMedia && window.matchMedia('(display-mode: standalone)').matches) {
  Module.qrAskToKeepStorage();
}

// Sound: browsers start an AudioContext suspended until the player touches, clicks or types,
// so it is made (and resumed) on those. The game's mixer fills each block at the context's rate.
// While the tab is hidden or the rewarded video shows, the context is suspended (as the window
// holds its device): nothing plays on behind another tab or under the advert.
var qrAudio = null;
var qrReady = false;
var qrVideo = false;
var qrTurned = false;
function qrSilenced() {
  return document.visibilityState === 'hidden' || qrVideo || qrTurned;
}
function qrFollowSilence() {
  if (!qrAudio) {
    return;
  }
  if (qrSilenced()) {
    if (qrAudio.state === 'running') {
      qrAudio.suspend();
    }
  } else if (qrAudio.state === 'suspended') {
    qrAudio.resume();
  }
}
Module.qrVideoShowing = function (showing) {
  qrVideo = showing;
  qrFollowSilence();
};
Module.qrStartAudio = function () {
  if (!qrReady) {
    return;
  }
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) {
    return;
  }
  if (!qrAudio) {
    qrAudio = new AC({ latencyHint: 'interactive' });
    var node = qrAudio.createScriptProcessor(2048, 0, 1);
    node.onaudioprocess = function (e) {
      var out = e.outputBuffer.getChannelData(0);
      var at = Module._qr_web_audio_render(out.length, qrAudio.sampleRate) >> 2;
      out.set(HEAPF32.subarray(at, at + out.length));
    };
    node.connect(qrAudio.destination);
    console.log('web: sound at ' + qrAudio.sampleRate + ' Hz');
  }
  qrFollowSilence();
};
['touchend', 'mousedown', 'keydown'].forEach(function (type) {
  window.addEventListener(type, Module.qrStartAudio, { capture: true, passive: true });
});

Module.qrFirstFrame = function () {
  var ms = performance.now();
  qrStartup.firstFrame = ms;
  window.quietroom.firstFrameMs = ms;
  console.log('web: first frame ' + ms.toFixed(0) + ' ms after navigation');
  if (window.quietroomProgress) {
    window.quietroomProgress(1);
  }
  if (window.quietroomLoaded) {
    window.quietroomLoaded();
  }
  if (window.quietroomRegisterOffline) {
    window.quietroomRegisterOffline();
  }
};

// A buzz for a slip and at the level end (the game leaves it out when the sound is off).
Module.qrVibrate = function (ms) {
  if (navigator.vibrate) {
    try { navigator.vibrate(ms); } catch (e) { /* not allowed before the first touch */ }
  }
};

// The screen stays on while a level runs; the browser lets go of the lock when the tab is hidden,
// so it is asked for again when the tab comes back with the level still running.
var qrAwake = false;
var qrWakeLock = null;
function qrFollowAwake() {
  if (qrAwake && !qrWakeLock && document.visibilityState === 'visible' && navigator.wakeLock) {
    navigator.wakeLock.request('screen').then(function (lock) {
      qrWakeLock = lock;
      lock.addEventListener('release', function () { qrWakeLock = null; });
      if (!qrAwake) {
        lock.release();
      }
    }, function () { /* refused (battery saver): the screen may sleep */ });
  } else if (!qrAwake && qrWakeLock) {
    qrWakeLock.release();
    qrWakeLock = null;
  }
}
Module.qrKeepAwake = function (awake) {
  qrAwake = awake;
  qrFollowAwake();
};

// The loading screen's bar (index.html): the download of the game's files, then its start.
Module.setStatus = function (text) {
  var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
  if (m && window.quietroomProgress) {
    window.quietroomProgress(0.9 * Number(m[1]) / Math.max(1, Number(m[2])));
  }
};

// The game cannot go on: one short message in place of the loading bar (or of the game), with a
// Try again that loads the page afresh (index.html: past the service worker's copy).
var qrGaveUp = false;
Module.qrFailed = function (message) {
  if (qrGaveUp) {
    return;
  }
  qrGaveUp = true;
  if (window.quietroomFailed) {
    window.quietroomFailed('The game cannot start in this browser: ' + message + '.');
  }
};
// What stops the start: the wasm refused (not a wasm, or of another build than this script: the
// instantiation fails or aborts), or anything thrown before the first frame is up.
Module.onAbort = function (what) {
  Module.qrFailed(qrStartup.firstFrame ? 'it stopped (' + what + ')' : 'its files did not fit together (' + what + ')');
};
function qrEarlyError(what) {
  if (!qrStartup.firstFrame) {
    Module.qrFailed('its files did not fit together (' + what + ')');
  }
}
window.addEventListener('error', function (e) { qrEarlyError(e.message || e.error); });
window.addEventListener('unhandledrejection', function (e) { qrEarlyError(e.reason); });

Module.onRuntimeInitialized = function () {
  qrReady = true;
  qrStartup.runtime = performance.now();
  if (window.quietroomProgress) {
    window.quietroomProgress(0.95);
  }
  // The phone turned sideways (index.html shows the turn screen): held as when hidden.
  window.quietroomTurned = function (turned) {
    qrTurned = turned;
    if (turned) {
      Module._qr_web_hidden();
    } else if (document.visibilityState === 'visible') {
      Module._qr_web_shown();
    }
    qrFollowSilence();
  };
  if (document.getElementById('turn') && !document.getElementById('turn').hidden) {
    window.quietroomTurned(true);
  }
  // The back gesture is Escape, one step back: a panel closes, a level pauses, the end panel
  // goes to the menu. On the bare menu the game stays and says how to leave; a second back
  // within kLeaveMs leaves the page.
  var kLeaveMs = 2000;
  var backedAt = -Infinity;
  history.pushState({ quietroom: true }, '');
  window.addEventListener('popstate', function () {
    if (Module._qr_web_escape()) {
      history.pushState({ quietroom: true }, '');
      return;
    }
    var now = performance.now();
    if (now - backedAt <= kLeaveMs) {
      history.back();  // the page before the game
      return;
    }
    backedAt = now;
    history.pushState({ quietroom: true }, '');
    if (window.quietroomToast) {
      window.quietroomToast('Press back again to leave', kLeaveMs);
    }
  });
  // Hidden (another app, the tab switcher, the screen off) or closing: the level waits on its
  // pause panel, the rewarded video stands still, the sound stops and the save goes to storage now,
  // while the page may still run. Shown again: the video goes on, the sound too (unless the video
  // shows) and the next frame is drawn.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module._qr_web_hidden();
    } else if (!qrTurned) {
      Module._qr_web_shown();
      qrFollowAwake();
      Module.qrStoreUnsaved();  // a save that failed before is tried again
    }
    qrFollowSilence();
  });
  window.addEventListener('pagehide', function () {
    Module._qr_web_hidden();
  });
};

window.quietroom = {
  firstFrameMs: null,
  startup: qrStartup,
  // Where the button bound to OPERATION (ARG) is drawn, in CSS pixels of the page.
  probe: function (operation, arg) {
    if (!qrReady) {
      return null;
    }
    var words = Module.ccall('qr_web_probe', 'string', ['string', 'string'], [operation, arg || '']).split(' ');
    if (words[0] === 'none') {
      return null;
    }
    return { shown: words[0] === 'shown', pressable: words[1] === 'pressable', x: Number(words[2]), y: Number(words[3]) };
  },
  // The object NAME of the scene: { shown, x, y, width, height (CSS pixels), value (a slider's,
  // else -1), text } or null.
  object: function (name) {
    if (!qrReady) {
      return null;
    }
    var answer = Module.ccall('qr_web_object', 'string', ['string'], [name]);
    if (answer === 'none') {
      return null;
    }
    var w = answer.split(' ');
    return { shown: w[0] === 'shown', x: Number(w[1]), y: Number(w[2]), width: Number(w[3]), height: Number(w[4]),
             value: Number(w[5]), text: w.slice(6).join(' ') };
  },
  scene: function () {
    return qrReady ? Module.ccall('qr_web_scene', 'string', [], []) : '';
  },
  // "frames N median MS p99 MS max MS canvas WxH": the work of each frame, wasm and GL calls.
  frameStats: function () {
    return qrReady ? Module.ccall('qr_web_frame_stats', 'string', [], []) : '';
  },
  resetFrameStats: function () {
    if (qrReady) {
      Module._qr_web_frame_stats_reset();
    }
  },
  // Saves stored in IndexedDB so far (writes completed).
  flushes: function () {
    return qrSaves.flushes;
  },
  // Whether a save is being written or waits to be.
  flushing: function () {
    return qrSaves.inFlight > 0 || (qrSaves.state === 'ready' && qrUnsaved());
  },
  // 'ready', 'held' (the saves not read: nothing is stored) or 'found' (read late: a reload loads them).
  savesState: function () {
    return qrSaves.state;
  },
  // The AudioContext's state ('running', 'suspended'), or 'none' before the first touch.
  audioState: function () {
    return qrAudio ? qrAudio.state : 'none';
  },
  // { presented, resting, partial }: frames put on screen, frames that showed nothing new, and
  // of those put on screen the ones drawn only where the room moved.
  presented: function () {
    if (!qrReady) {
      return null;
    }
    var w = Module.ccall('qr_web_presented', 'string', [], []).split(' ');
    return { presented: Number(w[0]), resting: Number(w[1]), partial: Number(w[2]) };
  },
  // The frame on the canvas drawn again whole, now (the canvas keeps its buffer, so it can be
  // read before and after within one task).
  redrawWhole: function () {
    if (qrReady) {
      Module.ccall('qr_web_redraw_whole', null, [], []);
    }
  },
  // Every shown target of the scene: [{ name, width, height }] in CSS pixels.
  targets: function () {
    if (!qrReady) {
      return [];
    }
    return Module.ccall('qr_web_targets', 'string', [], []).split('\n').filter(Boolean).map(function (line) {
      var w = line.split(' ');
      return { name: w[0], width: Number(w[1]), height: Number(w[2]) };
    });
  },
  wakeLocked: function () {
    return qrWakeLock !== null;
  },
};
