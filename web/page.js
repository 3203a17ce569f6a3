// The page around the VELORIN program (velorin.js and velorin.wasm, built with emscripten).
// `velorinHost` is the JavaScript half of the program's web host (src/platform/web/WebHost.h):
// the program pulls keys from its queue, puts its pixels on the canvas and awaits its promises
// whenever it waits, so the browser runs on while it does. The program's files live in /velorin,
// a folder kept in IndexedDB; the shipped ones are built in under /shipped.
'use strict';

const WORK = '/velorin';
const SHIPPED = '/shipped';
const MAX_LOADED_FILE_BYTES = 64 << 20;  // the program's own limit for an input file
const SITE_KEY = 'velorin.site';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const stage = document.getElementById('stage');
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
  frames: 0,
  syncing: false,
  filesChanged: false, // the program changed a file since the last save
  firstWait_ms: null,  // when the program first waited for a key, from the page's start

  clockText() {
    return query.get('clock') || '';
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
      const all = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
      const picture = new ImageData(all, width, height);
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
// know whether there is anything to save.
function watchFileChanges() {
  for (const name of ['write', 'rename', 'unlink', 'truncate', 'ftruncate', 'mknod', 'rmdir']) {
    const call = FS[name];
    FS[name] = (...args) => {
      velorinHost.filesChanged = true;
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

// --- panels, full screen, screenshot ---

function focusKeys() {
  keyInput.focus({ preventScroll: true });
}

for (const [buttonId, panelId] of [['files-button', 'files'], ['site-button', 'site']]) {
  const button = document.getElementById(buttonId);
  const panel = document.getElementById(panelId);
  button.addEventListener('click', () => {
    panel.hidden = !panel.hidden;
    button.setAttribute('aria-expanded', String(!panel.hidden));
    if (panel.hidden) focusKeys();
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

document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
document.getElementById('screenshot').addEventListener('click', () => {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const name = 'velorin-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) +
    '-' + two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.png';
  canvas.toBlob((blob) => download(blob, name), 'image/png');
  focusKeys();
});

// The largest 4:3 area of the stage, the 640 x 350 pixels stretched over it (as on an EGA
// monitor, whose pixels were 1.37 times as tall as wide).
function fitScreen() {
  let width = stage.clientWidth;
  let height = stage.clientHeight;
  if (width * 3 > height * 4) {
    width = (height * 4) / 3;
  } else {
    height = (width * 3) / 4;
  }
  canvas.style.width = Math.floor(width) + 'px';
  canvas.style.height = Math.floor(height) + 'px';
}
new ResizeObserver(fitScreen).observe(stage);
fitScreen();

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

window.addEventListener('keydown', (event) => {
  if (isOtherField(event.target)) return;
  if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
    event.preventDefault();
    if (!event.repeat) toggleFullscreen();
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

keyInput.addEventListener('beforeinput', (event) => {
  event.preventDefault();
  if (event.inputType === 'insertText' && event.data) pushText(event.data);
});
keyInput.addEventListener('compositionend', (event) => {
  if (event.data) pushText(event.data);
  keyInput.value = '';
});

stage.addEventListener('pointerdown', () => setTimeout(focusKeys, 0));
window.addEventListener('focus', focusKeys);
focusKeys();

// --- tests ---

// Keeps the program suspended (true) while a test queues a whole script, as a headless run
// has all of its keys from the start.
window.velorinHold = (on) => velorinHost.setHold(on);
window.velorinQueue = (keys) => keys.forEach((key) => velorinHost.push(key));
window.velorinQueued = () => velorinHost.keys.length;
window.velorinStats = () => ({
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
