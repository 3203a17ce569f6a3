// The cost of one central meridian, side by side in one run: astronomy-engine's (the npm package
// of package.json, computing what make-meridian-reference.mjs does: the light-time-corrected
// geocentric Jupiter, its pole and rotation) against velorin's preciseCentralMeridians in the
// benchmark BM_PreciseCentralMeridians, at the same instants (from 2026-01-01 in steps of
// 3607.3 s), three rounds in turns. Run from this folder after `npm install`:
//
//   node measure-cm.mjs [PATH/TO/velorin_bench]    (default ../../build/release/velorin_bench)

import { execFileSync } from 'node:child_process';
import * as Astronomy from 'astronomy-engine';

const bench = process.argv[2] ?? new URL('../../build/release/velorin_bench', import.meta.url).pathname;
const SECONDS_PER_DAY = 86400;
const C_AU_PER_DAY = 173.1446326846693;
const DEG = Math.PI / 180;
const START = Date.UTC(2026, 0, 1) / 1000;
const STEP = 3607.3;

const wrap = (deg) => ((deg % 360) + 360) % 360;
const dot = (a, b) => a.x * b.x + a.y * b.y + a.z * b.z;
const cross = (a, b) => ({ x: a.y * b.z - a.z * b.y, y: a.z * b.x - a.x * b.z, z: a.x * b.y - a.y * b.x });

function centralMeridians(unixSeconds) {
    const time = new Astronomy.AstroTime(unixSeconds / SECONDS_PER_DAY - 10957.5);
    const toJupiter = Astronomy.GeoVector(Astronomy.Body.Jupiter, time, false);
    const lightTime = Math.hypot(toJupiter.x, toJupiter.y, toJupiter.z) / C_AU_PER_DAY;
    const emitted = Astronomy.AstroTime.FromTerrestrialTime(time.tt - lightTime);
    const axis = Astronomy.RotationAxis(Astronomy.Body.Jupiter, emitted);
    const node = { x: -Math.sin(axis.ra * 15 * DEG), y: Math.cos(axis.ra * 15 * DEG), z: 0 };
    const ninety = cross(axis.north, node);
    const toEarth = { x: -toJupiter.x, y: -toJupiter.y, z: -toJupiter.z };
    const phi = Math.atan2(dot(toEarth, ninety), dot(toEarth, node)) / DEG;
    const d = emitted.tt;
    return [wrap(67.1 + 877.9 * d - phi), wrap(43.3 + 870.27 * d - phi), wrap(axis.spin - phi)];
}

// Nanoseconds a call over at least `seconds`, after a warm-up.
function astronomyEngine_ns(seconds) {
    let instant = START, sink = 0;
    for (let i = 0; i < 20000; ++i, instant += STEP) sink += centralMeridians(instant)[1];
    let calls = 0;
    const begin = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < BigInt(seconds * 1e9)) {
        for (let i = 0; i < 1000; ++i, instant += STEP) sink += centralMeridians(instant)[1];
        calls += 1000;
        elapsed = process.hrtime.bigint() - begin;
    }
    if (Number.isNaN(sink)) throw new Error('NaN');
    return Number(elapsed) / calls;
}

function velorin_ns(seconds) {
    const json = execFileSync(bench, [
        '--benchmark_filter=^BM_PreciseCentralMeridians$', `--benchmark_min_time=${seconds}`,
        '--benchmark_format=json',
    ], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const run = JSON.parse(json).benchmarks[0];
    const scale = { ns: 1, us: 1e3, ms: 1e6 }[run.time_unit];
    return run.cpu_time * scale;
}

const rows = [];
for (let round = 1; round <= 3; ++round) {
    const ae = astronomyEngine_ns(1), velorin = velorin_ns(1);
    rows.push([ae, velorin]);
    console.log(`round ${round}: astronomy-engine ${(ae / 1000).toFixed(2)} us a call, ` +
        `velorin ${(velorin / 1000).toFixed(2)} us a call, velorin / astronomy-engine ${(velorin / ae).toFixed(3)}`);
}
const best = (k) => Math.min(...rows.map((r) => r[k]));
console.log(`best of each: astronomy-engine ${(best(0) / 1000).toFixed(2)} us, velorin ` +
    `${(best(1) / 1000).toFixed(2)} us, ratio ${(best(1) / best(0)).toFixed(3)}`);
