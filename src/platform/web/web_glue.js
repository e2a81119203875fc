// The browser half of TOLVE's web platform layer: the calls the C++ side
// makes into JavaScript. Pictures and font glyphs were prepared by the page
// before the game started (tolve-page.js); here they are only copied into
// the game's memory. Sound goes through one Web Audio context, opened once
// the first frame is shown.
mergeInto(LibraryManager.library, {
  // --- frame -------------------------------------------------------------
  $webFrame: {ctx: null, image: null},

  web_js_present__deps: ['$webFrame', '$webAudio'],
  web_js_present: function(pixels, width, height) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      webFrame.ctx = null;
    }
    if (!webFrame.ctx) {
      webFrame.ctx = canvas.getContext('2d', {alpha: false});
      webFrame.image = null;
    }
    var bytes = width * height * 4;
    // The view must be rebuilt when memory grew (the old buffer is detached).
    if (!webFrame.image || webFrame.image.data.buffer !== HEAPU8.buffer ||
        webFrame.image.data.byteOffset !== pixels) {
      webFrame.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, bytes), width, height);
    }
    webFrame.ctx.putImageData(webFrame.image, 0, 0);
    webAudio.openSoon();
    if (Module['onFramePresented']) Module['onFramePresented']();
  },

  web_js_now_ms: function() {
    return performance.now();
  },

  web_js_time_seed: function() {
    return Date.now() / 1000 >>> 0;
  },

  web_js_game_ended: function() {
    if (Module['onGameEnded']) Module['onGameEnded']();
  },

  web_js_demo_ended: function(ticks, hash) {
    if (Module['onDemoEnded']) Module['onDemoEnded'](ticks, UTF8ToString(hash));
  },

  // --- pictures and fonts (prepared by the page) ------------------------
  web_js_image_load__deps: ['malloc'],
  web_js_image_load: function(path, widthOut, heightOut) {
    var images = Module['tolveImages'] || {};
    var image = images[UTF8ToString(path)];
    if (!image) return 0;
    var ptr = _malloc(image.data.length);
    if (!ptr) return 0;
    HEAPU8.set(image.data, ptr);
    HEAP32[widthOut >> 2] = image.width;
    HEAP32[heightOut >> 2] = image.height;
    return ptr;
  },

  // Rasterises the printable ASCII glyphs of a prepared font so that the
  // font's ascent plus descent spans `pixelHeight`, white with coverage in
  // alpha, one glyph per cell of `cellW` x `cellH` in an atlas of 16 columns.
  // Per glyph, five floats go to `metrics`: ink width, ink height, offset of
  // the ink from the pen (x) and from the line top (y), advance.
  // Returns 1, or 0 when the font is unknown.
  web_js_font_rasterise: function(path, pixelHeight, firstChar, count, cellW, cellH, atlas, metrics) {
    var fonts = Module['tolveFonts'] || {};
    var family = fonts[UTF8ToString(path)];
    if (!family || typeof OffscreenCanvas === 'undefined') return 0;
    var columns = 16, rows = Math.ceil(count / columns);
    var canvas = new OffscreenCanvas(columns * cellW, rows * cellH);
    var ctx = canvas.getContext('2d');
    ctx.font = '100px "' + family + '"';
    var probe = ctx.measureText('Hg');
    var extent = probe.fontBoundingBoxAscent + probe.fontBoundingBoxDescent;
    if (!(extent > 0)) extent = 100;
    var size = 100 * pixelHeight / extent;
    ctx.font = size + 'px "' + family + '"';
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = '#fff';
    var line = ctx.measureText('Hg');
    var baseline = Math.round(line.fontBoundingBoxAscent);
    for (var i = 0; i < count; i++) {
      var ch = String.fromCharCode(firstChar + i);
      var m = ctx.measureText(ch);
      var left = Math.floor(-m.actualBoundingBoxLeft) - 1;
      var right = Math.ceil(m.actualBoundingBoxRight) + 1;
      var top = Math.floor(-m.actualBoundingBoxAscent) - 1;
      var bottom = Math.ceil(m.actualBoundingBoxDescent) + 1;
      var w = Math.max(0, Math.min(right - left, cellW));
      var h = Math.max(0, Math.min(bottom - top, cellH));
      if (ch === ' ') w = h = 0;
      var cx = (i % columns) * cellW, cy = Math.floor(i / columns) * cellH;
      if (w > 0 && h > 0) {
        ctx.save();
        ctx.beginPath();
        ctx.rect(cx, cy, w, h);
        ctx.clip();
        ctx.fillText(ch, cx - left, cy - top);
        ctx.restore();
      }
      var out = (metrics >> 2) + i * 5;
      HEAPF32[out] = w;
      HEAPF32[out + 1] = h;
      HEAPF32[out + 2] = left;
      HEAPF32[out + 3] = baseline + top;
      HEAPF32[out + 4] = Math.round(m.width);
    }
    // Only the coverage is kept; the colour is white whatever the canvas
    // did to it.
    var data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    for (var p = 0, q = atlas; p < data.length; p += 4, q += 4) {
      HEAPU8[q] = 255;
      HEAPU8[q + 1] = 255;
      HEAPU8[q + 2] = 255;
      HEAPU8[q + 3] = data[p + 3];
    }
    return 1;
  },

  // --- pointer -------------------------------------------------------------
  web_js_pointer_lock: function(lock) {
    var canvas = Module['canvas'];
    try {
      if (lock) {
        if (canvas && document.pointerLockElement !== canvas && canvas.requestPointerLock) {
          var request = canvas.requestPointerLock();
          if (request && request.catch) request.catch(function() {});
        }
      } else if (document.pointerLockElement && document.exitPointerLock) {
        document.exitPointerLock();
      }
    } catch (e) {
      // No pointer lock here: the game goes on with the keys.
    }
  },

  // --- sound -----------------------------------------------------------------
  // Opening an audio context takes the browser a few hundred milliseconds
  // of the page's own time, so it is opened only once the first frame is on
  // the canvas; sounds and tracks loaded before then wait for it. Each is
  // decoded by the browser in the background; one that is not decoded yet
  // plays nothing (a track starts once it is ready).
  $webAudio: {
    ctx: null, master: null, volume: 1, voiceCount: 0, opening: false, openedMs: null,
    sounds: [], voices: [], tracks: {}, nextTrack: 1, decoding: 0,
    decode: function(bytes, path, done) {
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      webAudio.decoding++;
      webAudio.ctx.decodeAudioData(copy).then(function(buffer) {
        webAudio.decoding--;
        done(buffer);
      }, function() {
        webAudio.decoding--;
        err('WARNING: AUDIO: could not decode "' + path + '"');
      });
    },
    read: function(path) {
      try {
        return FS.readFile(path);
      } catch (e) {
        return null;
      }
    },
    open: function() {
      var Context = window.AudioContext || window.webkitAudioContext;
      webAudio.openedMs = performance.now();
      try {
        webAudio.ctx = new Context();
      } catch (e) {
        err('WARNING: AUDIO: the browser would not open an audio context, playing silently');
        return;
      }
      webAudio.master = webAudio.ctx.createGain();
      webAudio.master.gain.value = webAudio.volume;
      webAudio.master.connect(webAudio.limiter());
      for (var v = 0; v < webAudio.voiceCount; v++) {
        var gain = webAudio.ctx.createGain();
        gain.connect(webAudio.master);
        webAudio.voices.push({gain: gain, source: null, sound: 0});
      }
      webAudio.sounds.forEach(webAudio.decodeSound);
      Object.keys(webAudio.tracks).forEach(function(id) { webAudio.prepareTrack(webAudio.tracks[id]); });
      if (webAudio.ctx.state === 'suspended') webAudio.ctx.resume().catch(function() {});
    },
    // The browser sums the voices in float and clips only at the output, so
    // a compressor there, hard and fast above -1 dBFS, keeps a burst of
    // effects under full scale as the native mixer's limiter does. Web
    // Audio adds a fixed make-up gain to every compressor (the inverse of
    // its curve at full scale, to the power 0.6); the gain after it takes
    // that back, so what stays under the threshold keeps its loudness.
    limiter: function() {
      var ctx = webAudio.ctx;
      if (!ctx.createDynamicsCompressor) return ctx.destination;
      var threshold = -1, ratio = 20;
      var squash = ctx.createDynamicsCompressor();
      squash.threshold.value = threshold;
      squash.knee.value = 0;
      squash.ratio.value = ratio;
      squash.attack.value = 0.002;
      squash.release.value = 0.06;
      var fullScale = Math.pow(10, (threshold - threshold / ratio) / 20);
      var back = ctx.createGain();
      back.gain.value = Math.pow(fullScale, 0.6);
      squash.connect(back);
      back.connect(ctx.destination);
      return squash;
    },
    // Asked at every frame put on the canvas; opens the context at the
    // first, after the browser has shown it.
    openSoon: function() {
      if (webAudio.opening || webAudio.voiceCount === 0) return;
      webAudio.opening = true;
      requestAnimationFrame(function() { setTimeout(webAudio.open, 0); });
    },
    decodeSound: function(sound) {
      webAudio.decode(sound.bytes, sound.path, function(buffer) { sound.buffer = buffer; });
      sound.bytes = null;
    },
    prepareTrack: function(track) {
      track.gain = webAudio.ctx.createGain();
      track.gain.gain.value = track.volume;
      track.gain.connect(webAudio.master);
      webAudio.decode(track.bytes, track.path, function(buffer) {
        track.buffer = buffer;
        webAudio.startTrack(track);
      });
      track.bytes = null;
    },
    startTrack: function(track) {
      if (!track.buffer || !track.wanted || track.source || track.unloaded) return;
      var source = webAudio.ctx.createBufferSource();
      source.buffer = track.buffer;
      source.loop = true;
      source.connect(track.gain);
      source.start();
      track.source = source;
    },
    stopTrack: function(track) {
      track.wanted = false;
      if (track.source) {
        try { track.source.stop(); } catch (e) {}
        track.source.disconnect();
        track.source = null;
      }
    },
  },

  // 1 when the browser has Web Audio (the context itself opens later).
  web_js_audio_init__deps: ['$webAudio'],
  web_js_audio_init: function(voices) {
    if (!(window.AudioContext || window.webkitAudioContext)) return 0;
    webAudio.voiceCount = voices;
    Module['tolveAudio'] = webAudio;  // for the browser test
    return 1;
  },

  // 1 once sound is open (or cannot be) and nothing is being decoded.
  web_js_audio_settled__deps: ['$webAudio'],
  web_js_audio_settled: function() {
    if (webAudio.voiceCount === 0) return 1;
    if (webAudio.openedMs === null) return 0;
    return !webAudio.ctx || webAudio.decoding === 0 ? 1 : 0;
  },

  web_js_audio_master__deps: ['$webAudio'],
  web_js_audio_master: function(volume) {
    webAudio.volume = volume;
    if (webAudio.master) webAudio.master.gain.value = volume;
  },

  web_js_sound_load__deps: ['$webAudio'],
  web_js_sound_load: function(path) {
    path = UTF8ToString(path);
    var bytes = webAudio.read(path);
    if (!bytes) return 0;
    var sound = {path: path, bytes: bytes, buffer: null};
    webAudio.sounds.push(sound);
    if (webAudio.ctx) webAudio.decodeSound(sound);
    return webAudio.sounds.length;
  },

  web_js_voice_busy__deps: ['$webAudio'],
  web_js_voice_busy: function(voice) {
    var v = webAudio.voices[voice];
    return v && v.source ? v.sound : 0;
  },

  web_js_voice_play__deps: ['$webAudio'],
  web_js_voice_play: function(voice, id, volume) {
    var v = webAudio.voices[voice], sound = webAudio.sounds[id - 1];
    if (!v || !sound || !sound.buffer) return 0;
    if (v.source) {
      v.source.onended = null;
      try { v.source.stop(); } catch (e) {}
      v.source.disconnect();
    }
    var source = webAudio.ctx.createBufferSource();
    source.buffer = sound.buffer;
    source.connect(v.gain);
    v.gain.gain.value = volume;
    source.onended = function() {
      if (v.source === source) v.source = null;
      source.disconnect();
    };
    source.start();
    v.source = source;
    v.sound = id;
    return 1;
  },

  web_js_music_load__deps: ['$webAudio'],
  web_js_music_load: function(path) {
    path = UTF8ToString(path);
    var bytes = webAudio.read(path);
    if (!bytes) return 0;
    var id = webAudio.nextTrack++;
    var track = {path: path, bytes: bytes, buffer: null, wanted: false, source: null, gain: null,
                 volume: 1, unloaded: false};
    webAudio.tracks[id] = track;
    if (webAudio.ctx) webAudio.prepareTrack(track);
    return id;
  },

  web_js_music_play__deps: ['$webAudio'],
  web_js_music_play: function(id) {
    var track = webAudio.tracks[id];
    if (!track) return;
    webAudio.stopTrack(track);
    track.wanted = true;
    if (webAudio.ctx) webAudio.startTrack(track);
  },

  web_js_music_volume__deps: ['$webAudio'],
  web_js_music_volume: function(id, volume) {
    var track = webAudio.tracks[id];
    if (!track) return;
    track.volume = volume;
    if (track.gain) track.gain.gain.value = volume;
  },

  web_js_music_unload__deps: ['$webAudio'],
  web_js_music_unload: function(id) {
    var track = webAudio.tracks[id];
    if (!track) return;
    webAudio.stopTrack(track);
    track.unloaded = true;
    track.bytes = null;
    if (track.gain) track.gain.disconnect();
    delete webAudio.tracks[id];
  },
});
