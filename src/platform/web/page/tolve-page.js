// The page around TOLVE's WebAssembly build: loads the game and its packed
// Assets/, has the browser decode the pictures and the font, and starts the
// game on the first click (browsers allow sound only after one).
//
// The address can carry what the native program takes on its command line,
// and the game reads it with the native program's own parser: a value it
// refuses stops the page with the line the native program prints.
//   ?level=N          start on level N (--level N)
//   ?config=URL       a settings file ("config.cc") fetched from URL
//   ?seed=N           a fixed random seed instead of the clock's (--seed N)
//   ?timedemo=S       run unpaced without input for S seconds and print the
//                     frame rate to the console (--timedemo S)
//   ?demo=URL         replay the demo (recorded natively with --record, or
//                     one of demos/ beside the page), then play on
//   ?timedemo=URL     replay the demo unpaced and print the frame rate
//   ?map=URL          play the level source (.lvl) or map file at URL in
//                     the --level level's place (--map FILE)
//
// A level file picked with the button or dropped on the page plays the
// same way: before the game starts, as its --map; while it runs, in place
// of the level being played (dropping it again after an edit reloads it
// with the player where it stood). What stops a level from playing (the
// compiler's lines, file:line:column: message) shows on the page.
//
// window.tolve reports the page's progress (tests read it); when a replayed
// demo runs out, tolve.demo holds its ticks and the game's state hash.
(function () {
  'use strict';

  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var note = document.getElementById('note');
  var params = new URLSearchParams(location.search);
  var state = window.tolve = {
    ready: false, started: false, ended: false, error: null,
    framesPresented: 0, firstFrameMs: null, startedMs: null, demo: null,
    levelsPlayed: 0, levelError: null,
    // When each step of the start was reached, in ms after the page began
    // to open: code and data loaded, assets prepared, game started, frame.
    marks: {},
  };
  var lastError = '';
  var startErrors = null;  // lines printed while the game starts
  var levelFile = document.getElementById('level-file');
  var levelError = document.getElementById('level-error');
  var mapPath = null;  // the level file given to the game at its start

  function mark(name) {
    if (!(name in state.marks)) state.marks[name] = performance.now();
  }

  function say(text) {
    status.textContent = text;
    status.hidden = !text;
  }

  function fail(text) {
    state.error = text;
    say(text);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which TOLVE needs.');
    return;
  }
  // Whether the build uses WebAssembly's SIMD (not when configured with
  // TOLVE_WEB_SIMD=OFF); a module whose one function returns a 128-bit
  // vector constant is valid only where the browser has it.
  var BUILT_WITH_SIMD = @TOLVE_WEB_NEEDS_SIMD@;
  var SIMD_PROBE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0,
    0x0a, 0x16, 1, 0x14, 0, 0xfd, 0x0c, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0b]);
  if (BUILT_WITH_SIMD && !WebAssembly.validate(SIMD_PROBE)) {
    fail('This browser\'s WebAssembly lacks SIMD, which TOLVE needs: try a browser from 2021 or later.');
    return;
  }
  if (!('requestPointerLock' in canvas)) {
    note.textContent = 'This browser has no pointer lock: turn with Q and E or a gamepad.';
    note.hidden = false;
  }
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  var images = {};
  var fonts = {};

  function walk(dir, out) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) walk(path, out);
      else out.push(path);
    });
    return out;
  }

  // Exact RGBA words: no colour management and no premultiplied alpha.
  function decodePicture(path) {
    var blob = new Blob([FS.readFile(path)], {type: 'image/png'});
    return createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'})
      .then(function (bitmap) {
        var surface = new OffscreenCanvas(bitmap.width, bitmap.height);
        var ctx = surface.getContext('2d', {willReadFrequently: true});
        ctx.drawImage(bitmap, 0, 0);
        var pixels = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
        images[path] = {width: bitmap.width, height: bitmap.height, data: new Uint8Array(pixels.buffer)};
      }, function () {
        console.warn('WARNING: IMAGE: the browser could not decode "' + path + '"');
      });
  }

  function loadFont(path, index) {
    var family = 'tolve-font-' + index;
    var face = new FontFace(family, FS.readFile(path));
    return face.load().then(function (loaded) {
      document.fonts.add(loaded);
      fonts[path] = family;
    }, function () {
      console.warn('WARNING: FONT: the browser could not read "' + path + '"');
    });
  }

  // A missing settings file only warns (the game has defaults); a demo
  // that cannot be fetched stops the page (`needed`).
  function fetchInto(url, path, needed) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile(path, new Uint8Array(bytes));
    }).catch(function (e) {
      var text = 'could not fetch "' + url + '" (' + e.message + ')';
      if (needed) throw new Error(text);
      console.warn('WARNING: ' + text);
    });
  }

  // ?timedemo= takes seconds or, failing that, the address of a demo; what
  // reads as a number goes to the game as seconds, to be checked there.
  var SECONDS = /^([-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?|[-+]?(nan|inf|infinity))$/i;
  var DEMO_PATH = '/demo.tdem';

  function demoAddress() {
    if (params.has('demo')) return params.get('demo');
    var timedemo = params.get('timedemo');
    return timedemo !== null && timedemo !== '' && !SECONDS.test(timedemo) ? timedemo : null;
  }

  function prepare() {
    var work = [];
    walk('/Assets', []).forEach(function (path, i) {
      if (/\.png$/i.test(path)) work.push(decodePicture(path));
      else if (/\.(otf|ttf)$/i.test(path)) work.push(loadFont(path, i));
    });
    if (params.has('config')) work.push(fetchInto(params.get('config'), '/config.cc', false));
    if (demoAddress() !== null) work.push(fetchInto(demoAddress(), DEMO_PATH, true));
    if (params.has('map')) {
      mapPath = levelPath(params.get('map').split(/[?#]/)[0]);
      makeLevelFolder();
      work.push(fetchInto(params.get('map'), mapPath, true));
    }
    return Promise.all(work);
  }

  function gameArguments() {
    var args = [];
    if (params.has('level')) args.push('--level', params.get('level'));
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    var timedemo = params.get('timedemo');
    if (timedemo !== null && (timedemo === '' || SECONDS.test(timedemo))) args.push('--timedemo', timedemo);
    else if (demoAddress() !== null) args.push(params.has('demo') ? '--playdemo' : '--timedemo', DEMO_PATH);
    if (mapPath !== null) args.push('--map', mapPath);
    return args;
  }

  function start() {
    if (state.started || !state.ready) return;
    state.started = true;
    state.startedMs = performance.now();
    mark('started');
    say('');
    canvas.focus();
    // A refusal is the first line the game prints (an unknown option's
    // usage text follows it).
    startErrors = [];
    var refused = Module.callMain(gameArguments()) !== 0;
    // A level that does not compile: every line the compiler printed.
    var lines = mapPath !== null ? startErrors.slice(0, 12) : startErrors.slice(0, 1);
    if (refused) fail(lines.join('\n') || lastError || 'TOLVE could not start.');
    startErrors = null;
  }

  // Where a level file is put in the page's files: its own name, kept to
  // plain characters (the game tells a source by its ".lvl").
  function levelPath(name) {
    var base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._-]/g, '_').slice(-100);
    return '/levels/' + (base.replace(/^\.+/, '') || 'level.MAP');
  }

  function makeLevelFolder() {
    try { FS.mkdir('/levels'); } catch (e) { /* there already */ }
  }

  function showLevelError(lines) {
    state.levelError = lines.length ? lines.join('\n') : null;
    levelError.textContent = lines.join('\n');
    levelError.hidden = lines.length === 0;
  }

  // A picked or dropped level: into the page's files, then played. Before
  // the game starts the game's own option check judges it (a source is
  // compiled), and the game starts on it only when it would play.
  function playLevel(file) {
    if (!file || state.ended || (state.started && state.error)) return;
    if (!state.ready) {
      showLevelError(['TOLVE is still loading: drop ' + file.name + ' again in a moment.']);
      return;
    }
    file.arrayBuffer().then(function (bytes) {
      var path = levelPath(file.name);
      makeLevelFolder();
      FS.writeFile(path, new Uint8Array(bytes));
      state.levelsPlayed++;
      startErrors = [];
      var call = state.started ? 'web_play_map' : 'web_check_map';
      var played = Module.ccall(call, 'number', ['string'], [path]) === 0;
      var lines = startErrors.slice(0, 12);
      startErrors = null;
      showLevelError(played ? [] : lines.length ? lines : ['TOLVE could not play ' + file.name + '.']);
      if (played && !state.started) {
        mapPath = path;
        start();
      }
      canvas.focus();
    }, function (e) {
      showLevelError(['Could not read ' + file.name + ': ' + e.message]);
    });
  }

  document.getElementById('level').addEventListener('click', function (e) { e.stopPropagation(); });
  levelFile.addEventListener('change', function () {
    playLevel(levelFile.files[0]);
    levelFile.value = '';
  });
  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function (e) {
    if (e.target === document.documentElement || e.relatedTarget === null) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    document.body.classList.remove('dropping');
    if (e.dataTransfer && e.dataTransfer.files.length) playLevel(e.dataTransfer.files[0]);
  });

  var Module = window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      lastError = text;
      if (startErrors !== null) startErrors.push(text);
      console.warn(text);
    },
    onFramePresented: function () {
      state.framesPresented++;
      if (state.firstFrameMs === null) {
        state.firstFrameMs = performance.now();
        mark('frame');
      }
    },
    onDemoEnded: function (ticks, hash) {
      state.demo = {ticks: ticks, hash: hash};
    },
    onGameEnded: function () {
      state.ended = true;
      if (document.pointerLockElement) document.exitPointerLock();
      say('TOLVE has ended. Reload the page to play again.');
    },
    onAbort: function (what) {
      fail('TOLVE stopped: ' + what);
    },
    onRuntimeInitialized: function () {
      mark('loaded');
      prepare().then(function () {
        mark('prepared');
        Module.tolveImages = {};
        Module.tolveFonts = {};
        Object.keys(images).forEach(function (p) { Module.tolveImages[p.slice(1)] = images[p]; });
        Object.keys(fonts).forEach(function (p) { Module.tolveFonts[p.slice(1)] = fonts[p]; });
        state.ready = true;
        say('Click to play');
      }, function (e) {
        fail('TOLVE could not start: ' + e.message);
      });
    },
  };

  document.addEventListener('click', start);
  document.addEventListener('keydown', function (e) {
    if (e.code === 'Enter' || e.code === 'Space') start();
  });

  var script = document.createElement('script');
  script.src = 'tolve.js';
  script.onerror = function () { fail('Could not load tolve.js.'); };
  document.body.appendChild(script);
})();
