// Inputs the package refuses before the module sees them: each with the
// error's type and message, which names the function and the field or the
// shapes taken; and the shapes of records it takes, from the table every
// binding runs (bindings/shapes.txt).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { paletrix, readShapes } from './support.mjs';

const rgb = { red: 1, green: 2, blue: 3 };
// The shapes of records are the shared table's (below); these are the fields' faults and the values
// that are no record in JavaScript alone.
const cases = [
    // [function, argument, error type, message]
    ['rgbToHsb', undefined, TypeError, 'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got undefined'],
    ['hsiToRgb', 7, TypeError, 'paletrix.hsiToRgb: expected {hue, saturation, intensity} or [hue, saturation, intensity], got 7'],
    ['yiqToRgb', 7n, TypeError, 'paletrix.yiqToRgb: expected {y, i, q} or [y, i, q], got 7n'],
    ['hsbToRgb', () => 0, TypeError,
     'paletrix.hsbToRgb: expected {hue, saturation, brightness}, {h, s, b}, {h, s, v} or [hue, saturation, brightness], got function'],
    ['rgbToHsb', { ...rgb, red: undefined }, TypeError, 'paletrix.rgbToHsb: red must be a number, got undefined'],
    ['rgbToYiq', { r: 1, g: '2', b: 3 }, TypeError, 'paletrix.rgbToYiq: green must be a number, got "2"'],
    ['rgbToHsb', [1, 2, 256], RangeError, 'paletrix.rgbToHsb: blue must be an integer from 0 to 255, got 256'],
    ['rgbToYiq', [1, null, 3], TypeError, 'paletrix.rgbToYiq: green must be a number, got null'],
    ['rgbToHsb', { r: 1.5, g: 2, b: 3 }, RangeError, 'paletrix.rgbToHsb: red must be an integer from 0 to 255, got 1.5'],
    ['hsbToRgb', [0, 255, 65536], RangeError, 'paletrix.hsbToRgb: brightness must be an integer from 0 to 65535, got 65536'],
    ['hsbToRgb', { h: 0, s: '1', v: 1 }, TypeError, 'paletrix.hsbToRgb: saturation must be a number, got "1"'],
    ['yiqToRgb', [0, '0', 0], TypeError, 'paletrix.yiqToRgb: i must be a number, got "0"'],
    ['hsiToRgb', [0, 0, undefined], TypeError, 'paletrix.hsiToRgb: intensity must be a number, got undefined'],
    ['rgbToHsb', { ...rgb, green: '2' }, TypeError, 'paletrix.rgbToHsb: green must be a number, got "2"'],
    ['rgbToYiq', { ...rgb, blue: 2n }, TypeError, 'paletrix.rgbToYiq: blue must be a number, got 2n'],
    ['rgbToHsb', { ...rgb, red: 256 }, RangeError, 'paletrix.rgbToHsb: red must be an integer from 0 to 255, got 256'],
    ['rgbToHsi', { ...rgb, green: -1 }, RangeError, 'paletrix.rgbToHsi: green must be an integer from 0 to 255, got -1'],
    ['rgbToYiq', { ...rgb, blue: 1.5 }, RangeError, 'paletrix.rgbToYiq: blue must be an integer from 0 to 255, got 1.5'],
    ['rgbToHsb', { ...rgb, blue: NaN }, RangeError, 'paletrix.rgbToHsb: blue must be an integer from 0 to 255, got NaN'],
    ['hsbToRgb', { hue: 0, saturation: 0 }, TypeError,
     'paletrix.hsbToRgb: expected {hue, saturation, brightness}, {h, s, b}, {h, s, v} or [hue, saturation, brightness], got an object without brightness'],
    ['hsbToRgb', { hue: 65536, saturation: 0, brightness: 0 }, RangeError,
     'paletrix.hsbToRgb: hue must be an integer from 0 to 65535, got 65536'],
    ['hsbToRgb', { hue: 0, saturation: Infinity, brightness: 0 }, RangeError,
     'paletrix.hsbToRgb: saturation must be an integer from 0 to 65535, got Infinity'],
    ['yiqToRgb', { y: 1, i: '0', q: 0 }, TypeError, 'paletrix.yiqToRgb: i must be a number, got "0"'],
    ['hsiToRgb', { hue: 0, saturation: 0, intensity: null }, TypeError,
     'paletrix.hsiToRgb: intensity must be a number, got null'],
];

test('each refused input throws its error, naming the field', () => {
    for (const [name, argument, type, message] of cases) {
        assert.throws(() => paletrix[name](argument), (error) => {
            assert.equal(error.constructor, type, `${name}: ${message}`);
            assert.equal(error.message, message);
            return true;
        });
    }
});

test('the edges of each range are taken', () => {
    assert.deepEqual(paletrix.rgbToHsb({ red: 255, green: 0, blue: 0 }), { hue: 0, saturation: 255, brightness: 255 });
    assert.deepEqual(paletrix.hsbToRgb({ hue: 0, saturation: 65535, brightness: 65535 }), { red: 255, green: 0, blue: 0 });
    // Doubles are any number: NaN, infinities and -0 go to the module as they are.
    assert.deepEqual(paletrix.yiqToRgb({ y: -0, i: Infinity, q: NaN }), { red: 0, green: 0, blue: 0 });
    assert.deepEqual(paletrix.hsiToRgb({ hue: NaN, saturation: -Infinity, intensity: 1e300 }),
                     { red: 255, green: 255, blue: 255 });
});

// The shared table's functions: each model's way to the others (RGB's three) or back to RGB.
const functionsOf = { rgb: ['rgbToHsb', 'rgbToYiq', 'rgbToHsi'], hsb: ['hsbToRgb'], yiq: ['yiqToRgb'], hsi: ['hsiToRgb'] };

test('the shapes of the shared table: each taken gives its result, each refused the message every binding gives', () => {
    const { forms, rows } = readShapes();
    assert.deepEqual(Object.keys(forms).sort(), Object.keys(functionsOf).sort());
    for (const { model, input, result, refused } of rows) {
        const [name, ...others] = functionsOf[model];
        const at = `${name}(${JSON.stringify(input)})`;
        if (result) {
            assert.deepEqual(Object.values(paletrix[name](input)), result, at);
            continue;
        }
        const [kind, detail] = refused;
        const got = { length: `an array of length ${detail}`, without: `an object without ${detail}`,
                      mode: `a colour object of mode ${detail}, on other scales`, value: JSON.stringify(input) }[kind];
        assert.ok(got, `${at}: ${kind}`);
        for (const each of [name, ...others]) {
            assert.throws(() => paletrix[each](input),
                          { name: 'TypeError', message: `paletrix.${each}: expected ${forms[model]}, got ${got}` }, at);
        }
    }
});

test('records as other code makes them: fields from a prototype, frozen arrays, extra fields', () => {
    class Colour {
        get red() { return 200; }
        get green() { return 100; }
        get blue() { return 50; }
    }
    const expected = paletrix.rgbToHsb({ red: 200, green: 100, blue: 50 });
    for (const shape of [new Colour(), Object.freeze([200, 100, 50]), Object.create({ r: 200, g: 100, b: 50 })])
        assert.deepEqual(paletrix.rgbToHsb(shape), expected);
    assert.deepEqual(paletrix.hsbToRgb(Object.freeze([217, 185, 58])), { red: 16, green: 32, blue: 58 });
});

const pixels = new Uint8ClampedArray(8);
const batchCases = [
    ['rgbaToHsb', [[1, 2, 3, 4]], TypeError, 'paletrix.rgbaToHsb: rgba must be a Uint8ClampedArray or Uint8Array, got object'],
    ['rgbaToYiq', [new Int8Array(4)], TypeError, 'paletrix.rgbaToYiq: rgba must be a Uint8ClampedArray or Uint8Array, got Int8Array'],
    ['rgbaToHsi', [new Uint8Array(6)], RangeError, 'paletrix.rgbaToHsi: rgba must hold 4 values per pixel, got a length of 6'],
    ['rgbaToHsb', [pixels, new Uint16Array(5)], RangeError, 'paletrix.rgbaToHsb: out must have a length of 6, got 5'],
    ['rgbaToYiq', [pixels, new Float32Array(6)], TypeError, 'paletrix.rgbaToYiq: out must be a Float64Array, got Float32Array'],
    ['hsbToRgba', [new Float64Array(3)], TypeError, 'paletrix.hsbToRgba: the input must be a Uint16Array, got Float64Array'],
    ['yiqToRgba', [new Float64Array(4)], RangeError, 'paletrix.yiqToRgba: the input must hold 3 values per pixel, got a length of 4'],
    ['hsiToRgba', [new Float64Array(3), new Uint8Array(3)], RangeError, 'paletrix.hsiToRgba: out must have a length of 4, got 3'],
    ['hsiToRgba', [new Float64Array(3), new Uint16Array(4)], TypeError,
     'paletrix.hsiToRgba: out must be a Uint8ClampedArray or Uint8Array, got Uint16Array'],
    ['hsbToRgba', [new Uint16Array(3), undefined, { alpha: 'keep' }], TypeError,
     'paletrix.hsbToRgba: alpha \'keep\' keeps out\'s alpha bytes: it needs out'],
    ['yiqToRgba', [new Float64Array(3), new Uint8Array(4), { alpha: 256 }], RangeError,
     'paletrix.yiqToRgba: alpha must be an integer 0..255 or \'keep\', got 256'],
    ['hsiToRgba', [new Float64Array(3), undefined, { alpha: 1.5 }], RangeError,
     'paletrix.hsiToRgba: alpha must be an integer 0..255 or \'keep\', got 1.5'],
    ['hsiToRgba', [new Float64Array(3), undefined, { alpha: '255' }], RangeError,
     'paletrix.hsiToRgba: alpha must be an integer 0..255 or \'keep\', got "255"'],
    ['hsbToRgba', [new Uint16Array(3), undefined, 'keep'], TypeError,
     'paletrix.hsbToRgba: options must be an object such as { alpha: \'keep\' }, got "keep"'],
    ['hsbToRgba', [new Uint16Array(3), undefined, null], TypeError,
     'paletrix.hsbToRgba: options must be an object such as { alpha: \'keep\' }, got null'],
];

// A detached array (its buffer transferred, to a worker say) reads as empty:
// it is refused, as the input or as out, rather than taken as no pixels.
function detached(array) {
    structuredClone(array.buffer, { transfer: [array.buffer] });
    return array;
}
const batchSides = [
    // [function, input type, its name in messages, out type, values per pixel in, out]
    ['rgbaToHsb', Uint8ClampedArray, 'rgba', Uint16Array, 4, 3],
    ['rgbaToYiq', Uint8Array, 'rgba', Float64Array, 4, 3],
    ['rgbaToHsi', Uint8ClampedArray, 'rgba', Float64Array, 4, 3],
    ['hsbToRgba', Uint16Array, 'the input', Uint8ClampedArray, 3, 4],
    ['yiqToRgba', Float64Array, 'the input', Uint8Array, 3, 4],
    ['hsiToRgba', Float64Array, 'the input', Uint8ClampedArray, 3, 4],
];
for (const [name, Input, input, Out, inputValues, outValues] of batchSides) {
    const message = (what) => `paletrix.${name}: ${what} is detached (its buffer was transferred)`;
    batchCases.push(
        [name, [detached(new Input(2 * inputValues))], TypeError, message(input)],
        [name, [detached(new Input(2 * inputValues)), new Out(2 * outValues)], TypeError, message(input)],
        [name, [new Input(2 * inputValues), detached(new Out(2 * outValues))], TypeError, message('out')],
        [name, [new Input(0), detached(new Out(2 * outValues))], TypeError, message('out')]);
}

test('each refused array throws its error, naming the argument', () => {
    for (const [name, args, type, message] of batchCases) {
        assert.throws(() => paletrix[name](...args), (error) => {
            assert.equal(error.constructor, type, `${name}: ${message}`);
            assert.equal(error.message, message);
            return true;
        }, `${name} does not throw ${message}`);
    }
});
