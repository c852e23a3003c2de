// The browser host's JavaScript side, loaded before the program (emcc --pre-js). The page sets, before it loads
// the program:
//   Module.storeFolder   the folder kept in IndexedDB (the game's writable folder)
//   Module.lockName      the name of the lock one tab of the game holds while it runs
//   Module.onSecondTab() called instead of starting when another tab holds the lock
//   Module.onMessage(title, text), Module.onEnded()   optional
// and finds here Module.webHost: sound, keeping the store, screenshots of scripted runs, counters for tests.
Module.webHost = (function () {
  var host = {
    persisted: 0,        // copies of the store that reached IndexedDB
    persistFailures: 0,  // copies that did not (each said in the console)
    screenshots: {},     // a scripted run's pictures by name, as PNG data addresses
    finished: false,     // the program's run is over (a bot's last round, a script's end)
    readFailed: false,   // the kept store could not be read: it is never saved over
    soundUnlocked: false,
  };

  // --- sound --------------------------------------------------------------------------------------------------
  var audio = {
    context: null, effectsGain: null, musicGain: null,
    buffers: {}, playing: {}, nextId: 1,
    music: null,  // {name, loop, source, startedAt, offset, paused}
  };

  function context() {
    if (audio.context) return audio.context;
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return null;
    audio.context = new Ctx();
    audio.effectsGain = audio.context.createGain();
    audio.musicGain = audio.context.createGain();
    audio.effectsGain.connect(audio.context.destination);
    audio.musicGain.connect(audio.context.destination);
    return audio.context;
  }

  function startMusic() {
    var m = audio.music;
    if (!m || m.paused || m.source || !audio.buffers[m.name] || !host.soundUnlocked) return;
    var ctx = context();
    var source = ctx.createBufferSource();
    source.buffer = audio.buffers[m.name];
    source.loop = m.loop;
    source.connect(audio.musicGain);
    var duration = source.buffer.duration;
    var offset = m.loop ? m.offset % duration : Math.min(m.offset, duration);
    source.onended = function () {
      if (audio.music === m && m.source === source && !m.loop) audio.music = null;
    };
    source.start(0, offset);
    m.source = source;
    m.startedAt = ctx.currentTime - offset;
  }

  function stopMusicSource(keepPlace) {
    var m = audio.music;
    if (!m || !m.source) return;
    if (keepPlace) m.offset = audio.context.currentTime - m.startedAt;
    m.source.onended = null;
    try { m.source.stop(); } catch (e) {}
    m.source = null;
  }

  host.audio = {
    add: function (name, bytes) {
      var ctx = context();
      if (!ctx) return;
      ctx.decodeAudioData(bytes, function (buffer) {
        audio.buffers[name] = buffer;
        if (audio.music && audio.music.name === name) startMusic();
      }, function () { console.warn('The browser cannot play ' + name); });
    },
    remove: function (name) { delete audio.buffers[name]; },
    // Effects asked for before the first tap, or before their sound is decoded, are skipped.
    playEffect: function (name, loop) {
      var ctx = context();
      if (!ctx || !host.soundUnlocked || !audio.buffers[name]) return 0;
      var source = ctx.createBufferSource();
      source.buffer = audio.buffers[name];
      source.loop = loop;
      source.connect(audio.effectsGain);
      var id = audio.nextId++;
      audio.playing[id] = source;
      source.onended = function () { delete audio.playing[id]; };
      source.start();
      return id;
    },
    stopEffect: function (id) {
      var s = audio.playing[id];
      if (!s) return;
      delete audio.playing[id];
      try { s.stop(); } catch (e) {}
    },
    // 0 stop, 1 pause, 2 resume. Effects are short: pausing them stops them.
    effects: function (action) {
      if (action === 2) return;
      Object.keys(audio.playing).forEach(function (id) { host.audio.stopEffect(Number(id)); });
    },
    // Music asked for before the first tap starts with it.
    playMusic: function (name, loop) {
      stopMusicSource(false);
      audio.music = {name: name, loop: loop, source: null, startedAt: 0, offset: 0, paused: false};
      startMusic();
    },
    // 0 stop, 1 pause, 2 resume.
    music: function (action) {
      var m = audio.music;
      if (!m) return;
      if (action === 0) { stopMusicSource(false); audio.music = null; }
      else if (action === 1 && !m.paused) { stopMusicSource(true); m.paused = true; }
      else if (action === 2 && m.paused) { m.paused = false; startMusic(); }
    },
    musicPlaying: function () { return !!audio.music && !audio.music.paused; },
    volume: function (music, v) {
      if (!context()) return;
      (music ? audio.musicGain : audio.effectsGain).gain.value = v;
    },
    // For tests: what plays now.
    state: function () {
      return {
        unlocked: host.soundUnlocked,
        contextState: audio.context ? audio.context.state : 'none',
        music: audio.music ? audio.music.name : '',
        musicPaused: audio.music ? audio.music.paused : false,
        effects: Object.keys(audio.playing).length,
        decoded: Object.keys(audio.buffers).length,
      };
    },
  };

  // The first tap or key lets sound start, and asks for the motion sensors where the browser wants that asked.
  function firstGesture() {
    window.removeEventListener('touchend', firstGesture, true);
    window.removeEventListener('mouseup', firstGesture, true);
    window.removeEventListener('keydown', firstGesture, true);
    var ctx = context();
    host.soundUnlocked = true;
    if (ctx && ctx.state !== 'running') ctx.resume().then(startMusic, function () {});
    else startMusic();
    [window.DeviceMotionEvent, window.DeviceOrientationEvent].forEach(function (E) {
      if (E && typeof E.requestPermission === 'function')
        E.requestPermission().catch(function (e) { console.warn('No motion sensors: ' + e); });
    });
  }
  window.addEventListener('touchend', firstGesture, true);
  window.addEventListener('mouseup', firstGesture, true);
  window.addEventListener('keydown', firstGesture, true);

  // --- tilt and shake ----------------------------------------------------------------------------------------
  window.addEventListener('devicemotion', function (e) {
    var g = e.accelerationIncludingGravity;
    if (g && g.x !== null && Module.calledRun) Module._web_host_motion(g.x, g.y || 0, g.z || 0);
  });
  window.addEventListener('deviceorientation', function (e) {
    if (e.beta !== null && e.gamma !== null && Module.calledRun) Module._web_host_orientation(e.beta, e.gamma);
  });

  // --- the kept store -----------------------------------------------------------------------------------------
  var syncing = false, again = false;
  host.persist = function () {
    if (host.readFailed) {
      host.persistFailures++;
      console.error('The progress is not kept: the one this browser holds could not be read, and stays as it is.');
      return;
    }
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        host.persistFailures++;
        console.error('The progress could not be kept in this browser (' + (err.message || err) +
                      '): it lasts only until this page closes.');
      } else {
        host.persisted++;
      }
      if (again) { again = false; host.persist(); }
    });
  };
  window.addEventListener('pagehide', function () { host.persist(); });

  // --- one tab at a time --------------------------------------------------------------------------------------
  // Resolves true once this tab holds the lock (for as long as it lives), false when another tab holds it.
  function takeLock(name) {
    if (navigator.locks && navigator.locks.request) {
      return new Promise(function (resolve) {
        navigator.locks.request(name, {ifAvailable: true}, function (lock) {
          resolve(!!lock);
          if (lock) return new Promise(function () {});  // held until the tab closes
        });
      });
    }
    // Without Web Locks: ask the other tabs, and answer the ones that ask later.
    if (window.BroadcastChannel) {
      return new Promise(function (resolve) {
        var channel = new BroadcastChannel(name), answered = false;
        channel.onmessage = function (e) {
          if (e.data === 'here') answered = true;
          else if (e.data === 'who' && !answered) channel.postMessage('here');
        };
        channel.postMessage('who');
        setTimeout(function () { resolve(!answered); if (answered) channel.close(); }, 250);
      });
    }
    return Promise.resolve(true);
  }

  // --- what the program tells the page ------------------------------------------------------------------------
  host.message = function (title, text) {
    console.error(title + ': ' + text);
    if (Module.onMessage) Module.onMessage(title, text);
  };
  // Web addresses only (the game checks too), in a new tab that cannot reach back into this page.
  host.openLink = function (url) {
    var address = null;
    try { address = new URL(url); } catch (e) { return; }
    if (address.protocol === 'http:' || address.protocol === 'https:') window.open(address.href, '_blank', 'noopener');
  };
  // Called right after the frame is drawn, while its picture is still in the canvas.
  host.screenshot = function (name) { host.screenshots[name] = Module.canvas.toDataURL('image/png'); };
  host.ended = function () {
    host.finished = true;
    if (Module.onEnded) Module.onEnded();
  };

  // While the program still downloads and compiles (preInit runs once its script has run), this tab takes the
  // lock and the kept folder comes back from IndexedDB; the program starts once that is done (preRun), and
  // never when another tab holds the lock, so it saves over nothing.
  var storeReady = null;  // resolves true when the program may start
  function openStore() {
    var folder = Module.storeFolder;
    return takeLock(Module.lockName || 'game').then(function (mine) {
      if (!mine) {
        if (Module.onSecondTab) Module.onSecondTab();
        return false;
      }
      if (!folder) return true;
      FS.mkdirTree(folder);
      FS.mount(IDBFS, {}, folder);
      return new Promise(function (resolve) {
        FS.syncfs(true, function (err) {
          if (err) {
            host.readFailed = true;
            console.error('The kept progress could not be read (' + (err.message || err) + ')');
          }
          resolve(true);
        });
      });
    });
  }
  Module.preInit = [].concat(Module.preInit || []);
  Module.preInit.push(function () {
    storeReady = openStore();
    // Making the WebGL context takes a tenth of a second or more (SwiftShader, a phone's first one): made now,
    // beside the download, it is the one the program's host asks the canvas for later. The attributes are the
    // host's (WebHost.cpp).
    if (Module.canvas) Module.canvas.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false});
  });
  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    addRunDependency('webHost-store');
    storeReady.then(function (start) {
      if (start) removeRunDependency('webHost-store');
    });
  });
  return host;
})();
