// Writes the Galilean-moon reference of the solar-system tests (tests/data/solar_system/
// galilean_e5.txt): Lieske's E5 theory as Meeus's "Astronomical Algorithms" (ch. 44) gives it,
// from the npm package astronomia, with the light time taken out and the jovicentric
// coordinates taken before they are turned toward the Earth.
//   npm install --prefix DIR astronomia@4.2.0
//   NODE_PATH=DIR/node_modules node scripts/galilean-reference.cjs 2415021.3 2488069.5 36.617
const fs = require('fs');
const path = require('path');
const Module = require('module');
const dir = path.dirname(require.resolve('astronomia'));
let src = fs.readFileSync(path.join(dir, 'jupitermoons.cjs'), 'utf8');
const n0 = src.length;
src = src.replace('t = jde - 2443000.5 - τ;', 't = jde - 2443000.5;');
src = src.replace('// step 5', 'globalThis.__abc[i] = [a, b, c];\n    // step 5');
if (src.length === n0) throw new Error('patch failed');
const m = new Module(path.join(dir, 'jm_patched.cjs'));
m.filename = path.join(dir, 'jm_patched.cjs');
m.paths = Module._nodeModulePaths(dir);
m._compile(src, m.filename);
const { Planet } = require('astronomia').planetposition;
const earth = new Planet(require('astronomia/data/vsop87Bearth').default ?? require('astronomia/data/vsop87Bearth'));
const jupiter = new Planet(require('astronomia/data/vsop87Bjupiter').default ?? require('astronomia/data/vsop87Bjupiter'));
const auKm = 149597870.7;
const aAu = [2.819353e-3, 4.485883e-3, 7.155366e-3, 12.585464e-3];
const r0 = [5.90569, 9.39657, 14.98832, 26.36273];
const first = Number(process.argv[2]), last = Number(process.argv[3]), step = Number(process.argv[4]);
console.log("# Galilean moons from Lieske's E5 as Meeus (ch. 44) gives it, computed by the npm package astronomia 4.2.0");
console.log('# with the light time taken out (scripts/galilean-reference). Columns: JD (TDB), satellite number (3 Io ..');
console.log('# 6 Callisto), jovicentric x y z in km on the ecliptic and mean equinox of date.');
for (let jd = first; jd <= last; jd += step) {
  globalThis.__abc = [];
  m.exports.e5(jd, earth, jupiter);
  for (let k = 0; k < 4; k++) {
    const s = aAu[k] * auKm / r0[k];
    const [a, b, c] = globalThis.__abc[k];
    console.log(`${jd.toFixed(4)} ${k + 3} ${(a * s).toFixed(1)} ${(b * s).toFixed(1)} ${(c * s).toFixed(1)}`);
  }
}
