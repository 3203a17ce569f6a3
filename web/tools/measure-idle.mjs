// What the open tab costs while VELORIN waits, in Debian's chromium, compared with a blank page
// and with a reference page that does the least a page showing a clock in seconds must do: a
// canvas of the same size, scaled the same way, whose 40 rows of the clock change once a second;
// then what a frame of the animation (A with steps of a minute) costs, beside a reference page
// that animates a few pixels of such a canvas at the display's rate.
//   node web/tools/measure-idle.mjs [--site build/web/site] [--warm SECONDS] [--seconds SECONDS]
// Each page is measured alone in a fresh tab after `--warm` seconds (60: the browser compiles
// the program's hot code again, optimised, in its first minute), over `--seconds` (30), from the
// CPU time of all of the browser's processes (/proc; for the animation also by the kind of process)
// and the page's main-thread task time (DevTools). Build the site first (tools/build-web).
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const options = { site: resolve(repo, 'build/web/site'), warm: '60', seconds: '30' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || process.argv[i + 1] === undefined) {
    console.error('usage: measure-idle.mjs [--site FOLDER] [--warm SECONDS] [--seconds SECONDS]');
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
const TICKS_PER_SECOND = 100;  // USER_HZ of /proc/PID/stat on Linux

const REFERENCE_PAGE = `<!doctype html>
<body style="margin:0;background:#000;display:flex;align-items:center;justify-content:center;height:100vh">
<canvas width="640" height="350" style="width:1024px;height:768px;image-rendering:pixelated"></canvas>
<script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false });
const rows = new ImageData(640, 40);
let second = 0;
function tick() {
  second += 1;
  for (let i = 0; i < rows.data.length; i += 4) {
    rows.data[i] = (second * 40 + i) & 255;
    rows.data[i + 3] = 255;
  }
  context.putImageData(rows, 0, 32);
  setTimeout(tick, 1000);
}
tick();
</script>`;

// The least a page animating such a canvas at the display's rate must do: a few pixels changed
// and put on the canvas at each animation frame, counted as VELORIN's page counts its frames.
const REFERENCE_ANIMATION = `<!doctype html>
<body style="margin:0;background:#000;display:flex;align-items:center;justify-content:center;height:100vh">
<canvas width="640" height="350" style="width:1024px;height:768px;image-rendering:pixelated"></canvas>
<script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false });
const spot = new ImageData(8, 8);
let frames = 0;
window.velorinStats = () => ({ frames });
function frame() {
  frames += 1;
  for (let i = 0; i < spot.data.length; i += 4) {
    spot.data[i] = (frames * 8 + i) & 255;
    spot.data[i + 3] = 255;
  }
  context.putImageData(spot, 320, 175);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>`;

// The CPU time, in ticks, of the process `root` and all below it, in all and by the kind of
// process (Chromium's --type: the browser, the renderer, the gpu-process with the display
// compositor, utilities), as a map of kind to ticks with the total under 'all'.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  const kinds = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
      const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${name}/cmdline`, 'utf8'));
      kinds.set(Number(name), type ? type[1] : 'browser');
    } catch {
      // The process ended meanwhile.
    }
  }
  const total = new Map([['all', 0]]);
  for (const [pid, own] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === root) {
        total.set('all', total.get('all') + own);
        total.set(kinds.get(pid), (total.get(kinds.get(pid)) || 0) + own);
        break;
      }
    }
  }
  return total;
}

async function measure(browser, root, name, url, keys, perFrame = false) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 800 } });
  await page.goto(url);
  await page.waitForTimeout(1500);
  for (const key of keys) await page.keyboard.press(key);
  await page.waitForTimeout(Number(options.warm) * 1000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const frames = () => page.evaluate(() => (window.velorinStats ? window.velorinStats().frames : 0));
  const startTicks = treeTicks(root);
  const startTask = await taskSeconds();
  const startFrames = await frames();
  const started = performance.now();
  await page.waitForTimeout(Number(options.seconds) * 1000);
  const endTask = await taskSeconds();
  const endFrames = await frames();
  const endTicks = treeTicks(root);
  const elapsed = (performance.now() - started) / 1000;
  await page.close();
  const cpu_s = (endTicks.get('all') - startTicks.get('all')) / TICKS_PER_SECOND;
  const all = (cpu_s / elapsed) * 100;
  const main = ((endTask - startTask) / elapsed) * 100;
  console.log(`${name}: all processes ${all.toFixed(2)} % of a core, ` +
    `the page's main thread ${main.toFixed(2)} %`);
  if (perFrame) {
    const count = endFrames - startFrames;
    console.log(`${name}: ${(count / elapsed).toFixed(1)} frames/s, ` +
      `${((cpu_s * 1000) / count).toFixed(2)} ms of all processes a frame, ` +
      `${(((endTask - startTask) * 1000) / count).toFixed(2)} ms of the main thread a frame`);
    const kinds = [...endTicks.keys()].filter((kind) => kind !== 'all').map((kind) => {
      const ms = ((endTicks.get(kind) - (startTicks.get(kind) || 0)) * 1000) / TICKS_PER_SECOND / count;
      return `${kind} ${ms.toFixed(2)}`;
    });
    console.log(`${name}: ms a frame by process: ${kinds.join(', ')}`);
  }
}

const server = await serve(options.site);
const address = `http://127.0.0.1:${server.address().port}/`;
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
// Launched as a server, so that its process, and with it all of the browser's, is known.
const browserServer = await chromium.launchServer({ executablePath });
const browser = await chromium.connect(browserServer.wsEndpoint());
const root = browserServer.process().pid;
try {
  await measure(browser, root, 'blank page', 'data:text/html,<p>blank</p>', []);
  await measure(browser, root, 'reference page',
    'data:text/html,' + encodeURIComponent(REFERENCE_PAGE), []);
  await measure(browser, root, 'VELORIN following the clock', address, ['Enter']);
  await measure(browser, root, 'VELORIN with the time stepped', address, ['Enter', 'm']);
  await measure(browser, root, 'reference animation',
    'data:text/html,' + encodeURIComponent(REFERENCE_ANIMATION), [], true);
  await measure(browser, root, 'VELORIN animating', address, ['Enter', 'A', '1', 'Enter'], true);
} finally {
  await browser.close();
  await browserServer.close();
  server.close();
}
