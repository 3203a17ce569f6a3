// The page around the VELORIN program (velorin.js and velorin.wasm, built with emscripten).
// `velorinHost` is the JavaScript half of the program's web host (src/hosts/web/WebHost.h):
// the program pulls keys from its queue, puts its pixels on the canvas and awaits its promises
// whenever it waits, so the browser runs on while it does. The program's files live in /velorin,
// a folder kept in IndexedDB; the shipped ones are built in under /shipped. A service worker
// (sw.js) keeps the page's own files for a start without a network.
'use strict';

const WORK = '/velorin';
const SHIPPED = '/shipped';
const MAX_LOADED_FILE_BYTES = 64 << 20;  // the program's own limit for an input file
const SITE_KEY = 'velorin.site';
const ZONE_KEY = 'velorin.zone';
const PAD_KEY = 'velorin.pad';
// Where the program writes the pictures it makes for the page (WebPictures.cpp).
const PICTURE = '/tmp/velorin-picture.png';
const RECORDING = '/tmp/velorin-recording.gif';

const canvas = document.getElementById('screen');
// Not desynchronized: that would save software compositing a little work a frame, but where the
// page has a GPU it may draw into the buffer on display, and a rotating disk would tear.
const context = canvas.getContext('2d', { alpha: false });
const stage = document.getElementById('stage');
const screenArea = document.getElementById('screen-area');
const pad = document.getElementById('pad');
const keyInput = document.getElementById('keys');
const statusLine = document.getElementById('status');
const query = new URLSearchParams(location.search);

function say(text) {
  statusLine.textContent = text;
}

// --- the host's JavaScript half ---

const velorinHost = {
  keys: [],            // key numbers (WebHost.h); -2 is a poll that finds no key
  state: 'loading',    // loading, running, waiting, ended, fatal, refused
  hold: false,         // tests: the program stays suspended until released
  waiter: null,        // the pending waitForInput: { resolve, timer, timedOut }
  frame: null,         // the pending present's resolve, once its frame has come
  picture: null,       // an ImageData over the program's pixels
  frames: 0,
  syncing: false,
  filesChanged: false, // the program changed a file since the last save
  firstWait_ms: null,  // when the program first waited for a key, from the page's start
  typing: false,       // a line entry waits for typed text

  clockText() {
    return query.get('clock') || '';
  },

  // The page's wall clock at `posix_ms` (wallClockAt), for the program's clock and offset.
  wallClockAt(posix_ms) {
    return wallClockAt(posix_ms);
  },

  // ?shadows: the view starts with the moons' shadows on it, as --shadows does.
  shadows() {
    return query.has('shadows') ? 1 : 0;
  },

  siteText() {
    const site = savedSite();
    return site ? site.latitude.toFixed(6) + ',' + site.longitude.toFixed(6) : '';
  },

  popKey() {
    return this.keys.length > 0 ? this.keys.shift() : -1;
  },

  push(key) {
    if (this.state === 'ended' || this.state === 'fatal') return;
    this.keys.push(key);
    this.wake();
  },

  wake() {
    const waiter = this.waiter;
    if (!waiter || this.hold || (this.keys.length === 0 && !waiter.timedOut)) return;
    this.waiter = null;
    clearTimeout(waiter.timer);
    waiter.resolve();
  },

  async waitForInput(timeout_ms) {
    await this.syncFiles();
    if (this.keys.length > 0 && !this.hold) return;
    if (this.firstWait_ms === null) this.firstWait_ms = performance.now();
    this.state = 'waiting';
    await new Promise((resolve) => {
      const waiter = { resolve, timer: 0, timedOut: false };
      // A negative timeout (kNoTimeout) waits for input alone: setTimeout would fire at once.
      if (timeout_ms >= 0) {
        waiter.timer = setTimeout(() => {
          waiter.timedOut = true;
          this.wake();
        }, timeout_ms);
      }
      this.waiter = waiter;
    });
    this.state = 'running';
  },

  // `pixels`: the canvas's RGBA pixels, a view of the program's memory, of which only the
  // rectangles in `rects` (x, y, width, height each) changed; none when the picture is unchanged.
  present(pixels, width, height, rects) {
    if (this.state === 'loading') this.state = 'running';
    if (rects.length > 0) {
      // The program's pixels stay where they are until its memory grows.
      let picture = this.picture;
      if (!picture || picture.data.buffer !== pixels.buffer ||
          picture.data.byteOffset !== pixels.byteOffset || picture.width !== width ||
          picture.height !== height) {
        const all = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
        picture = new ImageData(all, width, height);
        this.picture = picture;
      }
      for (let i = 0; i < rects.length; i += 4) {
        context.putImageData(picture, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      }
    }
    this.frames += 1;
    return new Promise((resolve) => {
      requestAnimationFrame(() => {
        if (this.hold) {
          this.frame = resolve;
        } else {
          resolve();
        }
      });
    });
  },

  setHold(on) {
    this.hold = on;
    if (on) return;
    if (this.frame) {
      const resolve = this.frame;
      this.frame = null;
      resolve();
    }
    this.wake();
  },

  async syncFiles() {
    if (!this.filesChanged) return;
    this.filesChanged = false;
    this.syncing = true;
    try {
      await saveFiles();
    } catch (error) {
      say('This browser did not keep the files: changes are lost at a reload.');
    }
    this.syncing = false;
  },

  textEntry(on) {
    this.typing = on;
    updateInputMode();
  },

  recordingFailed(reason) {
    stopRecording(false);
    say('The recording stopped: ' + reason);
  },

  // A line about the files, from the program's start; `shipped` names a shipped file to offer
  // for download ('' for none).
  notice(text, shipped) {
    say(text);
    if (!shipped) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Download the shipped ' + shipped;
    button.addEventListener('click', () => {
      download(new Blob([FS.readFile(SHIPPED + '/' + shipped)]), shipped);
      focusKeys();
    });
    statusLine.append(' ', button);
  },

  report(state, detail) {
    this.state = state;
    if (state === 'ended') {
      say('VELORIN has ended. Reload the page to start it again.');
    } else if (state === 'fatal') {
      document.getElementById('fatal-message').textContent = detail;
      document.getElementById('fatal').hidden = false;
      say('VELORIN stopped.');
    } else if (state === 'refused') {
      say('The address is refused: ' + detail + '.');
    }
    this.syncFiles().catch(() => {});
  },
};
window.velorinHost = velorinHost;

// For tests and tools: true while the program waits for a key and none is queued (and its files
// are saved), or once it has ended.
window.velorinIdle = () =>
  (velorinHost.state === 'waiting' && velorinHost.keys.length === 0 && !velorinHost.syncing) ||
  ['ended', 'fatal', 'refused'].includes(velorinHost.state);

// --- files ---

function saveFiles() {
  return new Promise((resolve, reject) => {
    FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
  });
}

function mountFiles() {
  FS.mkdir(WORK);
  FS.mount(IDBFS, {}, WORK);
  addRunDependency('velorin-files');
  FS.syncfs(true, (error) => {
    if (error) say('This browser does not keep files: changes are lost at a reload.');
    watchFileChanges();
    removeRunDependency('velorin-files');
  });
}

// Every change to a file passes one of these calls, so a wait needs no look at the folder to
// know whether there is anything to save. Pictures and recordings made in /tmp are not kept.
function watchFileChanges() {
  const pathOf = {
    write: (stream) => stream.path,
    ftruncate: (fd) => (FS.getStream(fd) || {}).path,
  };
  for (const name of ['write', 'rename', 'unlink', 'truncate', 'ftruncate', 'mknod', 'rmdir']) {
    const call = FS[name];
    FS[name] = (...args) => {
      const path = pathOf[name] ? pathOf[name](args[0]) : args[0];
      if (typeof path !== 'string' || !path.startsWith('/tmp/')) velorinHost.filesChanged = true;
      return call.apply(FS, args);
    };
  }
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function restartWith(change) {
  change();
  try {
    await saveFiles();
  } catch (error) {
    say('The files could not be saved in this browser.');
    return;
  }
  location.reload();
}

function useShippedFiles() {
  return restartWith(() => {
    for (const name of ['VELORIN5.DAT', 'tracks.csv']) {
      FS.writeFile(WORK + '/' + name, FS.readFile(SHIPPED + '/' + name));
    }
  });
}

const fileInput = document.getElementById('file-input');
let loadingName = null;

document.querySelectorAll('[data-load]').forEach((button) => {
  button.addEventListener('click', () => {
    loadingName = button.dataset.load;
    fileInput.value = '';
    fileInput.click();
  });
});

fileInput.addEventListener('change', async () => {
  const file = fileInput.files[0];
  if (!file || !loadingName) return;
  if (file.size > MAX_LOADED_FILE_BYTES) {
    say(file.name + ' is larger than 64 MiB: not loaded.');
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const name = loadingName;
  const problem = loadedFileProblem(name, bytes);
  if (problem) {
    say(file.name + ' is not loaded, the ' + name + ' in use stays: ' + problem);
    return;
  }
  say('Loading ' + file.name + ' as ' + name + '…');
  await restartWith(() => FS.writeFile(WORK + '/' + name, bytes));
});

// What the program would stop with on `bytes` as the file `name` (its error line), or '' when it
// takes them. The file is tried in a folder of its own, so the one in use stays until then.
function loadedFileProblem(name, bytes) {
  const folder = '/check';
  const changed = velorinHost.filesChanged;
  try {
    if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
    FS.writeFile(folder + '/' + name, bytes);
    return Module.UTF8ToString(Module._velorinCheckFile(name === 'tracks.csv' ? 1 : 0));
  } catch (error) {
    return '';  // a program that cannot try it finds out when it starts with it
  } finally {
    try {
      FS.unlink(folder + '/' + name);
    } catch (error) {
      // nothing was written
    }
    velorinHost.filesChanged = changed;  // nothing of the program's own files changed
  }
}

document.querySelectorAll('[data-download]').forEach((button) => {
  button.addEventListener('click', () => {
    const name = button.dataset.download;
    try {
      download(new Blob([FS.readFile(WORK + '/' + name)]), name);
    } catch (error) {
      say('There is no ' + name + ' yet.');
    }
  });
});

document.getElementById('shipped').addEventListener('click', useShippedFiles);
document.getElementById('fatal-shipped').addEventListener('click', useShippedFiles);
document.getElementById('fatal-restart').addEventListener('click', () => location.reload());

// --- the zone ---

// Every local time of the page (the program's clock, the offset from UT it starts with, the
// names of saved pictures) is read through wallClockAt, in the zone chosen in the Site panel, or
// the browser's when none is.

// The browser's own name of the zone `name` ('australia/sydney': 'Australia/Sydney'), or null
// when it knows no such zone.
function knownZone(name) {
  try {
    return new Intl.DateTimeFormat('en', { timeZone: name }).resolvedOptions().timeZone;
  } catch (error) {
    return null;
  }
}

const browserZone = new Intl.DateTimeFormat().resolvedOptions().timeZone || '';
const storedZone = localStorage.getItem(ZONE_KEY);
const chosenZone = storedZone === null ? null : knownZone(storedZone);
const zoneFormat = chosenZone && new Intl.DateTimeFormat('en-US', {
  timeZone: chosenZone, hourCycle: 'h23', era: 'short', year: 'numeric', month: 'numeric',
  day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric',
});

// The wall clock at the instant `posix_ms`: { year, month, day, hour, minute, second (with its
// fraction), utOffset_min (the minutes to add to get UT, as Date's getTimezoneOffset counts) },
// or null for an instant no Date can hold.
function wallClockAt(posix_ms) {
  const date = new Date(posix_ms);
  if (Number.isNaN(date.getTime())) return null;
  if (!zoneFormat) {
    return {
      year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate(),
      hour: date.getHours(), minute: date.getMinutes(),
      second: date.getSeconds() + date.getMilliseconds() / 1000,
      utOffset_min: Math.round(date.getTimezoneOffset()),
    };
  }
  const field = {};
  for (const { type, value } of zoneFormat.formatToParts(date)) field[type] = value;
  const number = (type) => Number(field[type]);
  const year = field.era === 'BC' ? 1 - number('year') : number('year');
  const wall = new Date(0);
  wall.setUTCFullYear(year, number('month') - 1, number('day'));
  wall.setUTCHours(number('hour'), number('minute'), number('second'));
  const whole_ms = date.getTime() - (((date.getTime() % 1000) + 1000) % 1000);
  const clock = {
    year, month: number('month'), day: number('day'), hour: number('hour'),
    minute: number('minute'), second: number('second') + (date.getTime() - whole_ms) / 1000,
    utOffset_min: Math.round((whole_ms - wall.getTime()) / 60000),
  };
  // At the ends of Date's range the wall clock may lie beyond it.
  return Object.values(clock).every(Number.isFinite) ? clock : null;
}

const zoneInput = document.getElementById('zone');
const zoneNote = document.getElementById('zone-note');

function showZone() {
  zoneInput.value = chosenZone || '';
  zoneInput.placeholder = browserZone;
  if (storedZone !== null && !chosenZone) {
    zoneNote.textContent = `This browser knows no zone "${storedZone}": the times follow ` +
      `the browser's zone, ${browserZone}.`;
  } else if (chosenZone) {
    zoneNote.textContent = `The times follow ${chosenZone}; the browser's zone is ${browserZone}.`;
  } else {
    zoneNote.textContent = `The times follow the browser's zone, ${browserZone}.`;
  }
  if (Intl.supportedValuesOf) {
    const list = document.getElementById('zones');
    for (const zone of Intl.supportedValuesOf('timeZone')) list.append(new Option(zone));
  }
}

function rememberZone() {
  const typed = zoneInput.value.trim();
  if (typed === '') {
    localStorage.removeItem(ZONE_KEY);
    location.reload();
    return;
  }
  const zone = knownZone(typed);
  if (!zone) {
    zoneNote.textContent = `"${typed}" is no time zone this browser knows: ` +
      'give one from the list, such as Europe/Berlin.';
    return;
  }
  localStorage.setItem(ZONE_KEY, zone);
  location.reload();
}

document.getElementById('zone-save').addEventListener('click', rememberZone);
zoneInput.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') rememberZone();
});
document.getElementById('zone-browser').addEventListener('click', () => {
  localStorage.removeItem(ZONE_KEY);
  location.reload();
});
showZone();

// --- site ---

const latitudeInput = document.getElementById('latitude');
const longitudeInput = document.getElementById('longitude');
const siteNote = document.getElementById('site-note');

function savedSite() {
  try {
    const site = JSON.parse(localStorage.getItem(SITE_KEY) || 'null');
    if (site && Number.isFinite(site.latitude) && Number.isFinite(site.longitude)) return site;
  } catch (error) {
    // an unreadable entry counts as none
  }
  return null;
}

function showSite() {
  const site = savedSite();
  latitudeInput.value = site ? String(site.latitude) : '';
  longitudeInput.value = site ? String(site.longitude) : '';
  siteNote.textContent = site ? '' : 'No site is set: the transit page (key N) shows no altitudes.';
}

function rememberSite(latitude, longitude) {
  if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180)) {
    siteNote.textContent = 'A latitude from -90 to 90 and a longitude from -180 to 180, please.';
    return;
  }
  localStorage.setItem(SITE_KEY, JSON.stringify({ latitude, longitude }));
  location.reload();
}

function numberTyped(input) {
  const text = input.value.trim().replace(',', '.');
  return /^[+-]?(\d+\.?\d*|\.\d+)$/.test(text) ? Number(text) : NaN;
}

document.getElementById('site-save').addEventListener('click', () => {
  rememberSite(numberTyped(latitudeInput), numberTyped(longitudeInput));
});
document.getElementById('site-locate').addEventListener('click', () => {
  if (!navigator.geolocation) {
    siteNote.textContent = 'This browser cannot tell its location.';
    return;
  }
  siteNote.textContent = 'Asking the browser for its location…';
  navigator.geolocation.getCurrentPosition(
    (position) => {
      const round = (value) => Math.round(value * 10000) / 10000;
      rememberSite(round(position.coords.latitude), round(position.coords.longitude));
    },
    (error) => {
      siteNote.textContent = 'No location: ' + error.message;
    },
    { timeout: 20000 },
  );
});
document.getElementById('site-clear').addEventListener('click', () => {
  localStorage.removeItem(SITE_KEY);
  location.reload();
});
showSite();

// --- panels, full screen, pictures ---

function focusKeys() {
  keyInput.focus({ preventScroll: true });
}

// One panel at a time, so that a phone keeps room for the screen.
const PANELS = [['files-button', 'files'], ['site-button', 'site'], ['help-button', 'help']];
for (const [buttonId, panelId] of PANELS) {
  const button = document.getElementById(buttonId);
  const panel = document.getElementById(panelId);
  button.addEventListener('click', () => {
    const open = panel.hidden;
    for (const [otherButton, otherPanel] of PANELS) {
      document.getElementById(otherPanel).hidden = true;
      document.getElementById(otherButton).setAttribute('aria-expanded', 'false');
    }
    panel.hidden = !open;
    button.setAttribute('aria-expanded', String(open));
    if (!open) focusKeys();
  });
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch(() => say('This browser refused full screen.'));
  }
  focusKeys();
}

function timedName(extension) {
  const now = wallClockAt(Date.now());
  const two = (n) => String(Math.floor(n)).padStart(2, '0');
  return 'velorin-' + now.year + two(now.month) + two(now.day) +
    '-' + two(now.hour) + two(now.minute) + two(now.second) + '.' + extension;
}

// A file the program wrote into /tmp, handed to the browser as a download.
function downloadMade(path, type, extension) {
  const bytes = FS.readFile(path);
  FS.unlink(path);
  download(new Blob([bytes], { type }), timedName(extension));
}

// The shown screen as the program writes it: 640 x 350 (the window's Ctrl+F5) or 1280 x 960
// (as with --aspect), each with the shape of its pixels in its pHYs chunk.
function savePicture(fourByThree) {
  if (typeof Module._velorinSavePicture !== 'function') return;
  // Called directly: ccall would wait for the program's own wait to end.
  const result = Module._velorinSavePicture(fourByThree ? 1 : 0);
  if (result === 0) {
    downloadMade(PICTURE, 'image/png', 'png');
  } else {
    say(result === 1 ? 'There is no screen to save.' : 'The picture could not be made.');
  }
}

const recordButton = document.getElementById('record');
let recording = false;

function showRecording(on) {
  recording = on;
  recordButton.setAttribute('aria-pressed', String(on));
  recordButton.textContent = on ? 'Stop GIF' : 'Record GIF';
}

// Every picture the program shows from now on, as --record --aspect makes them: 640 x 480,
// a frame of 1/10 s for each change.
function startRecording() {
  if (typeof Module._velorinStartRecording !== 'function') return;
  const result = Module._velorinStartRecording(1);
  if (result !== 0) {
    say(result === 1 ? 'There is no screen to record.' : 'The recording could not be started.');
    return;
  }
  showRecording(true);
  say('Recording…');
}

function stopRecording(keep = true) {
  if (!recording) return;
  showRecording(false);
  const frames = keep ? Module._velorinStopRecording() : -1;
  if (frames > 0) {
    downloadMade(RECORDING, 'image/gif', 'gif');
    say('Recorded ' + frames + (frames === 1 ? ' frame.' : ' frames.'));
  } else if (keep) {
    say('The recording could not be finished.');
  }
  try {
    FS.unlink(RECORDING);
  } catch (error) {
    // handed over already
  }
}

document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
document.getElementById('screenshot').addEventListener('click', () => {
  savePicture(true);
  focusKeys();
});
recordButton.addEventListener('click', () => {
  if (recording) stopRecording(); else startRecording();
  focusKeys();
});

// The largest 4:3 area of the screen's area, the 640 x 350 pixels stretched over it (as on an
// EGA monitor, whose pixels were 1.37 times as tall as wide).
function fitScreen() {
  let width = screenArea.clientWidth;
  let height = screenArea.clientHeight;
  if (width * 3 > height * 4) {
    width = (height * 4) / 3;
  } else {
    height = (width * 3) / 4;
  }
  canvas.style.width = Math.floor(width) + 'px';
  canvas.style.height = Math.floor(height) + 'px';
}
new ResizeObserver(fitScreen).observe(screenArea);
fitScreen();

// --- the command keys ---

// Shown on a touch screen until a physical keyboard is used, or as the Keys button last set.
const coarsePointer = matchMedia('(pointer: coarse)');
const keysButton = document.getElementById('keys-button');
let physicalKeyboard = false;

function padWanted() {
  const choice = localStorage.getItem(PAD_KEY);
  if (choice === 'on' || choice === 'off') return choice === 'on';
  return coarsePointer.matches && !physicalKeyboard;
}

function showPad() {
  const shown = padWanted();
  pad.hidden = !shown;
  stage.classList.toggle('with-pad', shown);
  keysButton.setAttribute('aria-pressed', String(shown));
  updateInputMode();
}

// With the command keys shown, the system keyboard comes up only where typing is asked for.
function updateInputMode() {
  keyInput.inputMode = pad.hidden || velorinHost.typing ? 'text' : 'none';
}

keysButton.addEventListener('click', () => {
  localStorage.setItem(PAD_KEY, pad.hidden ? 'on' : 'off');
  showPad();
  focusKeys();
});
coarsePointer.addEventListener('change', showPad);

pad.addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button) return;
  const code = button.dataset.code ? Number(button.dataset.code) : button.dataset.key.charCodeAt(0);
  velorinHost.push(code);
});
// The keys take no focus, so that the system keyboard stays as it is.
for (const type of ['pointerdown', 'mousedown']) {
  pad.addEventListener(type, (event) => event.preventDefault());
}

// --- keyboard ---

const CONTROL_KEYS = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
// Character 0 and the PC scan code: 256 + the code.
const SCAN_CODES = {
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80,
  PageDown: 81, Insert: 82, Delete: 83,
};

function pushText(text) {
  for (const character of text) {
    const code = Module._velorinCp437(character.codePointAt(0));
    if (code >= 32) velorinHost.push(code);
  }
}

function isOtherField(target) {
  return target !== keyInput && target instanceof HTMLElement &&
    (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));
}

// Keys that no system keyboard of a touch screen sends.
const PHYSICAL_ONLY = new Set(['Escape', 'Tab', ...Object.keys(SCAN_CODES), 'F11', 'F12']);

function notePhysicalKey(event) {
  if (physicalKeyboard || event.key === 'Unidentified' || event.keyCode === 229) return;
  if (keyInput.inputMode === 'none' || PHYSICAL_ONLY.has(event.key)) {
    physicalKeyboard = true;
    showPad();
  }
}

window.addEventListener('keydown', (event) => {
  if (isOtherField(event.target)) return;
  notePhysicalKey(event);
  if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
    event.preventDefault();
    if (!event.repeat) toggleFullscreen();
    return;
  }
  // The window's picture key; in a browser also its hard reload, which it must not do here.
  if (event.key === 'F5' && event.ctrlKey) {
    event.preventDefault();
    if (!event.repeat) savePicture(false);
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return;
  if (event.key in CONTROL_KEYS) {
    velorinHost.push(CONTROL_KEYS[event.key]);
  } else if (event.key in SCAN_CODES) {
    velorinHost.push(256 + SCAN_CODES[event.key]);
  } else if (event.target !== keyInput && [...event.key].length === 1) {
    // Focus was elsewhere on the page: the character would reach no text field.
    pushText(event.key);
    focusKeys();
  } else {
    return;  // typed characters arrive as input to the key field
  }
  event.preventDefault();
}, true);

// What a system keyboard sends as editing rather than as keys (Android's send key code 229 and
// then this): typed text, Backspace, Enter.
keyInput.addEventListener('beforeinput', (event) => {
  if (event.inputType === 'insertCompositionText') return;  // not to be cancelled; see below
  event.preventDefault();
  if (event.inputType === 'insertText' && event.data) {
    pushText(event.data);
  } else if (event.inputType === 'deleteContentBackward') {
    velorinHost.push(CONTROL_KEYS.Backspace);
  } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
    velorinHost.push(CONTROL_KEYS.Enter);
  }
});

// A composition (a word a keyboard suggests while it is typed) goes to the program as it
// changes: Backspaces for what it took back, then what it added.
let composed = '';

function sendComposition(text) {
  const old = [...composed];
  const now = [...text];
  let same = 0;
  while (same < old.length && same < now.length && old[same] === now[same]) same += 1;
  for (let i = same; i < old.length; i += 1) velorinHost.push(CONTROL_KEYS.Backspace);
  pushText(now.slice(same).join(''));
  composed = text;
}

keyInput.addEventListener('compositionstart', () => {
  composed = '';
});
keyInput.addEventListener('compositionupdate', (event) => sendComposition(event.data || ''));
keyInput.addEventListener('compositionend', (event) => {
  sendComposition(event.data || '');
  composed = '';
  keyInput.value = '';
});

// A tap or click on the screen gives the key field the focus from within the tap, as iOS asks
// before it brings up its keyboard; the press itself must not take the focus away first.
screenArea.addEventListener('mousedown', (event) => event.preventDefault());
screenArea.addEventListener('click', focusKeys);
document.addEventListener('pointerdown', (event) => {
  if (event.pointerType === 'touch' && physicalKeyboard) {
    physicalKeyboard = false;
    showPad();
  }
}, true);
window.addEventListener('focus', focusKeys);
showPad();
focusKeys();

// --- offline and installed ---

if ('serviceWorker' in navigator && window.isSecureContext) {
  const hadWorker = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadWorker) say('A new version of VELORIN is ready: it starts at the next reload.');
  });
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {
      say('This browser keeps no copy of VELORIN: it needs the network to start.');
    });
  });
}

// --- tests ---

// Keeps the program suspended (true) while a test queues a whole script, as a headless run
// has all of its keys from the start.
window.velorinHold = (on) => velorinHost.setHold(on);
window.velorinQueue = (keys) => keys.forEach((key) => velorinHost.push(key));
window.velorinQueued = () => velorinHost.keys.length;
window.velorinStats = () => ({
  typing: velorinHost.typing,
  inputMode: keyInput.inputMode,
  frames: velorinHost.frames,
  firstWait_ms: velorinHost.firstWait_ms,
  state: velorinHost.state,
});

// --- the program ---

var Module = {
  preRun: [mountFiles],
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => velorinHost.report('fatal', 'VELORIN stopped: ' + what),
};
window.Module = Module;

const program = document.createElement('script');
program.src = 'velorin.js';
program.onerror = () => say('velorin.js could not be loaded.');
document.body.appendChild(program);
