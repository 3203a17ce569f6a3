// Writes the reference values the precise meridian and site tests compare with, computed by the
// npm package astronomy-engine at random instants of 1950 to 2050 (a fixed seed: the same rows
// every run). Run from this folder: `npm install && node make-meridian-reference.mjs`.
//
// The reference is given the program's own TT - UTC (written into each row), so that a different
// Delta T cannot count as a difference in longitude: TAI - UTC from the published table below
// (the drifting offsets of 1960-1971, then whole leap seconds), TT = TAI + 32.184 s, and before
// 1960 the Delta T polynomial of Espenak and Meeus for 1941-1961.

import { writeFileSync } from 'node:fs';
import * as Astronomy from 'astronomy-engine';

const OUT = new URL('../../tests/precise_data/', import.meta.url);
const SECONDS_PER_DAY = 86400;
const C_AU_PER_DAY = 173.1446326846693;
const DEG = Math.PI / 180;

// [first day as MJD (UTC), TAI - UTC at the reference day, reference MJD, drift in s/day]
const TAI_MINUS_UTC = [
    [36934, 1.4178180, 37300, 0.001296], [37300, 1.4228180, 37300, 0.001296],
    [37512, 1.3728180, 37300, 0.001296], [37665, 1.8458580, 37665, 0.0011232],
    [38334, 1.9458580, 37665, 0.0011232], [38395, 3.2401300, 38761, 0.001296],
    [38486, 3.3401300, 38761, 0.001296], [38639, 3.4401300, 38761, 0.001296],
    [38761, 3.5401300, 38761, 0.001296], [38820, 3.6401300, 38761, 0.001296],
    [38942, 3.7401300, 38761, 0.001296], [39004, 3.8401300, 38761, 0.001296],
    [39126, 4.3131700, 39126, 0.002592], [39887, 4.2131700, 39126, 0.002592],
];
// Whole leap seconds from 1972: [year, month] at whose start TAI - UTC became 10, 11, ... 37 s.
const LEAPS = [
    [1972, 1], [1972, 7], [1973, 1], [1974, 1], [1975, 1], [1976, 1], [1977, 1], [1978, 1],
    [1979, 1], [1980, 1], [1981, 7], [1982, 7], [1983, 7], [1985, 7], [1988, 1], [1990, 1],
    [1991, 1], [1992, 7], [1993, 7], [1994, 7], [1996, 1], [1997, 7], [1999, 1], [2006, 1],
    [2009, 1], [2012, 7], [2015, 7], [2017, 1],
];
const mjdOfDate = (year, month) => Date.UTC(year, month - 1, 1) / 864e5 + 40587;

function ttMinusUtc(unixSeconds) {
    const mjd = unixSeconds / SECONDS_PER_DAY + 40587;
    if (mjd < 36934) {
        const y = 2000 + (mjd - 51544) / 365.2425;
        const t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    let tai = 0;
    for (const [start, offset, reference, drift] of TAI_MINUS_UTC)
        if (mjd >= start) tai = offset + (Math.floor(mjd) - reference + (mjd - Math.floor(mjd))) * drift;
    LEAPS.forEach(([year, month], i) => { if (mjd >= mjdOfDate(year, month)) tai = 10 + i; });
    return tai + 32.184;
}

// Astronomy-engine asks for TT - UT as a function of UT in days from J2000 (2000-01-01 12:00).
Astronomy.SetDeltaTFunction((ut) => ttMinusUtc(ut * SECONDS_PER_DAY + 946728000));

// mulberry32: a small seeded generator, so that the rows are the same every run.
function generator(seed) {
    return () => {
        seed = (seed + 0x6d2b79f5) | 0;
        let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}
const random = generator(19940716);
const FIRST = Date.UTC(1950, 0, 1) / 1000, LAST = Date.UTC(2051, 0, 1) / 1000;
const randomInstant = () => Math.floor(FIRST + random() * (LAST - FIRST));
const utcText = (s) => new Date(s * 1000).toISOString().replace('T', ' ').slice(0, 19);
const wrap = (deg) => ((deg % 360) + 360) % 360;
const dot = (a, b) => a.x * b.x + a.y * b.y + a.z * b.z;
const cross = (a, b) => ({ x: a.y * b.z - a.z * b.y, y: a.z * b.x - a.x * b.z, z: a.x * b.y - a.y * b.x });

// Sub-Earth longitudes: Jupiter's light-time-corrected geocentric vector, the pole and System III
// angle at the instant the light left it, the Earth's direction measured along Jupiter's equator
// from the equator's ascending node on the J2000 equator.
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

function altitude(body, time, observer) {
    const equator = Astronomy.Equator(body, time, observer, true, true);
    return Astronomy.Horizon(time, observer, equator.ra, equator.dec).altitude;
}

const meridianRows = ['utc,tt_minus_utc_s,system_i_deg,system_ii_deg,system_iii_deg'];
for (let i = 0; i < 300; ++i) {
    const s = randomInstant();
    const cm = centralMeridians(s).map((deg) => deg.toFixed(6));
    meridianRows.push([utcText(s), ttMinusUtc(s).toFixed(6), ...cm].join(','));
}
writeFileSync(new URL('meridian_reference.csv', OUT), meridianRows.join('\n') + '\n');

const siteRows = ['utc,latitude_deg,longitude_deg,height_m,jupiter_alt_deg,sun_alt_deg'];
for (let i = 0; i < 200; ++i) {
    const s = randomInstant();
    const latitude = Math.round((random() * 178 - 89) * 1000) / 1000;
    const longitude = Math.round((random() * 360 - 180) * 1000) / 1000;
    const height = Math.round(random() * 4000);
    const observer = new Astronomy.Observer(latitude, longitude, height);
    const time = new Astronomy.AstroTime(s / SECONDS_PER_DAY - 10957.5);
    const jupiter = altitude(Astronomy.Body.Jupiter, time, observer).toFixed(4);
    const sun = altitude(Astronomy.Body.Sun, time, observer).toFixed(4);
    siteRows.push([utcText(s), latitude, longitude, height, jupiter, sun].join(','));
}
writeFileSync(new URL('site_reference.csv', OUT), siteRows.join('\n') + '\n');
