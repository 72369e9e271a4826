// Inputs the package refuses before the module sees them: each with the
// error's type and message, which names the function and the field.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { paletrix } from './support.mjs';

const rgb = { red: 1, green: 2, blue: 3 };
const cases = [
    // [function, argument, error type, message]
    ['rgbToHsb', undefined, TypeError, 'paletrix.rgbToHsb: expected an object with red, green, blue, got undefined'],
    ['rgbToYiq', null, TypeError, 'paletrix.rgbToYiq: expected an object with red, green, blue, got null'],
    ['rgbToHsi', 'red', TypeError, 'paletrix.rgbToHsi: expected an object with red, green, blue, got "red"'],
    ['rgbToHsb', { green: 2, blue: 3 }, TypeError, 'paletrix.rgbToHsb: red must be a number, got undefined'],
    ['rgbToHsb', { ...rgb, green: '2' }, TypeError, 'paletrix.rgbToHsb: green must be a number, got "2"'],
    ['rgbToYiq', { ...rgb, blue: 2n }, TypeError, 'paletrix.rgbToYiq: blue must be a number, got 2n'],
    ['rgbToHsb', { ...rgb, red: 256 }, RangeError, 'paletrix.rgbToHsb: red must be an integer from 0 to 255, got 256'],
    ['rgbToHsi', { ...rgb, green: -1 }, RangeError, 'paletrix.rgbToHsi: green must be an integer from 0 to 255, got -1'],
    ['rgbToYiq', { ...rgb, blue: 1.5 }, RangeError, 'paletrix.rgbToYiq: blue must be an integer from 0 to 255, got 1.5'],
    ['rgbToHsb', { ...rgb, blue: NaN }, RangeError, 'paletrix.rgbToHsb: blue must be an integer from 0 to 255, got NaN'],
    ['hsbToRgb', { hue: 0, saturation: 0 }, TypeError, 'paletrix.hsbToRgb: brightness must be a number, got undefined'],
    ['hsbToRgb', { hue: 65536, saturation: 0, brightness: 0 }, RangeError,
     'paletrix.hsbToRgb: hue must be an integer from 0 to 65535, got 65536'],
    ['hsbToRgb', { hue: 0, saturation: Infinity, brightness: 0 }, RangeError,
     'paletrix.hsbToRgb: saturation must be an integer from 0 to 65535, got Infinity'],
    ['yiqToRgb', [], TypeError, 'paletrix.yiqToRgb: y must be a number, got undefined'],
    ['yiqToRgb', { y: 1, i: '0', q: 0 }, TypeError, 'paletrix.yiqToRgb: i must be a number, got "0"'],
    ['hsiToRgb', { hue: 0, saturation: 0, intensity: null }, TypeError,
     'paletrix.hsiToRgb: intensity must be a number, got null'],
    ['hsiToRgb', 7, TypeError, 'paletrix.hsiToRgb: expected an object with hue, saturation, intensity, got 7'],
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
];

test('each refused array throws its error, naming the argument', () => {
    for (const [name, args, type, message] of batchCases) {
        assert.throws(() => paletrix[name](...args), (error) => {
            assert.equal(error.constructor, type, `${name}: ${message}`);
            assert.equal(error.message, message);
            return true;
        });
    }
});
