// The web version in a real browser (Debian's chromium, driven by playwright-core) against the
// native program: for each case of the golden screens (tests/golden/cases.tsv), the canvas after
// its key script must equal, byte for byte, the committed picture that the native tests compare
// the headless program with (tests/golden/NAME.png). Then a reload that keeps a changed UT
// offset, a time zone of the Site panel that the clock and the offset follow, the animation's
// frame rate, a broken file that is not loaded, a broken data file and
// the way back, the server's refusal of a malformed address, a track kept current or kept as
// edited, and the load time, size and idle cost, which it reports. Then the page as an app: its
// pictures and recordings against the native ones, a start with the network off and an update to
// a new build, what Chromium says of its installability, and phone sizes with touch, where the
// command keys must act as the keyboard does. It keeps pictures of the page at phone and desktop
// sizes.
//   node web/tests/browser-tests.mjs --native build/check/velorin --site build/web/site
//     [--out FOLDER] [--only NAME]
// Ends with "N passed, N failed"; exit status 1 when any failed.
import { execFileSync, spawnSync } from 'node:child_process';
import {
  cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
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

// The text rows the page draws its own way in a golden case: on the transit page without a
// site, row 5 (on the moons' page row 6), the line on how to give one, points to the Site button
// (the window's to --site), so the comparison leaves it out.
const OWN_ROWS = { 'transit-page': [5], 'moons-page': [6] };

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

// The native screen after `keys`, as RGBA like a canvas's, the error line if any, and the PNG
// file's bytes. `more`: further options (--aspect, --record FILE, a --clock of its own).
function nativeScreen(folder, keys, site = null, more = []) {
  const siteOption = site ? ['--site', site.join(',')] : [];
  const clock = more.includes('--clock') ? [] : ['--clock', CLOCK];
  const result = spawnSync(options.native, ['--headless', '--keys', keys, ...clock,
    '--screenshot', 'screen.png', ...siteOption, ...more], { cwd: folder, encoding: 'utf8' });
  if (result.status !== 0 && result.status !== 1) {
    throw new Error(`native run of ${JSON.stringify(keys)}: status ${result.status} ${result.stderr}`);
  }
  const file = readFileSync(join(folder, 'screen.png'));
  const png = PNG.sync.read(file);
  return { width: png.width, height: png.height, rgba: png.data, error: result.stderr.trim(), file };
}

// The text rows (25-row grid, 14 pixels each) of a native screen that the page draws its own
// way, copied from the page's screen so that a comparison leaves them out.
function withOwnRows(native, browserScreen, rows = []) {
  if (rows.length === 0) return native;
  const rgba = Buffer.from(native.rgba);
  for (const row of rows) {
    const start = (row - 1) * 14 * native.width * 4;
    browserScreen.rgba.copy(rgba, start, start, start + 14 * native.width * 4);
  }
  return { ...native, rgba };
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

// The pixel shape a PNG's pHYs chunk records, "X:Y" in lowest terms, or null without one.
function pixelShape(file) {
  for (let at = 8; at + 8 <= file.length;) {
    const length = file.readUInt32BE(at);
    if (file.toString('latin1', at + 4, at + 8) === 'pHYs') {
      const x = file.readUInt32BE(at + 8);
      const y = file.readUInt32BE(at + 12);
      const gcd = (a, b) => (b === 0 ? a : gcd(b, a % b));
      return `${x / gcd(x, y)}:${y / gcd(x, y)}`;
    }
    at += 12 + length;
  }
  return null;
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
      const screen = await canvasScreen(page);
      const differs = difference(testCase.name, screen,
        withOwnRows(native, screen, OWN_ROWS[testCase.name]));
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

  await test('the keyboard has the focus at load; Ctrl+F5 saves the canvas as the window does, ' +
    'without a reload, and Screenshot the 4:3 picture of --aspect', async () => {
    const folder = nativeFolder();
    const native = nativeScreen(folder, String.raw`\rL`);
    const native4x3 = nativeScreen(folder, String.raw`\rL`, null, ['--aspect']);
    const page = await openPage();
    try {
      check(await page.evaluate(() => document.activeElement.id) === 'keys', 'no focus');
      await typeScript(page, String.raw`\rL`);
      await page.evaluate(() => { window.notReloaded = true; });
      const saved = page.waitForEvent('download');
      await page.keyboard.press('Control+F5');
      const download = await saved;
      check(/^velorin-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()), download.suggestedFilename());
      const file = readFileSync(await download.path());
      const png = PNG.sync.read(file);
      const differs = difference('Ctrl+F5', await canvasScreen(page),
        { width: png.width, height: png.height, rgba: png.data });
      check(!differs, differs);
      check(file.equals(native.file), 'not the bytes of the native --screenshot');
      check(await page.evaluate(() => window.notReloaded === true), 'the page was reloaded');

      const saved4x3 = page.waitForEvent('download');
      await page.click('#screenshot');
      const file4x3 = readFileSync(await (await saved4x3).path());
      const { width, height } = PNG.sync.read(file4x3);
      check(width === 1280 && height === 960, `${width} x ${height}`);
      check(pixelShape(file4x3) === '1:1', `pHYs ${pixelShape(file4x3)}`);
      // Pixels per metre across and down: a pixel 35/48 as wide as it is tall.
      check(pixelShape(file) === '48:35', `pHYs of the 640 x 350 picture ${pixelShape(file)}`);
      check(file4x3.equals(native4x3.file), 'not the bytes of the native --aspect --screenshot');
      check(await page.evaluate(() => document.activeElement.id) === 'keys', 'focus lost');
    } finally {
      await page.context().close();
    }
  });

  await test('Record GIF records what --record --aspect records', async () => {
    const keys = String.raw`\rA10\r{idle 3}\r`;
    const folder = nativeFolder();
    nativeScreen(folder, keys, null, ['--aspect', '--record', 'native.gif']);
    const page = await openPage();
    try {
      await page.click('#record');
      await typeScript(page, keys);
      const saved = page.waitForEvent('download');
      await page.click('#record');
      const download = await saved;
      check(/^velorin-\d{8}-\d{6}\.gif$/.test(download.suggestedFilename()), download.suggestedFilename());
      const gif = readFileSync(await download.path());
      const expected = readFileSync(join(folder, 'native.gif'));
      check(gif.equals(expected), `${gif.length} bytes, native ${expected.length}`);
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

  // On a browser in UT, at an instant of Sydney's summer (UT+11): the page's clock, the offset it
  // starts with and the one the title screen offers follow the zone chosen in the Site panel.
  await test('a time zone chosen in the Site panel is kept, and the clock and the offset follow it; ' +
    'an unknown one is refused', async () => {
    const context = await browser.newContext({ timezoneId: 'UTC', viewport: { width: 1024, height: 800 } });
    await context.clock.setFixedTime(new Date('2026-12-25T00:00:00Z'));
    const page = await openPage('', context);
    try {
      const settings = await page.evaluate(() => FS.readFile('/velorin/velorin5.cfg', { encoding: 'utf8' }));
      check(settings.endsWith('\r\n 0 \r\n'), `the browser's offset 0 is not seeded: ${JSON.stringify(settings)}`);
      await page.click('#site-button');
      check(await page.textContent('#zone-note') === "The times follow the browser's zone, UTC.",
        await page.textContent('#zone-note'));
      await page.evaluate(() => { window.notReloaded = true; });
      await page.fill('#zone', 'Mars/Olympus');
      await page.click('#zone-save');
      const refused = await page.textContent('#zone-note');
      check(refused === '"Mars/Olympus" is no time zone this browser knows: give one from the list, ' +
        'such as Europe/Berlin.', refused);
      check(await page.evaluate(() => window.notReloaded === true), 'reloaded with an unknown zone');
      await page.fill('#zone', 'australia/sydney');
      await Promise.all([page.waitForEvent('load'), page.press('#zone', 'Enter')]);
      await waitUntilIdle(page);
      await page.click('#site-button');
      check(await page.inputValue('#zone') === 'Australia/Sydney', await page.inputValue('#zone'));
      await page.screenshot({ path: join(options.out, 'page-site-zone.png') });
      await page.click('#site-button');
      const folder = nativeFolder({ 'velorin5.cfg': settings });
      for (const keys of ['', String.raw`\r`]) {
        if (keys) await typeScript(page, keys);
        const native = nativeScreen(folder, keys, null,
          ['--clock', '2026-12-25 11:00:00', '--computer-offset', '-11']);
        const differs = difference(`Sydney ${keys}`, await canvasScreen(page), native);
        check(!differs, `after "${keys}": ${differs}`);
      }
    } finally {
      await context.close();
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

// --- the page as an app ---

// Serves `folder` at `port` (0: a free one) until `stop`, which also ends open connections, as
// a network that goes away does.
async function ownServer(folder, port = 0) {
  const own = await serve(folder, port);
  return {
    url: `http://127.0.0.1:${own.address().port}/`,
    port: own.address().port,
    stop: () => new Promise((done) => {
      own.close(done);
      own.closeAllConnections();
    }),
  };
}

function waitForWorker(page) {
  return page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
    { timeout: TIMEOUT_MS });
}

// The script's keys pressed on the command keys (the token {idle N} as idle polls), while the
// program is held as in typeScript.
const PAD_ESCAPES = { r: '[data-code="13"]', b: '[data-code="8"]', e: '[data-code="27"]' };

async function tapScript(page, script) {
  await page.evaluate(() => window.velorinHold(true));
  let queued = 0;
  for (let i = 0; i < script.length;) {
    if (script[i] === '\\') {
      await page.tap(PAD_ESCAPES[script[i + 1]]);
      queued += 1;
      i += 2;
    } else if (script[i] === '{') {
      const close = script.indexOf('}', i);
      const n = Number(/^idle (\d+)$/.exec(script.slice(i + 1, close))[1]);
      await page.evaluate((count) => window.velorinQueue(Array(count).fill(-2)), n);
      queued += n;
      i = close + 1;
    } else {
      await page.tap(`[data-key="${script[i] === '"' ? '\\"' : script[i]}"]`);
      queued += 1;
      i += 1;
    }
  }
  await page.waitForFunction((n) => window.velorinQueued() === n, queued, { timeout: TIMEOUT_MS });
  await page.evaluate(() => window.velorinHold(false));
  await waitUntilIdle(page);
}

function phoneContext(width, height) {
  return browser.newContext({
    timezoneId: TIME_ZONE,
    viewport: { width, height },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
  });
}

// Where an element is on the page, in CSS pixels.
function box(page, selector) {
  return page.$eval(selector, (element) => {
    const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
    return { left, top, right, bottom, width, height };
  });
}

async function appTests() {
  await test('offline: after a first load the page starts with the network off, with the ' +
    "user's files; a new build replaces the old one and keeps them", async () => {
    // The saved -3 is not the browser's -5.5, which the title screen then offers.
    const folder = nativeFolder();
    nativeScreen(folder, String.raw`-3\r`);
    const native = nativeScreen(folder, '', null, ['--computer-offset', '-5.5']);
    const site = join(work, 'served-site');
    cpSync(options.site, site, { recursive: true });
    let server = await ownServer(site);
    const page = await openPage(`?clock=${CLOCK}`);
    try {
      await page.goto(server.url + `?clock=${CLOCK}`);
      await waitUntilIdle(page);
      await waitForWorker(page);
      await typeScript(page, String.raw`-3\r`);
      await server.stop();
      await page.context().setOffline(true);
      await page.reload();
      await waitUntilIdle(page);
      const differs = difference('offline reload', await canvasScreen(page), native);
      check(!differs, differs);
      check(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'no worker');

      // A new build: another build id in the worker, and a page that tells itself apart.
      const worker = readFileSync(join(site, 'sw.js'), 'utf8');
      writeFileSync(join(site, 'sw.js'), worker.replace(/const BUILD = '[^']*'/, "const BUILD = 'next'"));
      writeFileSync(join(site, 'page.js'), readFileSync(join(site, 'page.js'), 'utf8') +
        '\nwindow.velorinTestBuild = "next";\n');
      server = await ownServer(site, server.port);
      await page.context().setOffline(false);
      await page.reload();
      await waitUntilIdle(page);
      await page.waitForFunction(async () => (await caches.keys()).join() === 'velorin-next',
        null, { timeout: TIMEOUT_MS, polling: 100 });
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('new version'),
        null, { timeout: TIMEOUT_MS });
      await server.stop();
      await page.context().setOffline(true);
      await page.reload();
      await waitUntilIdle(page);
      check(await page.evaluate(() => window.velorinTestBuild) === 'next', 'still the old build');
      const kept = difference('after the update', await canvasScreen(page), native);
      check(!kept, kept);
    } finally {
      await page.context().close();
      await server.stop();
    }
  });

  await test('installable: the manifest and its icons as Chromium checks them', async () => {
    // Chromium installs nothing from an incognito profile, which a new browser context is.
    const profile = mkdtempSync(join(work, 'profile-'));
    const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    const context = await chromium.launchPersistentContext(profile, { executablePath });
    try {
      const page = context.pages()[0] || await context.newPage();
      await page.goto(baseUrl);
      await waitUntilIdle(page);
      await waitForWorker(page);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      const manifest = await cdp.send('Page.getAppManifest');
      const errors = installabilityErrors.map((e) => e.errorId);
      figures.push(`installability: ${errors.length === 0 ? 'all criteria met' : errors.join(', ')}` +
        `; manifest errors: ${manifest.errors.length}`);
      check(errors.length === 0, errors.join(', '));
      check(manifest.errors.length === 0, JSON.stringify(manifest.errors));
      const declared = JSON.parse(manifest.data).icons;
      check(declared.length >= 2, 'icons missing');
      for (const icon of declared) {
        const response = await page.request.get(new URL(icon.src, manifest.url).href);
        const png = PNG.sync.read(await response.body());
        check(icon.sizes === `${png.width}x${png.height}`, `${icon.src}: ${png.width} x ${png.height}`);
      }
      const favicon = await page.$eval('link[rel="icon"]', (link) => link.href);
      check((await page.request.get(favicon)).ok(), 'no favicon');
    } finally {
      await context.close();
    }
  });

  // Every command key once, in steps, each checked against the native screen of the keys so far.
  const STEPS = [
    String.raw`1234567890\b\b\b\b\b\b\b\b\b\b-5.5\r`,
    String.raw`LGIMmTtHhC`,
    String.raw`D7\r18\r1994\r10\r30\r`,
    String.raw`A.5\r{idle 3}\r`,
    String.raw`N`,
    String.raw`\rJ`,
    String.raw`\rS`,
    String.raw`\r?\r\r\r\r\r`,
    String.raw`\eX`,
  ];
  const ownRowsAfter = { N: [5], [String.raw`\rJ`]: [6] };
  for (const [orientation, width, height] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
    await test(`${orientation} ${width} x ${height} with touch: the layout, and every command key ` +
      'acts as its key does', async () => {
      const context = await phoneContext(width, height);
      const page = await openPage(`?clock=${CLOCK}`, context);
      try {
        check(await page.isVisible('#pad'), 'no command keys');
        const screen = await box(page, '#screen');
        const keys = await box(page, '#pad');
        if (orientation === 'portrait') {
          check(screen.width === width && Math.abs(screen.height - (width * 3) / 4) <= 1,
            `screen ${screen.width} x ${screen.height}`);
          check(keys.top >= screen.bottom, 'the keys are not below the screen');
        } else {
          check(keys.left >= screen.right, 'the keys are not beside the screen');
        }
        check(keys.bottom <= height && keys.right <= width, 'the keys reach past the window');
        let script = '';
        for (const step of STEPS) {
          script += step;
          await tapScript(page, step);
          if (step === STEPS[1]) {
            await page.screenshot({ path: join(options.out, `page-${orientation}.png`) });
          }
          const browserScreen = await canvasScreen(page);
          const native = withOwnRows(nativeScreen(nativeFolder(), script), browserScreen,
            ownRowsAfter[step]);
          const differs = difference(`${orientation} keys ${script}`, browserScreen, native);
          check(!differs, `after ${script}: ${differs}`);
        }
      } finally {
        await context.close();
      }
    });
  }

  await test('touch: a tap on the screen brings up the keyboard where typing is asked for; ' +
    'Android editing (composition, Backspace as beforeinput) edits a typed answer', async () => {
    const native = nativeScreen(nativeFolder(), String.raw`12\b3\r`);
    const context = await phoneContext(390, 844);
    const page = await openPage(`?clock=${CLOCK}`, context);
    try {
      await page.evaluate(() => document.activeElement.blur());
      await page.tap('#screen');
      const asked = await page.evaluate(() => [document.activeElement.id, window.velorinStats().inputMode]);
      check(asked.join() === 'keys,text', `at the title's question: ${asked}`);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Input.imeSetComposition', { text: '1', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.imeSetComposition', { text: '12', selectionStart: 2, selectionEnd: 2 });
      await cdp.send('Input.insertText', { text: '12' });
      await page.evaluate(() => {
        const field = document.getElementById('keys');
        field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229, bubbles: true }));
        field.dispatchEvent(new InputEvent('beforeinput', {
          inputType: 'deleteContentBackward', bubbles: true, cancelable: true,
        }));
        field.dispatchEvent(new KeyboardEvent('keyup', { key: 'Unidentified', keyCode: 229, bubbles: true }));
      });
      await cdp.send('Input.insertText', { text: '3' });
      await page.tap('[data-code="13"]');
      await waitUntilIdle(page);
      const differs = difference('Android editing', await canvasScreen(page), native);
      check(!differs, differs);
      check(await page.evaluate(() => window.velorinStats().inputMode) === 'none',
        'the keyboard is offered in the view, where the command keys are');
      check(await page.isVisible('#pad'), 'the command keys went away');
      await page.keyboard.press('l');
      check(!(await page.isVisible('#pad')), 'the command keys stay with a physical keyboard');
    } finally {
      await context.close();
    }
  });

  await test('at 320 px wide nothing wraps or reaches past the window, with any panel open', async () => {
    const context = await phoneContext(320, 568);
    const page = await openPage(`?clock=${CLOCK}`, context);
    try {
      for (const panel of [null, 'files', 'site', 'help']) {
        if (panel) await page.tap(`#${panel}-button`);
        const layout = await page.evaluate(() => ({
          page: document.documentElement.scrollWidth - window.innerWidth,
          wider: [...document.querySelectorAll('header, .panel:not([hidden]), .panel:not([hidden]) *')]
            .filter((e) => e.getBoundingClientRect().right > window.innerWidth + 0.5)
            .map((e) => e.id || e.tagName),
          wrapped: [...document.querySelectorAll('header button, .panel button, .panel label, .keys th')]
            .filter((e) => e.offsetParent !== null)
            .filter((e) => {
              // Its text on more than one line, or an inline element in more than one piece.
              const tops = new Set();
              const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
              for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                const range = document.createRange();
                range.selectNodeContents(node);
                for (const rect of range.getClientRects()) tops.add(Math.round(rect.top));
              }
              return tops.size > 1 || e.getClientRects().length > 1;
            })
            .map((e) => e.textContent.trim()),
        }));
        const where = panel ? `with ${panel} open` : 'with no panel';
        check(layout.page <= 0, `${where}: the page scrolls ${layout.page} px sideways`);
        check(layout.wider.length === 0, `${where}: past the right edge: ${layout.wider}`);
        check(layout.wrapped.length === 0, `${where}: wrapped: ${layout.wrapped}`);
        if (panel) await page.screenshot({ path: join(options.out, `page-320-${panel}.png`) });
      }
    } finally {
      await context.close();
    }
  });

  await test('desktop: the command keys stay hidden until asked for', async () => {
    const page = await openPage();
    try {
      check(!(await page.isVisible('#pad')), 'command keys shown without a touch screen');
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.screenshot({ path: join(options.out, 'page-desktop.png') });
      await page.click('#keys-button');
      check(await page.isVisible('#pad'), 'the Keys button shows no keys');
      await page.screenshot({ path: join(options.out, 'page-desktop-keys.png') });
    } finally {
      await page.context().close();
    }
  });
}

try {
  await main();
  await appTests();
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
