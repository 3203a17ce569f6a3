// Writes tests/moons_data/moon_events_reference.csv: the contacts of the Galilean moons in
// windows of 1950 to 2050 (a fixed seed: the same windows every run), from two sources of
// positions and one geometry written here:
//
//   jpl: the moons, Jupiter's centre and the Earth from Debian's swetest with the swe-sat-data
//        files (JPL-based ephemerides of the moons; the program is only run here, as a
//        reference, never linked or shipped), as heliocentric J2000 positions every 10 minutes,
//        interpolated;
//   ae:  the moons of the npm package astronomy-engine (the truncated L1.2 theory the program
//        uses) about Jupiter's centre, with Jupiter and the Earth as above (astronomy-engine's
//        own Jupiter is some 17,000 km off, which would turn the moons' orbits against the line
//        of sight by 5"), so that only the program's geometry and search differ.
//
// The geometry: Jupiter an oblate spheroid (71,492 by 66,854 km) with the IAU pole, each body
// where it was when the light seen at the instant left it, a shadow where the sunlight that cast
// it passed the moon; states sampled every 30 s and each change found by bisection, so the
// search is unlike the program's. Times are UTC with the program's TT - UTC (leap seconds from
// 1972, Delta T before). Run from this folder: `npm ci && node make-moon-reference.mjs`
// (`tools/install-deps --reference` installs what it needs).

import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import * as Astronomy from 'astronomy-engine';

const OUT = new URL('../../tests/moons_data/', import.meta.url);
const EPHE = '/usr/share/libswe/ephe/sat:/usr/share/libswe/ephe';
const KM_PER_AU = 149597870.7;
const LIGHT_DAYS_PER_KM = 1 / (299792.458 * 86400);
const A = 71492, B = 66854, K = A / B;
const SAMPLE_DAYS = 1 / 144;     // swetest's table step, 10 minutes
const SCAN_DAYS = 30 / 86400;    // the state scan
const WINDOW_DAYS = 16;
const WINDOWS = Number(process.env.WINDOWS || 70);

// TT - UTC as the program takes it (see make-meridian-reference.mjs).
const LEAPS = [
    [1972, 1], [1972, 7], [1973, 1], [1974, 1], [1975, 1], [1976, 1], [1977, 1], [1978, 1],
    [1979, 1], [1980, 1], [1981, 7], [1982, 7], [1983, 7], [1985, 7], [1988, 1], [1990, 1],
    [1991, 1], [1992, 7], [1993, 7], [1994, 7], [1996, 1], [1997, 7], [1999, 1], [2006, 1],
    [2009, 1], [2012, 7], [2015, 7], [2017, 1],
];
const TAI_MINUS_UTC = [
    [36934, 1.4178180, 37300, 0.001296], [37300, 1.4228180, 37300, 0.001296],
    [37512, 1.3728180, 37300, 0.001296], [37665, 1.8458580, 37665, 0.0011232],
    [38334, 1.9458580, 37665, 0.0011232], [38395, 3.2401300, 38761, 0.001296],
    [38486, 3.3401300, 38761, 0.001296], [38639, 3.4401300, 38761, 0.001296],
    [38761, 3.5401300, 38761, 0.001296], [38820, 3.6401300, 38761, 0.001296],
    [38942, 3.7401300, 38761, 0.001296], [39004, 3.8401300, 38761, 0.001296],
    [39126, 4.3131700, 39126, 0.002592], [39887, 4.2131700, 39126, 0.002592],
];
const mjdOfDate = (year, month) => Date.UTC(year, month - 1, 1) / 864e5 + 40587;
function ttMinusUtc(unixSeconds) {
    const mjd = unixSeconds / 86400 + 40587;
    if (mjd < 36934) {
        const t = 2000 + (mjd - 51544) / 365.2425 - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    let tai = 0;
    for (const [start, offset, reference, drift] of TAI_MINUS_UTC)
        if (mjd >= start) tai = offset + (mjd - reference) * drift;
    LEAPS.forEach(([year, month], i) => { if (mjd >= mjdOfDate(year, month)) tai = 10 + i; });
    return tai + 32.184;
}
const ttOfUnix = (s) => (s + ttMinusUtc(s)) / 86400 - 10957.5;   // TT days from J2000
function unixOfTt(tt) {
    const ttUnix = (tt + 10957.5) * 86400;
    let s = ttUnix - 69.184;
    for (let i = 0; i < 3; ++i) s = ttUnix - ttMinusUtc(s);
    return s;
}

const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const mul = (s, a) => [s * a[0], s * a[1], s * a[2]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const len = (a) => Math.sqrt(dot(a, a));
const unit = (a) => mul(1 / len(a), a);

// ---- positions: each source gives earth(tt), jupiter(tt), moon(i, tt): heliocentric km, J2000
function swetestTable(args, first, count) {
    const text = execFileSync('swetest', [`-edir${EPHE}`, `-j${first}`, '-hel', '-true', '-j2000',
        '-icrs', ...args, '-fx', '-head', `-n${count}`, `-s${SAMPLE_DAYS}`], { encoding: 'utf8' });
    const rows = text.trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number));
    if (rows.length !== count || rows.some((r) => r.length !== 3 || r.some((x) => !isFinite(x))))
        throw new Error(`swetest ${args.join(' ')}: unexpected output ${text.slice(0, 200)}`);
    return rows.map((r) => mul(KM_PER_AU, r));
}
function interpolator(rows, firstTt) {
    const N = 8;
    return (tt) => {
        const u = (tt - firstTt) / SAMPLE_DAYS;
        const i0 = Math.min(Math.max(Math.floor(u) - N / 2 + 1, 0), rows.length - N);
        const out = [0, 0, 0];
        for (let j = 0; j < N; ++j) {
            let w = 1;
            for (let m = 0; m < N; ++m) if (m !== j) w *= (u - (i0 + m)) / (j - m);
            for (let k = 0; k < 3; ++k) out[k] += w * rows[i0 + j][k];
        }
        return out;
    };
}
function jplSource(fromTt, toTt) {
    const first = fromTt - 1, count = Math.ceil((toTt - fromTt + 2) / SAMPLE_DAYS) + 1;
    const jd = first + 2451545;
    const table = (args) => interpolator(swetestTable(args, jd, count), first);
    const earth = table(['-pC']);
    const jupiter = table(['-pv', '-xv9599']);
    const moons = [9501, 9502, 9503, 9504].map((n) => table(['-pv', `-xv${n}`]));
    return { earth, jupiter, moon: (i, tt) => moons[i](tt) };
}
const aeTime = (tt) => Astronomy.AstroTime.FromTerrestrialTime(tt);
const aeVector = (v) => [v.x * KM_PER_AU, v.y * KM_PER_AU, v.z * KM_PER_AU];
function aeSource(jpl) {
    return {
        earth: jpl.earth,
        jupiter: jpl.jupiter,
        moon(i, tt) {
            const m = Astronomy.JupiterMoons(aeTime(tt));
            return add(jpl.jupiter(tt), aeVector([m.io, m.europa, m.ganymede, m.callisto][i]));
        },
    };
}

// ---- geometry
function poleAt(tt) {
    const n = Astronomy.RotationAxis(Astronomy.Body.Jupiter, aeTime(tt)).north;
    return [n.x, n.y, n.z];
}
// The sky-plane distance (stretched sphere radii), the depth along the sight line and the other
// light at the surface point under the moon.
function aspect(pole, offset, sight, light) {
    const st = (v, f) => add(v, mul((f - 1) * dot(v, pole), pole));
    const w = unit(st(sight, K)), d = st(offset, K);
    const along = dot(d, w);
    const perp = sub(d, mul(along, w));
    const p2 = dot(perp, perp);
    const onSphere = sub(perp, mul(Math.sqrt(Math.max(0, A * A - p2)), w));
    const surface = st(onSphere, 1 / K);
    return { rho: Math.sqrt(p2) / A, along, margin: dot(unit(st(surface, K * K)), light) };
}
function states(src, pole, i, tt) {
    const earth = src.earth(tt);
    let lt = len(sub(src.jupiter(tt), earth)) * LIGHT_DAYS_PER_KM;
    for (let k = 0; k < 3; ++k) lt = len(sub(src.jupiter(tt - lt), earth)) * LIGHT_DAYS_PER_KM;
    const tj = tt - lt, jup = src.jupiter(tj);
    let tm = tj, moon;
    for (let k = 0; k < 3; ++k) { moon = src.moon(i, tm); tm = tt - len(sub(moon, earth)) * LIGHT_DAYS_PER_KM; }
    moon = src.moon(i, tm);
    const toSun = unit(mul(-1, jup)), toEarth = unit(sub(earth, jup));
    const e = aspect(pole, sub(moon, jup), unit(sub(moon, earth)), toSun);
    // From the Sun: the moon on the Sun's side where the sunlight reaching the visible disk at
    // tj passed it; a moon beyond against Jupiter where the light passed the planet.
    const jm = sub(src.moon(i, tj), jup);
    let s;
    if (dot(jm, toSun) >= 0) {
        let delay = dot(jm, toSun) * LIGHT_DAYS_PER_KM, at;
        for (let k = 0; k < 3; ++k) { at = src.moon(i, tj - delay); delay = dot(sub(at, jup), toSun) * LIGHT_DAYS_PER_KM; }
        s = aspect(pole, sub(at, jup), unit(at), toEarth);
    } else {
        const passed = src.jupiter(tm - dot(sub(moon, jup), mul(-1, toSun)) * LIGHT_DAYS_PER_KM);
        s = aspect(pole, sub(moon, passed), unit(moon), toEarth);
    }
    return {
        transit: e.along < 0 && e.rho < 1 && e.margin > 0,
        occulted: e.along > 0 && e.rho < 1,
        shadow: s.along < 0 && s.rho < 1 && s.margin > 0,
        eclipsed: s.along > 0 && s.rho < 1,
    };
}
const CODES = { transit: ['Tr.I', 'Tr.E'], shadow: ['Sh.I', 'Sh.E'],
                eclipsed: ['Ec.D', 'Ec.R'], occulted: ['Oc.D', 'Oc.R'] };

function windowEvents(src, fromTt, toTt) {
    const pole = poleAt((fromTt + toTt) / 2);
    const rows = [];
    for (let i = 0; i < 4; ++i) {
        let t0 = fromTt, s0 = states(src, pole, i, t0);
        for (let t1 = fromTt + SCAN_DAYS; t1 <= toTt; t1 += SCAN_DAYS) {
            const s1 = states(src, pole, i, t1);
            for (const key of Object.keys(CODES)) {
                if (s0[key] === s1[key]) continue;
                let lo = t0, hi = t1;
                while (hi - lo > 0.002 / 86400) {
                    const mid = (lo + hi) / 2;
                    if (states(src, pole, i, mid)[key] === s0[key]) lo = mid; else hi = mid;
                }
                const t = (lo + hi) / 2, now = states(src, pole, i, t + 1e-6);
                const seen = key === 'eclipsed' ? !now.occulted : key === 'occulted' ? !now.eclipsed : true;
                rows.push({ moon: i, code: CODES[key][s1[key] ? 0 : 1], tt: t, seen });
            }
            t0 = t1; s0 = s1;
        }
    }
    return rows;
}

function generator(seed) {
    let t = seed >>> 0;
    return () => {
        t = (t + 0x6D2B79F5) >>> 0;
        let r = Math.imul(t ^ (t >>> 15), 1 | t);
        r ^= r + Math.imul(r ^ (r >>> 7), 61 | r);
        return ((r ^ (r >>> 14)) >>> 0) / 4294967296;
    };
}
const random = generator(20261225);
const FIRST = Date.UTC(1950, 0, 2) / 1000, LAST = Date.UTC(2050, 11, 1) / 1000;
const iso = (s) => new Date(Math.round(s * 1000)).toISOString().replace(/\.\d+Z$/, 'Z');
const fixed = (s) => new Date(Math.round(s * 1000)).toISOString().replace('Z', '');

const out = ['# window_from,window_to: UTC span searched; source jpl (swetest, swe-sat-data) or ae (astronomy-engine)',
             'source,window_from,window_to,moon,event,utc,seen'];
const NUMERALS = ['I', 'II', 'III', 'IV'];
for (let w = 0; w < WINDOWS; ++w) {
    const from = Math.floor((FIRST + random() * (LAST - FIRST - WINDOW_DAYS * 86400)) / 3600) * 3600;
    const to = from + WINDOW_DAYS * 86400;
    const fromTt = ttOfUnix(from), toTt = ttOfUnix(to);
    const jpl = jplSource(fromTt, toTt);
    for (const [name, src] of [['jpl', jpl], ['ae', aeSource(jpl)]]) {
        if (name === 'ae' && w % 5 !== 0) continue;   // the second source on every fifth window
        for (const e of windowEvents(src, fromTt, toTt)) {
            const s = unixOfTt(e.tt);
            if (s < from || s >= to) continue;
            out.push([name, iso(from), iso(to), NUMERALS[e.moon], e.code, fixed(s), e.seen ? 'yes' : 'no'].join(','));
        }
    }
    process.stderr.write(`window ${w + 1}/${WINDOWS}\n`);
}
mkdirSync(OUT, { recursive: true });
writeFileSync(new URL('moon_events_reference.csv', OUT), out.join('\n') + '\n');
