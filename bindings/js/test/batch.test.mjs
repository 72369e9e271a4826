// The batch functions against the single calls, pixel for pixel: the ways
// back from any field values (out-of-range HSB, any doubles' bit patterns),
// over more pixels than one call into the module takes, alpha ignored on the
// way in and on the way back 255, another byte or out's own. (Every colour forward and back is in the
// digest test, through both.)
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bitsOf, doubleOfBits, paletrix } from './support.mjs';

// Deterministic 32-bit values (xorshift).
function generator(seed) {
    let state = seed;
    return () => {
        state ^= state << 13;
        state ^= state >>> 17;
        state ^= state << 5;
        return state >>> 0;
    };
}

// More than the module's 16,384 pixels per call, and not a multiple of it.
const pixels = 40000;
const next = generator(0x2545f491);

function randomRgba() {
    const rgba = new Uint8ClampedArray(4 * pixels);
    for (let k = 0; k < rgba.length; ++k) rgba[k] = next() & 255;
    return rgba;
}

// Doubles of every kind: any bit pattern (NaNs, infinities, subnormals, huge
// values), values on the channels' scale, hues in and out of [-pi, pi],
// and HUE_UNDEFINED.
function randomDoubles(count) {
    const values = new Float64Array(count);
    for (let k = 0; k < count; ++k) {
        switch (next() % 4) {
            case 0: values[k] = doubleOfBits((BigInt(next()) << 32n) | BigInt(next())); break;
            case 1: values[k] = (next() / 2 ** 32) * 400 - 100; break;
            case 2: values[k] = (next() / 2 ** 32) * 20 - 10; break;
            default: values[k] = [paletrix.HUE_UNDEFINED, NaN, -0, Infinity, -Infinity, 255, 0][next() % 7];
        }
    }
    return values;
}

function pixelOf(rgba, k) {
    return { red: rgba[4 * k], green: rgba[4 * k + 1], blue: rgba[4 * k + 2], alpha: rgba[4 * k + 3] };
}

const models = [
    { to: 'rgbaToHsb', from: 'hsbToRgba', single: 'rgbToHsb', back: 'hsbToRgb', fields: ['hue', 'saturation', 'brightness'],
      Type: Uint16Array, random: (count) => Uint16Array.from({ length: count }, () => next() & 0xffff) },
    { to: 'rgbaToYiq', from: 'yiqToRgba', single: 'rgbToYiq', back: 'yiqToRgb', fields: ['y', 'i', 'q'],
      Type: Float64Array, random: randomDoubles },
    { to: 'rgbaToHsi', from: 'hsiToRgba', single: 'rgbToHsi', back: 'hsiToRgb', fields: ['hue', 'saturation', 'intensity'],
      Type: Float64Array, random: randomDoubles },
];

const same = (Type, a, b) => (Type === Float64Array ? bitsOf(a) === bitsOf(b) : a === b);

for (const { to, from, single, back, fields, Type, random } of models) {
    test(`${to} equals ${single} on every pixel, alpha ignored`, () => {
        const rgba = randomRgba();
        const result = paletrix[to](rgba);
        assert.ok(result instanceof Type);
        assert.equal(result.length, 3 * pixels);
        for (let k = 0; k < pixels; ++k) {
            const expected = paletrix[single](pixelOf(rgba, k));
            fields.forEach((field, f) => assert.ok(same(Type, result[3 * k + f], expected[field]),
                `pixel ${k} ${field}: ${result[3 * k + f]} != ${expected[field]}`));
        }
        // Into a given array, from plain bytes: the same values, the same array back.
        const out = new Type(3 * pixels);
        assert.equal(paletrix[to](new Uint8Array(rgba.buffer), out), out);
        assert.deepEqual(new Uint8Array(out.buffer), new Uint8Array(result.buffer));
    });

    test(`${from} equals ${back} on every pixel, alpha 255`, () => {
        const values = random(3 * pixels);
        const rgba = paletrix[from](values);
        assert.ok(rgba instanceof Uint8ClampedArray);
        assert.equal(rgba.length, 4 * pixels);
        for (let k = 0; k < pixels; ++k) {
            const record = Object.fromEntries(fields.map((field, f) => [field, values[3 * k + f]]));
            assert.deepEqual(pixelOf(rgba, k), { ...paletrix[back](record), alpha: 255 }, `pixel ${k}`);
        }
        const out = new Uint8Array(4 * pixels).fill(7);
        assert.equal(paletrix[from](values, out), out);
        assert.deepEqual(out, new Uint8Array(rgba.buffer));
    });

    // Each alpha asked for, into an out of random bytes (every chunk of the
    // module's): the colour bytes as with alpha 255, alpha as asked.
    test(`${from} keeps out's alpha or writes the one given`, () => {
        const values = random(3 * pixels);
        const opaque = paletrix[from](values);
        const start = randomRgba();
        for (const [options, alphaAt] of [[{ alpha: 'keep' }, (k) => start[4 * k + 3]], [{ alpha: 0 }, () => 0],
                                          [{ alpha: 7 }, () => 7], [{}, () => 255], [{ alpha: undefined }, () => 255]]) {
            const out = new Uint8ClampedArray(start);
            assert.equal(paletrix[from](values, out, options), out);
            const wrong = out.findIndex((byte, k) => byte !== (k % 4 === 3 ? alphaAt(k >> 2) : opaque[k]));
            assert.equal(wrong, -1, `${JSON.stringify(options)}: wrong at byte ${wrong}`);
        }
        const fresh = paletrix[from](values, undefined, { alpha: 9 });
        assert.ok(fresh.every((byte, k) => byte === (k % 4 === 3 ? 9 : opaque[k])));
    });
}

test('empty arrays give empty results', () => {
    for (const { to, from, Type } of models) {
        assert.equal(paletrix[to](new Uint8ClampedArray(0)).length, 0);
        assert.equal(paletrix[from](new Type(0)).length, 0);
    }
});

test('a view into a larger buffer converts only its own pixels', () => {
    const buffer = new Uint8ClampedArray(4 * 10).fill(200);
    const view = buffer.subarray(8, 16); // pixels 2 and 3
    view.set([10, 20, 30, 0, 40, 50, 60, 0]);
    const hsb = paletrix.rgbaToHsb(view);
    assert.deepEqual([...hsb], [...Object.values(paletrix.rgbToHsb({ red: 10, green: 20, blue: 30 })),
                               ...Object.values(paletrix.rgbToHsb({ red: 40, green: 50, blue: 60 }))]);
    paletrix.hsbToRgba(hsb, view);
    assert.deepEqual([...buffer.subarray(0, 8)], Array(8).fill(200));
    assert.deepEqual([...buffer.subarray(16)], Array(24).fill(200));
});

// The module takes 16,384 pixels a call, so an out over the input's own bytes
// could be written over pixels not yet read. Every overlap (out from the
// input's start, from inside it, ending inside it; the two sides differ in
// size) gives what a separate out gives.
test('an out over the input\'s own bytes gives what a separate out gives', () => {
    const rgba = randomRgba();
    const calls = models.flatMap(({ to, from, random }) => [[to, rgba], [from, random(3 * pixels)]]);
    const inside = (byteLength) => Math.floor(byteLength / 16) * 8;
    for (const [name, input] of calls) {
        const separate = paletrix[name](input);
        const expected = new Uint8Array(separate.buffer);
        const Out = separate.constructor;
        // [the input's byte offset, out's] in one buffer
        const placements = [[0, 0], [0, 8], [0, inside(input.byteLength)], [8, 0], [inside(expected.length), 0]];
        for (const [inputAt, outAt] of placements) {
            const buffer = new ArrayBuffer(Math.max(inputAt + input.byteLength, outAt + expected.length));
            const shared = new input.constructor(buffer, inputAt, input.length);
            shared.set(input);
            const out = new Out(buffer, outAt, separate.length);
            assert.equal(paletrix[name](shared, out), out);
            const got = new Uint8Array(buffer, outAt, expected.length);
            const wrong = got.findIndex((byte, k) => byte !== expected[k]);
            assert.equal(wrong, -1, `${name}, input at byte ${inputAt}, out at byte ${outAt}: `
                + `wrong from pixel ${Math.floor(wrong / (expected.length / pixels))}`);
        }
    }
});
