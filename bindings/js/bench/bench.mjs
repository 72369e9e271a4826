// The WebAssembly package in Node, ns per colour over the native
// benchmark's 65,536 random colours: single calls and batches, beside
// culori and chroma-js on the same colours (each from and to its own colour
// objects, as its users call it) and the native library (the native
// benchmark's own medians, run between the rounds here).
//     node bench.mjs [--brief] [--package DIR] [--native PATH-TO-paletrix_bench]
// Runs of all subjects are interleaved, one run of each in turn, so that a
// burst of load on a shared machine falls on all of them alike; each figure
// is the median over the runs.
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import chroma from 'chroma-js';
import { converter } from 'culori';

const here = fileURLToPath(new URL('.', import.meta.url));
const option = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : fallback;
};
const brief = process.argv.includes('--brief');
const packageDir = resolve(option('--package', join(here, '..', '..', '..', 'build', 'wasm', 'js')));
const nativeBench = option('--native', undefined);
const paletrix = await import(pathToFileURL(join(packageDir, 'paletrix.js')).href);

// The native benchmark's random colours (bench/subjects.cpp).
const count = 65536;
const colours = [];
for (let k = 0, state = 0x2545f491; k < count; ++k) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    colours.push({ red: state >>> 24, green: (state >>> 16) & 255, blue: (state >>> 8) & 255 });
}
const rgba = new Uint8ClampedArray(4 * count);
colours.forEach(({ red, green, blue }, k) => rgba.set([red, green, blue, 255], 4 * k));

// A pass over the inputs. Each is compiled on its own (new Function), so
// that no subject's call site is shared with another's and made
// megamorphic by it.
const sink = { count: 0 }; // keeps every result alive
const map = (inputs, convert) => new Function('inputs', 'convert', 'sink', `return () => {
    for (let k = 0; k < inputs.length; ++k) sink.count += convert(inputs[k]) === undefined;
};`)(inputs, convert, sink);

// paletrix: each conversion's inputs are the outputs of the way there.
const models = [
    { name: 'HSB', there: 'rgbToHsb', back: 'hsbToRgb', toPixels: 'rgbaToHsb', fromPixels: 'hsbToRgba', Type: Uint16Array,
      peers: { culori: 'hsv', 'chroma-js': 'hsv' } },
    { name: 'YIQ', there: 'rgbToYiq', back: 'yiqToRgb', toPixels: 'rgbaToYiq', fromPixels: 'yiqToRgba', Type: Float64Array,
      peers: { culori: 'yiq' } },
    { name: 'HSI', there: 'rgbToHsi', back: 'hsiToRgb', toPixels: 'rgbaToHsi', fromPixels: 'hsiToRgba', Type: Float64Array,
      peers: { culori: 'hsi', 'chroma-js': 'hsi' } },
];

const culoriRgb = colours.map(({ red, green, blue }) => ({ mode: 'rgb', r: red / 255, g: green / 255, b: blue / 255 }));
const toCuloriRgb = converter('rgb');
const peerSubjects = {
    culori: (mode) => {
        const there = converter(mode);
        return [map(culoriRgb, there), map(culoriRgb.map(there), toCuloriRgb)];
    },
    'chroma-js': (mode) => {
        const values = colours.map(({ red, green, blue }) => chroma(red, green, blue)[mode]());
        return [map(colours, ({ red, green, blue }) => chroma(red, green, blue)[mode]()),
                map(values, (v) => chroma[mode](v[0], v[1], v[2]).rgb())];
    },
};

// Rows: each conversion with its subjects, each a pass over all colours.
const rows = [];
for (const model of models) {
    const records = colours.map(paletrix[model.there]);
    const fields = paletrix[model.toPixels](rgba);
    const fieldsOut = new model.Type(3 * count), pixelsOut = new Uint8ClampedArray(4 * count);
    const peers = Object.entries(model.peers).map(([peer, mode]) => [peer, mode, peerSubjects[peer](mode)]);
    const fn = (from, to) => `Clr${from}To${to}`;
    const cName = { HSB: 'Hsb', YIQ: 'YIQ', HSI: 'HSI' }[model.name];
    rows.push({ conversion: `RGB -> ${model.name}`, native: fn('Rgb', cName), subjects: {
        single: map(colours, paletrix[model.there]),
        batch: () => { paletrix[model.toPixels](rgba, fieldsOut); },
        ...Object.fromEntries(peers.map(([peer, mode, [there]]) => [`${peer} ${mode}`, there])) } });
    rows.push({ conversion: `${model.name} -> RGB`, native: fn(cName, 'Rgb'), subjects: {
        single: map(records, paletrix[model.back]),
        batch: () => { paletrix[model.fromPixels](fields, pixelsOut); },
        ...Object.fromEntries(peers.map(([peer, mode, [, back]]) => [`${peer} ${mode}`, back])) } });
}

// One run of a subject: passes over all colours for at least minMs.
function nsPerColour(pass, minMs) {
    let passes = 0;
    const start = performance.now();
    let elapsed;
    do {
        pass();
        ++passes;
        elapsed = performance.now() - start;
    } while (elapsed < minMs);
    return (elapsed * 1e6) / (passes * count);
}

// The native benchmark's medians for the six functions on random colours.
function nativeMedians() {
    const text = execFileSync(nativeBench, ['--benchmark_filter=^Clr[A-Za-z]+/random', ...(brief ? ['--brief'] : [])],
                              { encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'ignore'] });
    const medians = {};
    for (const match of text.matchAll(/^(Clr[A-Za-z]+)\s+random\s+([0-9.]+)\s/gm)) medians[match[1]] = Number(match[2]);
    return medians;
}

const runs = brief ? 1 : 15, minMs = brief ? 5 : 60, nativeRounds = brief ? 1 : 3;
const timings = new Map();
const nativeRuns = [];
for (const row of rows) for (const pass of Object.values(row.subjects)) nsPerColour(pass, minMs); // warm-up
for (let run = 0; run < runs; ++run) {
    if (nativeBench && run % Math.ceil(runs / nativeRounds) === 0) nativeRuns.push(nativeMedians());
    for (const row of rows) {
        for (const [name, pass] of Object.entries(row.subjects)) {
            const key = `${row.conversion}|${name}`;
            if (!timings.has(key)) timings.set(key, []);
            timings.get(key).push(nsPerColour(pass, minMs));
        }
    }
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (value) => (value === undefined ? '-' : value < 100 ? value.toFixed(1) : value.toFixed(0));

const peerNames = Object.keys(peerSubjects);
console.log(`paletrix in Node ${process.version}: ns per colour, ${count} random colours, median of ${runs} interleaved runs`
            + (nativeBench ? `; native: median of ${nativeRuns.length} runs of ${nativeBench}` : ''));
console.log(`| conversion | single | batch | native | batch / native | ${peerNames.join(' | ')} |`);
console.log(`|---|---|---|---|---|${peerNames.map(() => '---').join('|')}|`);
for (const row of rows) {
    const of = (name) => (timings.has(`${row.conversion}|${name}`) ? median(timings.get(`${row.conversion}|${name}`)) : undefined);
    const native = nativeRuns.length ? median(nativeRuns.map((medians) => medians[row.native])) : undefined;
    const ratio = native ? (of('batch') / native).toFixed(2) : '-';
    // Each peer's figure with the model it converts to.
    const peer = (name) => {
        const subject = Object.keys(row.subjects).find((key) => key.startsWith(`${name} `));
        return subject ? `${figure(of(subject))} (${subject.slice(name.length + 1)})` : '-';
    };
    console.log(`| ${row.conversion} | ${figure(of('single'))} | ${figure(of('batch'))} | ${figure(native)} | ${ratio} | `
                + `${peerNames.map(peer).join(' | ')} |`);
}
if (sink.count < 0) console.log(sink.count);
