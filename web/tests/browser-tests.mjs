// The web version in a real browser (Debian's chromium, driven by playwright-core) against the
// native program: for each case of the golden screens (tests/golden/cases.tsv), the canvas after
// its key script must equal, byte for byte, the committed picture that the native tests compare
// the headless program with (tests/golden/NAME.png). Then a reload that keeps a changed UT
// offset, the animation's frame rate, a broken file that is not loaded, a broken data file and
// the way back, the server's refusal of a malformed address, a track kept current or kept as
// edited, and the load time, size and idle cost, which it reports.
//   node web/tests/browser-tests.mjs --native build/check/velorin --site build/web/site
//     [--out FOLDER] [--only NAME]
// Ends with "N passed, N failed"; exit status 1 when any failed.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { serve } from '../serve.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const options = { out: join(repo, 'build/web-tests'), only: null };
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
if (!options.native || !options.site) {
  console.error('usage: browser-tests.mjs --native VELORIN --site FOLDER [--out FOLDER] [--only NAME]');
  process.exit(2);
}
options.native = resolve(options.native);
options.site = resolve(options.site);

// The golden screens' table (its README says the form): the offset, the clock and the cases,
// each { name, keys, site } with keys in the key-script form of `velorin --headless --keys` and
// site [LAT, LON] or null.
function goldenTable() {
  const file = join(repo, 'tests/golden/cases.tsv');
  const table = { offset: null, clock: null, cases: [] };
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const fields = line.split('\t');
    if (fields.length === 2 && (fields[0] === 'offset' || fields[0] === 'clock')) {
      table[fields[0]] = fields[1];
    } else if (fields.length === 3 && fields[0] !== '') {
      table.cases.push({ name: fields[0], keys: fields[1], site: fields[2] ? fields[2].split(',') : null });
    } else {
      throw new Error(`${file}: cannot read the line ${JSON.stringify(line)}`);
    }
  }
  return table;
}
const GOLDEN = goldenTable();

// India has no daylight saving, so the offset the page seeds (-5.5) stays the same all year.
const TIME_ZONE = 'Asia/Kolkata';
const SEEDED_OFFSET = '-5.5';
if (GOLDEN.offset !== SEEDED_OFFSET) {
  throw new Error(`the golden screens' offset ${GOLDEN.offset} is not the ${SEEDED_OFFSET} of ${TIME_ZONE}`);
}
const SEEDED_SETTINGS = `Hours to add to local time to get UT\r\n${SEEDED_OFFSET} \r\n`;
const CLOCK = GOLDEN.clock;
const TIMEOUT_MS = 15000;

const NAMED_KEYS = {
  F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9',
  F10: 'F10', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};
const ESCAPES = { r: 'Enter', n: 'Enter', b: 'Backspace', e: 'Escape', t: 'Tab', '\\': '\\', '{': '{' };

// The script as browser actions: { press: KEY }, { text: CHARACTER } or { idle: N }.
function actionsOf(script) {
  const actions = [];
  for (let i = 0; i < script.length;) {
    if (script[i] === '\\') {
      const key = ESCAPES[script[i + 1]];
      if (!key) throw new Error(`unknown escape in ${script}`);
      actions.push(key.length > 1 ? { press: key } : { text: key });
      i += 2;
    } else if (script[i] === '{') {
      const close = script.indexOf('}', i);
      const token = script.slice(i + 1, close);
      const idle = /^idle (\d+)$/.exec(token);
      if (idle) {
        actions.push({ idle: Number(idle[1]) });
      } else if (NAMED_KEYS[token]) {
        actions.push({ press: NAMED_KEYS[token] });
      } else {
        throw new Error(`unknown token {${token}}`);
      }
      i = close + 1;
    } else {
      const character = String.fromCodePoint(script.codePointAt(i));
      actions.push({ text: character });
      i += character.length;
    }
  }
  return actions;
}

// --- the native side ---

const work = mkdtempSync(join(tmpdir(), 'velorin-web-tests-'));
let folders = 0;

function nativeFolder(files = {}) {
  const folder = join(work, `native-${++folders}`);
  mkdirSync(folder);
  writeFileSync(join(folder, 'VELORIN5.DAT'), readFileSync(join(repo, 'data/VELORIN5.DAT')));
  writeFileSync(join(folder, 'tracks.csv'), readFileSync(join(repo, 'data/tracks.csv')));
  writeFileSync(join(folder, 'velorin5.cfg'), SEEDED_SETTINGS);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
  return folder;
}

// The native screen after `keys`, as RGBA like a canvas's, and the error line if any.
function nativeScreen(folder, keys, site = null, more = []) {
  const siteOption = site ? ['--site', site.join(',')] : [];
  const result = spawnSync(options.native, ['--headless', '--keys', keys, '--clock', CLOCK,
    '--screenshot', 'screen.png', ...siteOption, ...more], { cwd: folder, encoding: 'utf8' });
  if (result.status !== 0 && result.status !== 1) {
    throw new Error(`native run of ${JSON.stringify(keys)}: status ${result.status} ${result.stderr}`);
  }
  const png = PNG.sync.read(readFileSync(join(folder, 'screen.png')));
  return { width: png.width, height: png.height, rgba: png.data, error: result.stderr.trim() };
}

// --- the browser side ---

let server;
let browser;
let baseUrl;

async function openPage(query = `?clock=${CLOCK}`, context = null) {
  const ownContext = context || await browser.newContext({
    timezoneId: TIME_ZONE,
    viewport: { width: 1024, height: 800 },
  });
  const page = await ownContext.newPage();
  page.on('pageerror', (error) => console.log(`  page error: ${error.message}`));
  await page.goto(baseUrl + query);
  await waitUntilIdle(page);
  return page;
}

function waitUntilIdle(page) {
  return page.waitForFunction(() => window.velorinIdle && window.velorinIdle(), null,
    { timeout: TIMEOUT_MS, polling: 20 });
}

// Types the whole script while the program is held, so that it finds the keys queued as a
// headless run does, then lets it run until it waits for more.
async function typeScript(page, script) {
  await page.evaluate(() => window.velorinHold(true));
  let queued = 0;
  for (const action of actionsOf(script)) {
    if (action.press) {
      await page.keyboard.press(action.press);
      queued += 1;
    } else if (action.idle !== undefined) {
      await page.evaluate((n) => window.velorinQueue(Array(n).fill(-2)), action.idle);
      queued += action.idle;
    } else if (/^[\x21-\x7e]$/.test(action.text)) {
      await page.keyboard.press(action.text);
      queued += 1;
    } else if (action.text === ' ') {
      await page.keyboard.press('Space');
      queued += 1;
    } else {
      await page.keyboard.insertText(action.text);
      queued += 1;
    }
  }
  await page.waitForFunction((n) => window.velorinQueued() === n, queued, { timeout: TIMEOUT_MS });
  await page.evaluate(() => window.velorinHold(false));
  await waitUntilIdle(page);
}

async function canvasScreen(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < image.data.length; i += 0x8000) {
      text += String.fromCharCode(...image.data.subarray(i, i + 0x8000));
    }
    return { width: image.width, height: image.height, data: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(data, 'base64') };
}

function savePng(file, screen) {
  const png = new PNG({ width: screen.width, height: screen.height });
  screen.rgba.copy(png.data);
  writeFileSync(file, PNG.sync.write(png));
}

// Nothing when equal, else what differs (and both pictures are kept in the output folder).
function difference(name, browserScreen, native) {
  if (browserScreen.width !== native.width || browserScreen.height !== native.height) {
    return `canvas ${browserScreen.width} x ${browserScreen.height}, native ${native.width} x ${native.height}`;
  }
  let count = 0;
  let first = null;
  for (let i = 0; i < native.rgba.length; i += 4) {
    for (let c = 0; c < 4; c += 1) {
      if (browserScreen.rgba[i + c] !== native.rgba[i + c]) {
        count += 1;
        if (!first) {
          const pixel = i / 4;
          first = `first at x ${pixel % native.width}, y ${Math.floor(pixel / native.width)}: ` +
            `canvas ${[...browserScreen.rgba.subarray(i, i + 4)]}, native ${[...native.rgba.subarray(i, i + 4)]}`;
        }
        break;
      }
    }
  }
  if (count === 0) return null;
  const file = name.replace(/[^A-Za-z0-9]+/g, '-');
  savePng(join(options.out, `${file}-browser.png`), browserScreen);
  savePng(join(options.out, `${file}-native.png`), native);
  return `${count} pixels differ, ${first}`;
}

// --- the tests ---

const results = [];
const figures = [];

async function test(name, body) {
  if (options.only && !name.includes(options.only)) return;
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok    ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL  ${name}: ${error.message}`);
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Types a site into the page's site panel; the page starts again with it.
async function typeSite(page, [latitude, longitude]) {
  await page.click('#site-button');
  await page.fill('#latitude', latitude);
  await page.fill('#longitude', longitude);
  await Promise.all([page.waitForEvent('load'), page.click('#site-save')]);
  await waitUntilIdle(page);
}

// The committed picture of a golden screen, as RGBA like a canvas's.
function goldenScreen(name) {
  const png = PNG.sync.read(readFileSync(join(repo, 'tests/golden', `${name}.png`)));
  return { width: png.width, height: png.height, rgba: png.data };
}

async function screenTest(testCase) {
  await test(`screen: ${testCase.name}`, async () => {
    const native = goldenScreen(testCase.name);
    const page = await openPage();
    try {
      if (testCase.site) await typeSite(page, testCase.site);
      await typeScript(page, testCase.keys);
      const differs = difference(testCase.name, await canvasScreen(page), native);
      check(!differs, differs);
    } finally {
      await page.context().close();
    }
  });
}

async function main() {
  mkdirSync(options.out, { recursive: true });
  server = await serve(options.site);
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath });

  await test('the page shows the title screen within 1 s of loading', async () => {
    const page = await openPage();
    const stats = await page.evaluate(() => window.velorinStats());
    await page.screenshot({ path: join(options.out, 'page-title.png') });
    await page.context().close();
    figures.push(`title screen waiting for its answer ${Math.round(stats.firstWait_ms)} ms after the page's start`);
    check(stats.firstWait_ms < 1000, `${Math.round(stats.firstWait_ms)} ms`);
  });

  await test('the keyboard has the focus at load, and Screenshot saves the canvas', async () => {
    const page = await openPage();
    try {
      check(await page.evaluate(() => document.activeElement.id) === 'keys', 'no focus');
      const saved = page.waitForEvent('download');
      await page.click('#screenshot');
      const download = await saved;
      check(/^velorin-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()), download.suggestedFilename());
      const png = PNG.sync.read(readFileSync(await download.path()));
      const differs = difference('screenshot button', await canvasScreen(page),
        { width: png.width, height: png.height, rgba: png.data });
      check(!differs, differs);
      check(await page.evaluate(() => document.activeElement.id) === 'keys', 'focus lost');
    } finally {
      await page.context().close();
    }
  });

  await test('the .wasm is at most 1 MB', async () => {
    const size = statSync(join(options.site, 'velorin.wasm')).size;
    const js = statSync(join(options.site, 'velorin.js')).size;
    figures.push(`velorin.wasm ${size} bytes, velorin.js ${js} bytes`);
    check(size <= 1_000_000, `${size} bytes`);
  });

  for (const testCase of GOLDEN.cases) await screenTest(testCase);

  // The saved -3 is no longer the browser's -5.5: the title screen names both and offers -5.5.
  await test('a reload keeps a changed UT offset', async () => {
    const folder = nativeFolder();
    nativeScreen(folder, String.raw`-3\r`);
    const native = nativeScreen(folder, '', null, ['--computer-offset', '-5.5']);
    const page = await openPage();
    try {
      await typeScript(page, String.raw`-3\r`);
      await page.reload();
      await waitUntilIdle(page);
      const differs = difference('reloaded title', await canvasScreen(page), native);
      check(!differs, differs);
    } finally {
      await page.context().close();
    }
  });

  await test('the animation reaches the display frame rate', async () => {
    const page = await openPage();
    try {
      const display_hz = await page.evaluate(() => new Promise((done) => {
        let frames = 0;
        const start = performance.now();
        const count = () => {
          frames += 1;
          if (performance.now() - start < 1000) requestAnimationFrame(count);
          else done((frames * 1000) / (performance.now() - start));
        };
        requestAnimationFrame(count);
      }));
      await page.keyboard.press('Enter');
      await waitUntilIdle(page);
      for (const key of ['A', '1', 'Enter']) await page.keyboard.press(key);
      await page.waitForTimeout(300);
      const before = await page.evaluate(() => [window.velorinStats().frames, performance.now()]);
      await page.waitForTimeout(2000);
      const after = await page.evaluate(() => [window.velorinStats().frames, performance.now()]);
      await page.keyboard.press('Enter');
      await waitUntilIdle(page);
      const fps = ((after[0] - before[0]) * 1000) / (after[1] - before[1]);
      figures.push(`animation ${fps.toFixed(1)} frames/s on a display of ${display_hz.toFixed(1)} Hz`);
      check(fps >= display_hz * 0.9, `${fps.toFixed(1)} frames/s at ${display_hz.toFixed(1)} Hz`);
    } finally {
      await page.context().close();
    }
  });

  // Following the clock the program wakes at the clock's changes and the page draws one frame a
  // second; with a time set or stepped it waits for a key alone and the page draws nothing (a
  // blinking caret in the key field, even an invisible one, drew two frames a second).
  const idleCases = [
    { situation: 'in the view following the clock', keys: [], maxFrames: 4 },
    { situation: 'with the time stepped', keys: ['m'], maxFrames: 1 },
  ];
  for (const { situation, keys, maxFrames } of idleCases) {
    await test(`idle with the tab open ${situation}: no busy loop, no needless frames`, async () => {
      const page = await openPage('');
      try {
        await page.keyboard.press('Enter');
        for (const key of keys) await page.keyboard.press(key);
        await waitUntilIdle(page);
        await page.waitForTimeout(500);
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Performance.enable');
        const metric = async () => {
          const { metrics } = await cdp.send('Performance.getMetrics');
          const value = (name) => metrics.find((m) => m.name === name).value;
          return { task_s: value('TaskDuration'), at_s: value('Timestamp') };
        };
        await browser.startTracing(page, { categories: ['blink', 'cc'] });
        const start = await metric();
        await page.waitForTimeout(3000);
        const end = await metric();
        const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
        // The page's frames: the renderer's main-thread frames (the browser's own are not these).
        const frames = events.filter((e) => e.name === 'WebFrameWidgetImpl::BeginMainFrame' &&
          e.ph !== 'E').length;
        const busy = (end.task_s - start.task_s) / (end.at_s - start.at_s);
        figures.push(`idle ${situation}: the page busy ${(busy * 100).toFixed(2)} % of the ` +
          `time, ${frames} frames in 3 s`);
        check(busy < 0.05, `busy ${(busy * 100).toFixed(2)} %`);
        check(frames <= maxFrames, `${frames} frames in 3 s, at most ${maxFrames} expected`);
      } finally {
        await page.context().close();
      }
    });
  }

  await test('the browser location is asked for only on the button, and remembered', async () => {
    const native = nativeScreen(nativeFolder(), String.raw`\rN`, ['48.8566', '2.3522']);
    const context = await browser.newContext({
      timezoneId: TIME_ZONE,
      geolocation: { latitude: 48.8566, longitude: 2.3522 },
      permissions: ['geolocation'],
    });
    await context.addInitScript(() => {
      window.locationRequests = 0;
      const ask = navigator.geolocation.getCurrentPosition.bind(navigator.geolocation);
      navigator.geolocation.getCurrentPosition = (...args) => {
        window.locationRequests += 1;
        return ask(...args);
      };
    });
    const page = await openPage(`?clock=${CLOCK}`, context);
    try {
      check(await page.evaluate(() => window.locationRequests) === 0, 'asked at load');
      await page.click('#site-button');
      await Promise.all([page.waitForEvent('load'), page.click('#site-locate')]);
      await waitUntilIdle(page);
      await page.reload();
      await waitUntilIdle(page);
      check(await page.evaluate(() => window.locationRequests) === 0, 'asked again after the reload');
      await typeScript(page, String.raw`\rN`);
      const differs = difference('located site', await canvasScreen(page), native);
      check(!differs, differs);
    } finally {
      await context.close();
    }
  });

  // The data file's longitude of the Great Red Spot with a NUL in it: the error line quotes it.
  const shippedData = readFileSync(join(repo, 'data/VELORIN5.DAT'), 'latin1');
  const brokenData = Buffer.from(shippedData.replace('GRS,-22,40,', 'GRS,-22,4\0O,'), 'latin1');
  const ownData = Buffer.from(shippedData.replace('GRS,-22,40,', 'GRS,-22,200,'), 'latin1');
  check(!brokenData.equals(ownData) && ownData.toString('latin1') !== shippedData, 'no GRS line');

  async function loadFile(page, name, buffer) {
    const chooser = page.waitForEvent('filechooser');
    await page.click(`[data-load="${name}"]`);
    await (await chooser).setFiles({ name: 'mine.dat', mimeType: 'text/plain', buffer });
  }

  await test('a broken file is not loaded: the one in use stays, and the whole error is shown', async () => {
    const own = nativeScreen(nativeFolder({ 'VELORIN5.DAT': ownData }), String.raw`\r`);
    const broken = nativeScreen(nativeFolder({ 'VELORIN5.DAT': brokenData }), String.raw`\r`);
    const page = await openPage();
    try {
      await page.click('#files-button');
      await page.screenshot({ path: join(options.out, 'page-files.png') });
      await loadFile(page, 'VELORIN5.DAT', ownData);
      await page.waitForEvent('load');
      await waitUntilIdle(page);
      await page.click('#files-button');
      await loadFile(page, 'VELORIN5.DAT', brokenData);
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('not loaded'));
      const status = await page.textContent('#status');
      const line = broken.error.split('\n')[0];
      check(line.endsWith('"4\\x00O")') && status.endsWith(line), `page says "${status}", native "${line}"`);
      await page.reload();
      await waitUntilIdle(page);
      await typeScript(page, String.raw`\r`);
      check(!(await page.isVisible('#fatal')), 'stopped on the broken file');
      const differs = difference('own data file kept', await canvasScreen(page), own);
      check(!differs, differs);
    } finally {
      await page.context().close();
    }
  });

  await test('a broken data file in use shows its whole error and the way back', async () => {
    const native = nativeScreen(nativeFolder({ 'VELORIN5.DAT': brokenData }), String.raw`\r`);
    const title = nativeScreen(nativeFolder(), '');
    const page = await openPage();
    try {
      // A file that became unusable in the browser's store (loading refuses a broken one).
      await page.evaluate(async (bytes) => {
        FS.writeFile('/velorin/VELORIN5.DAT', new Uint8Array(bytes));
        await saveFiles();
      }, [...brokenData]);
      await page.reload();
      await waitUntilIdle(page);
      await typeScript(page, String.raw`\r`);
      const differs = difference('broken data file', await canvasScreen(page), native);
      check(!differs, differs);
      check(await page.isVisible('#fatal'), 'no fatal panel');
      const message = await page.textContent('#fatal-message');
      check(message.endsWith('"4\\x00O")') && native.error.includes(message),
        `page says "${message}", native "${native.error}"`);
      await page.screenshot({ path: join(options.out, 'page-fatal.png') });
      await page.reload();
      await waitUntilIdle(page);
      await typeScript(page, String.raw`\r`);
      check(await page.isVisible('#fatal'), 'the broken file was not kept');
      await page.click('#fatal-shipped');
      await page.waitForEvent('load');
      await waitUntilIdle(page);
      const back = difference('after the way back', await canvasScreen(page), title);
      check(!back, back);
      await typeScript(page, String.raw`\r`);
      check(!(await page.isVisible('#fatal')), 'still stopped with the shipped files');
    } finally {
      await page.context().close();
    }
  });

  await test('a track left as shipped follows the shipped one; an edited one is kept', async () => {
    const shipped = readFileSync(join(repo, 'data/tracks.csv'), 'utf8');
    const older = 'feature,date,longitude_deg,source\nGRS,2025-01-01,60,JUPOS\n';
    const edited = older + 'GRS,2026-02-01,68,observed\n';
    const page = await openPage();
    try {
      // Puts the user's copy and the folder's record in place, then starts the page again.
      const restartWith = async (tracks, record) => {
        await page.evaluate(([tracks, record]) => new Promise((done, fail) => {
          FS.writeFile('/velorin/tracks.csv', tracks);
          FS.writeFile('/velorin/.velorin-shipped', record);
          FS.syncfs(false, (error) => (error ? fail(error) : done()));
        }), [tracks, record]);
        await page.reload();
        await waitUntilIdle(page);
      };
      const userTracks = () =>
        page.evaluate(() => new TextDecoder().decode(FS.readFile('/velorin/tracks.csv')));
      const status = () => page.textContent('#status');

      await restartWith(older, `tracks.csv ${fnv1a(older)}\n`);
      check(await userTracks() === shipped, 'a copy left as shipped is not replaced');
      check((await status()).includes('tracks.csv is now the newly shipped one'), await status());

      await restartWith(edited, `tracks.csv ${fnv1a(older)}\n`);
      check(await userTracks() === edited, 'the edited copy is replaced');
      check((await status()).includes('A new tracks.csv is shipped; yours has edits of its own'),
        await status());
      const download = page.waitForEvent('download');
      await page.click('#status button');
      const saved = readFileSync(await (await download).path(), 'utf8');
      check(saved === shipped, 'the download is not the shipped track');

      await page.reload();
      await waitUntilIdle(page);
      check(!(await status()).includes('A new tracks.csv'), `said again: ${await status()}`);
      check(await userTracks() === edited, 'the edited copy is replaced at the next start');
    } finally {
      await page.context().close();
    }
  });

  await test('the server answers a malformed address with 400 and goes on', async () => {
    const { get } = await import('node:http');
    const status = (path) => new Promise((done, fail) => {
      get({ host: '127.0.0.1', port: server.address().port, path }, (response) => {
        response.resume();
        response.on('end', () => done(response.statusCode));
      }).on('error', fail);
    });
    for (const [path, expected] of [['/%', 400], ['/%E0%A4%A', 400], ['/%00', 400],
      ['/index.html', 200], ['/%2e%2e/%2e%2e/etc/passwd', 404]]) {
      const got = await status(path);
      check(got === expected, `${path}: ${got}, expected ${expected}`);
    }
  });
}

// The hash the folder's record (.velorin-shipped) keeps: 64-bit FNV-1a, 16 hex digits.
function fnv1a(text) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(text)) {
    hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, '0');
}

try {
  await main();
} catch (error) {
  results.push({ name: 'the test run', ok: false });
  console.log(`FAIL  the test run: ${error.stack}`);
} finally {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(work, { recursive: true, force: true });
}
for (const figure of figures) console.log(`figure: ${figure}`);
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
