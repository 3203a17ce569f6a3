// The moons' positions of the program's theory against the JPL-based ones the contact reference
// (make-moon-reference.mjs) is made from, compared as positions rather than as contact times:
// for each moon, every 1.37 days from 1950 to 2050, the offset of the theory's jovicentric
// position from the reference's, split into along its orbit (positive: the theory ahead),
// radial (outward) and normal to the orbit, in km. The theory's positions are astronomy-engine's
// JupiterMoons, whose coefficients src/observing/GalileanSeries.inc holds as they are (the
// program's contacts agree with it within half a second, see tests/moon_events_tests.cpp).
//
// The reference side is taken as make-moon-reference.mjs takes it: swetest's heliocentric,
// geometric (-true) J2000 positions at TT instants (-j is TT) of the moons (-xv9501..9504) less
// Jupiter's centre of body (-xv9599), not the system's barycentre (-p5). A first line checks that
// the two fit together: the barycentre less the centre of body must be the moons' mass-weighted
// offsets (JPL's GM values), to a fraction of a km. A last part fits, per moon and 25 years, one
// small rotation about an axis in Jupiter's equator (the theory's frame x and y axes) to the
// normal offsets: how far the theory's orbital plane is tilted against the reference's.
//
// Run from this folder after `npm ci` (`tools/install-deps --reference` installs swetest):
//   node measure-moon-positions.mjs > moon-positions-vs-jpl.txt

import { execFileSync } from 'node:child_process';
import * as Astronomy from 'astronomy-engine';

const EPHE = '/usr/share/libswe/ephe/sat:/usr/share/libswe/ephe';
const KM_PER_AU = 149597870.7;
const FIRST_JD = 2433283.123, STEP_DAYS = 1.37, COUNT = Math.floor(36890 / STEP_DAYS);
const GM = { jupiter: 126686531.9, moons: [5959.9155, 3202.7121, 9887.8328, 7179.2834] };  // km^3/s^2
const NAMES = ['Io', 'Europa', 'Ganymede', 'Callisto'];

function table(args) {
    const text = execFileSync('swetest', [`-edir${EPHE}`, `-j${FIRST_JD}`, '-hel', '-true', '-j2000',
        '-icrs', ...args, '-fx', '-head', `-n${COUNT}`, `-s${STEP_DAYS}`],
        { encoding: 'utf8', maxBuffer: 1 << 28 });
    const rows = text.trim().split('\n').map((l) => l.trim().split(/\s+/).map((x) => Number(x) * KM_PER_AU));
    if (rows.length !== COUNT || rows.some((r) => r.length !== 3 || r.some((x) => !isFinite(x))))
        throw new Error(`swetest ${args.join(' ')}: unexpected output ${text.slice(0, 200)}`);
    return rows;
}
const sub = (a, b) => a.map((x, i) => x - b[i]);
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const len = (a) => Math.sqrt(dot(a, a));
const unit = (a) => a.map((x) => x / len(a));
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const mean = (a) => a.reduce((s, x) => s + x, 0) / a.length;
const rms = (a) => Math.sqrt(mean(a.map((x) => x * x)));
const p95 = (a) => a.map(Math.abs).sort((x, y) => x - y)[Math.ceil(0.95 * a.length) - 1];
const f = (x) => x.toFixed(0).padStart(5);

const centre = table(['-pv', '-xv9599']), barycentre = table(['-p5']);
const moons = [9501, 9502, 9503, 9504].map((n) => table(['-pv', `-xv${n}`]));

let worst = 0;
const totalGm = GM.jupiter + GM.moons.reduce((s, x) => s + x, 0);
for (let i = 0; i < COUNT; ++i) {
    const weighted = [0, 0, 0];
    moons.forEach((m, k) => sub(m[i], centre[i]).forEach((x, j) => { weighted[j] += GM.moons[k] * x / totalGm; }));
    worst = Math.max(worst, len(sub(weighted, sub(barycentre[i], centre[i]))));
}
console.log(`swetest ${COUNT} instants 1950-2050: barycentre - centre of body against the moons' ` +
            `mass-weighted offsets: largest difference ${worst.toFixed(2)} km`);
console.log('theory - JPL-based, km: along the orbit (mean, rms, 95th percentile of the size), radial ' +
            '(mean, rms), normal (mean, rms); the mean along the orbit as time (seconds the theory is early)');

const tiltRows = new Map();   // 25-year span -> [[g1, g2, normal offset, moon]]
const AXES = [[0.99943276533865399, -0.033677107469764100, 0], [0.030395942890628500, 0.90205791235280897, 0.43054338854229501]];
for (let m = 0; m < 4; ++m) {
    const along = [], radial = [], normal = [], decades = new Map();
    let speed = 0;
    for (let i = 0; i < COUNT; ++i) {
        const tt = FIRST_JD + i * STEP_DAYS - 2451545;
        const s = Object.values(Astronomy.JupiterMoons(Astronomy.AstroTime.FromTerrestrialTime(tt)))[m];
        const theory = [s.x, s.y, s.z].map((x) => x * KM_PER_AU);
        const velocity = [s.vx, s.vy, s.vz].map((x) => x * KM_PER_AU / 86400);
        const reference = sub(moons[m][i], centre[i]), d = sub(theory, reference);
        const r = unit(reference), n = unit(cross(reference, velocity)), t = cross(n, r);
        along.push(dot(d, t)); radial.push(dot(d, r)); normal.push(dot(d, n));
        const span = Math.min(Math.floor((2000 + tt / 365.25 - 1950) / 25), 3) * 25 + 1950;
        tiltRows.set(span, [...(tiltRows.get(span) ?? []),
            [...AXES.map((e) => dot(cross(e, reference), n)), dot(d, n), m]]);
        speed += len(velocity) / COUNT;
        const decade = Math.floor((2000 + tt / 365.25) / 10) * 10;
        decades.set(decade, [...(decades.get(decade) ?? []), dot(d, t)]);
    }
    console.log(`${NAMES[m].padEnd(9)} along ${f(mean(along))} ${f(rms(along))} ${f(p95(along))}` +
                ` | radial ${f(mean(radial))} ${f(rms(radial))} | normal ${f(mean(normal))} ${f(rms(normal))}` +
                ` | ${(mean(along) / speed).toFixed(1).padStart(5)} s`);
    console.log(`          along by decade: ${[...decades].map(([d, a]) => `${d}s ${mean(a).toFixed(0)}`).join(', ')}`);
}

// Least squares for the tilt w = w1 e1 + w2 e2: normal offset = (w x r) . n.
console.log('the tilt of each orbital plane, per 25 years: arcseconds about the theory\'s x and y axes and ' +
            'its size, then the normal rms without and with it, km');
for (let m = 0; m < 4; ++m) {
    const cells = [...tiltRows].sort((a, b) => a[0] - b[0]).map(([span, all]) => {
        const rows = all.filter((row) => row[3] === m);
        let a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
        for (const [g1, g2, y] of rows) { a11 += g1 * g1; a12 += g1 * g2; a22 += g2 * g2; b1 += g1 * y; b2 += g2 * y; }
        const det = a11 * a22 - a12 * a12, w1 = (b1 * a22 - b2 * a12) / det, w2 = (a11 * b2 - a12 * b1) / det;
        const arcsec = (x) => (x * 648000 / Math.PI).toFixed(0);
        const left = rms(rows.map(([g1, g2, y]) => y - w1 * g1 - w2 * g2)), before = rms(rows.map((row) => row[2]));
        return `${span}-${span === 2025 ? 50 : (span + 24) % 100} ${arcsec(w1)} ${arcsec(w2)} ${arcsec(Math.hypot(w1, w2))}" ${before.toFixed(0)}/${left.toFixed(0)}`;
    });
    console.log(`${NAMES[m].padEnd(9)} ${cells.join(' | ')}`);
}
