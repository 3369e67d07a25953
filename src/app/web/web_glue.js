// The page's side of the web host, put before emscripten's own code (--pre-js): the save folder
// in IndexedDB, the sound (silent while the tab is hidden and while the video shows), the back
// gesture, the tab being hidden, the phone's buzz and wake lock, the loading screen's progress,
// and a small window.quietroom for the page and its tests. See web_host.h for the functions of the game it calls.

// When the start-up's steps were done, in ms from navigation: quietroom.startup.
var qrStartup = { script: performance.now() };

// The save folder: IndexedDB behind /save, read in before main() starts the launch. Asked for as
// soon as this script has run (preInit), not once the wasm is compiled (preRun): on a first visit
// over a slow network the read is done long before the wasm has arrived, and on every visit it
// is no longer a step between the compiled wasm and the first frame. The file system needs
// nothing of the wasm for it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  qrStartup.compiled = performance.now();
});
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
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

Module.qrFailed = function (message) {
  if (window.quietroomNotice) {
    window.quietroomNotice('The game cannot start in this browser: ' + message);
  }
};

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
  flushes: function () {
    return qrFlushes;
  },
  // Whether a flush runs or waits to run.
  flushing: function () {
    return qrSyncing || qrSyncAgain;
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
