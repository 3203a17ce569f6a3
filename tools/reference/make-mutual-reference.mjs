// Writes tests/moons_data/mutual_events_reference.csv: the mutual events of the Galilean moons
// (one occulting another as seen from the Earth, or eclipsing it) in windows of the 2026-2027
// season, from the JPL-based positions of swetest with the swe-sat-data files (see
// make-moon-reference.mjs), with a geometry and a search of its own: the margin by which the
// discs (for an eclipse, the disc and the penumbra) are apart, sampled every 30 s; begin and end
// by bisection; the maximum at the least separation, by golden section; and the light lost then.
// Run from this folder: `npm ci && node make-mutual-reference.mjs` (tools/install-deps
// --reference installs swetest).

import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';

const OUT = new URL('../../tests/moons_data/', import.meta.url);
const EPHE = '/usr/share/libswe/ephe/sat:/usr/share/libswe/ephe';
const KM_PER_AU = 149597870.7;
const LIGHT_DAYS_PER_KM = 1 / (299792.458 * 86400);
const SUN_RADIUS = 695700;
const RADII = [1821.6, 1560.8, 2631.2, 2410.3];
const SAMPLE_DAYS = 1 / 144;
const SCAN_DAYS = 30 / 86400;
// Windows of the season, UTC; each searched whole.
const WINDOWS = [['2026-11-20', 10], ['2026-12-20', 10], ['2027-02-01', 10], ['2027-04-10', 10]];

const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const mul = (s, a) => [s * a[0], s * a[1], s * a[2]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const len = (a) => Math.sqrt(dot(a, a));
const unit = (a) => mul(1 / len(a), a);
const angle = (a, b) => 2 * Math.asin(Math.min(1, len(sub(unit(a), unit(b))) / 2));

// TT - UTC after 2017: 37 leap seconds.
const TT_MINUS_UTC = 69.184;
const ttOfUnix = (s) => (s + TT_MINUS_UTC) / 86400 - 10957.5;
const unixOfTt = (tt) => (tt + 10957.5) * 86400 - TT_MINUS_UTC;

function table(args, firstTt, count) {
    const text = execFileSync('swetest', [`-edir${EPHE}`, `-j${firstTt + 2451545}`, '-hel', '-true',
        '-j2000', '-icrs', ...args, '-fx', '-head', `-n${count}`, `-s${SAMPLE_DAYS}`], { encoding: 'utf8' });
    const rows = text.trim().split('\n').map((l) => l.trim().split(/\s+/).map((x) => Number(x) * KM_PER_AU));
    if (rows.length !== count) throw new Error('swetest: unexpected output');
    return (tt) => {
        const u = (tt - firstTt) / SAMPLE_DAYS, N = 8;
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

function overlap(r1, r2, d) {
    if (d >= r1 + r2) return 0;
    if (d <= Math.abs(r1 - r2)) return Math.PI * Math.min(r1, r2) ** 2;
    const a1 = Math.acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
    const a2 = Math.acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
    return r1 * r1 * a1 + r2 * r2 * a2 - 0.5 * Math.sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
}

function windowEvents(fromTt, days) {
    const first = fromTt - 1, count = Math.ceil((days + 2) / SAMPLE_DAYS) + 1;
    const earth = table(['-pC'], first, count);
    const moons = [9501, 9502, 9503, 9504].map((n) => table(['-pv', `-xv${n}`], first, count));
    // A moon as the Earth sees it at tt: where it was when its light left.
    const seen = (i, tt) => {
        const e = earth(tt);
        let t = tt;
        for (let k = 0; k < 3; ++k) t = tt - len(sub(moons[i](t), e)) * LIGHT_DAYS_PER_KM;
        return { at: moons[i](t), time: t, earth: e };
    };
    // The margin (km at the back moon) and who is in front, occultation or eclipse.
    const state = (a, b, eclipse, tt, light) => {
        const sa = seen(a, tt), sb = seen(b, tt);
        if (!eclipse) {
            const ua = sub(sa.at, sa.earth), ub = sub(sb.at, sb.earth);
            const aFront = len(ua) < len(ub);
            const [f, k, uf, uk] = aFront ? [a, b, ua, ub] : [b, a, ub, ua];
            const th = angle(uf, uk), rf = RADII[f] / len(uf), rk = RADII[k] / len(uk);
            return { front: f, back: k, margin: (th - rf - rk) * len(uk),
                     lost: light ? overlap(rf, rk, th) / (Math.PI * rk * rk) : 0 };
        }
        const aFront = len(sa.at) < len(sb.at);
        const [f, k, target] = aFront ? [a, b, sb] : [b, a, sa];
        let tc = target.time, caster;
        for (let i = 0; i < 3; ++i) { caster = moons[f](tc); tc = target.time - Math.max(0, len(target.at) - len(caster)) * LIGHT_DAYS_PER_KM; }
        caster = moons[f](tc);
        const behind = len(target.at) - len(caster);
        const sep = angle(target.at, caster) * len(target.at);
        const margin = sep - (RADII[k] + RADII[f] + behind * SUN_RADIUS / len(caster));
        let lost = 0;
        if (light && margin < 0) {
            // Points on a polar grid of the target's disk, each weighted by its area.
            const sunR = SUN_RADIUS / len(target.at), casterR = RADII[f] / behind;
            let total = 0;
            for (let ir = 0; ir < 30; ++ir) for (let ia = 0; ia < 60; ++ia) {
                const r = (ir + 0.5) / 30 * RADII[k], phi = (ia + 0.5) / 60 * 2 * Math.PI;
                const q = Math.hypot(sep + r * Math.cos(phi), r * Math.sin(phi));
                lost += r * overlap(sunR, casterR, q / behind) / (Math.PI * sunR * sunR);
                total += r;
            }
            lost /= total;
        }
        return { front: f, back: k, margin, lost };
    };
    const rows = [];
    for (let a = 0; a < 4; ++a) for (let b = a + 1; b < 4; ++b) for (const eclipse of [false, true]) {
        const margin = (t) => state(a, b, eclipse, t, false).margin;
        let t0 = fromTt, m0 = margin(t0);
        for (let t1 = fromTt + SCAN_DAYS; t1 <= fromTt + days; t1 += SCAN_DAYS) {
            const m1 = margin(t1);
            if (m0 >= 0 && m1 < 0) {
                const cross = (lo, hi, inside) => {
                    while (hi - lo > 0.01 / 86400) { const mid = (lo + hi) / 2; if ((margin(mid) < 0) === inside) hi = mid; else lo = mid; }
                    return (lo + hi) / 2;
                };
                const begin = cross(t0, t1, true);
                let t2 = t1;
                while (margin(t2) < 0) t2 += SCAN_DAYS;
                const end = cross(t2 - SCAN_DAYS, t2, false);
                let lo = begin, hi = end;
                const g = (Math.sqrt(5) - 1) / 2;
                while (hi - lo > 0.1 / 86400) {
                    const x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
                    if (margin(x1) < margin(x2)) hi = x2; else lo = x1;
                }
                const max = (lo + hi) / 2, s = state(a, b, eclipse, max, true);
                rows.push([`${s.front + 1}${eclipse ? 'E' : 'O'}${s.back + 1}`, begin, max, end, s.lost]);
                t1 = t2;
            }
            t0 = t1; m0 = margin(t0);
        }
    }
    return rows;
}

const iso = (tt) => new Date(Math.round(unixOfTt(tt) * 1000)).toISOString().replace('Z', '');
const out = ['window_from,window_to,event,begin,maximum,end,light_lost'];
for (const [date, days] of WINDOWS) {
    const from = Date.parse(date + 'T00:00:00Z') / 1000, fromTt = ttOfUnix(from);
    const to = new Date((from + days * 86400) * 1000).toISOString().replace('.000', '');
    for (const [code, b, m, e, lost] of windowEvents(fromTt, days).sort((x, y) => x[2] - y[2]))
        out.push([date + 'T00:00:00Z', to, code, iso(b), iso(m), iso(e), lost.toFixed(4)].join(','));
    process.stderr.write(`window ${date}\n`);
}
mkdirSync(OUT, { recursive: true });
writeFileSync(new URL('mutual_events_reference.csv', OUT), out.join('\n') + '\n');
