// The page's side of the web host, put before emscripten's own code (--pre-js): the save folder
// in IndexedDB, the sound, the back gesture, the tab being hidden, and a small window.quietroom
// for the page and its tests. See web_host.h for the functions of the game it calls.

// When the start-up's steps were done, in ms from navigation: quietroom.startup.
var qrStartup = { script: performance.now() };

// The save folder: IndexedDB behind /save, read in before main() starts the launch.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  qrStartup.compiled = performance.now();
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('qr-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      console.warn('web: the saves could not be read from the browser storage: ' + err);
    } else {
      console.log('web: saves loaded');
    }
    qrStartup.saves = performance.now();
    removeRunDependency('qr-saves');
  });
});

// A flush writes what changed in /save to IndexedDB. One at a time; a request while one runs
// makes one more run after it, so the last save always gets there.
var qrSyncing = false;
var qrSyncAgain = false;
var qrFlushes = 0;
Module.qrSyncSaves = function () {
  if (qrSyncing) {
    qrSyncAgain = true;
    return;
  }
  qrSyncing = true;
  FS.syncfs(false, function (err) {
    qrSyncing = false;
    if (err) {
      console.warn('web: the save could not be stored in the browser: ' + err);
    } else {
      qrFlushes++;
      console.log('web: save flushed');
    }
    if (qrSyncAgain) {
      qrSyncAgain = false;
      Module.qrSyncSaves();
    }
  });
};

// Sound: browsers start an AudioContext suspended until the player touches, clicks or types,
// so it is made (and resumed) on those. The game's mixer fills each block at the context's rate.
var qrAudio = null;
var qrReady = false;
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
  if (qrAudio.state === 'suspended') {
    qrAudio.resume();
  }
};
['touchend', 'mousedown', 'keydown'].forEach(function (type) {
  window.addEventListener(type, Module.qrStartAudio, { capture: true, passive: true });
});

Module.qrFirstFrame = function () {
  var ms = performance.now();
  qrStartup.firstFrame = ms;
  window.quietroom.firstFrameMs = ms;
  console.log('web: first frame ' + ms.toFixed(0) + ' ms after navigation');
};

Module.qrFailed = function (message) {
  if (window.quietroomNotice) {
    window.quietroomNotice('The game cannot start in this browser: ' + message);
  }
};

Module.onRuntimeInitialized = function () {
  qrReady = true;
  qrStartup.runtime = performance.now();
  // The back gesture is Escape: one page of history of our own to step back from. When Escape
  // has nothing to close, the entry is not put back, so the next back leaves the page.
  history.pushState({ quietroom: true }, '');
  window.addEventListener('popstate', function () {
    if (Module._qr_web_escape()) {
      history.pushState({ quietroom: true }, '');
    }
  });
  // Hidden (another app, the tab switcher, the screen off) or closing: the level waits on its
  // pause panel, the rewarded video stands still and the save goes to storage now, while the page
  // may still run. Shown again, the video goes on.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module._qr_web_hidden();
    } else {
      Module._qr_web_shown();
    }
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
  flushes: function () {
    return qrFlushes;
  },
};
