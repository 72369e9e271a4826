// Inputs the package refuses before the module sees them: each with the
// error's type and message, which names the function and the field or the
// shapes taken; and the other shapes of RGB it takes.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { paletrix } from './support.mjs';

const rgb = { red: 1, green: 2, blue: 3 };
const cases = [
    // [function, argument, error type, message]
    ['rgbToHsb', undefined, TypeError, 'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got undefined'],
    ['rgbToYiq', null, TypeError, 'paletrix.rgbToYiq: expected {red, green, blue}, {r, g, b} or [red, green, blue], got null'],
    ['rgbToHsi', 'red', TypeError, 'paletrix.rgbToHsi: expected {red, green, blue}, {r, g, b} or [red, green, blue], got "red"'],
    ['rgbToHsb', { green: 2, blue: 3 }, TypeError, 'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an object without red'],
    ['rgbToYiq', { red: 1, blue: 3 }, TypeError, 'paletrix.rgbToYiq: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an object without green'],
    ['rgbToHsi', { red: 1, g: 2, b: 3 }, TypeError, 'paletrix.rgbToHsi: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an object without green, blue'],
    ['rgbToHsb', { r: 1, green: 2, blue: 3 }, TypeError,
     'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an object without red'],
    ['rgbToHsb', { r: 1, g: 2 }, TypeError, 'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an object without b'],
    ['rgbToHsb', { ...rgb, red: undefined }, TypeError, 'paletrix.rgbToHsb: red must be a number, got undefined'],
    ['rgbToYiq', { r: 1, g: '2', b: 3 }, TypeError, 'paletrix.rgbToYiq: green must be a number, got "2"'],
    ['rgbToHsb', [1, 2], TypeError, 'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an array of length 2'],
    ['rgbToHsi', [1, 2, 3, 255], TypeError, 'paletrix.rgbToHsi: expected {red, green, blue}, {r, g, b} or [red, green, blue], got an array of length 4'],
    ['rgbToHsb', [1, 2, 256], RangeError, 'paletrix.rgbToHsb: blue must be an integer from 0 to 255, got 256'],
    ['rgbToYiq', [1, null, 3], TypeError, 'paletrix.rgbToYiq: green must be a number, got null'],
    ['rgbToHsb', { r: 1.5, g: 2, b: 3 }, RangeError, 'paletrix.rgbToHsb: red must be an integer from 0 to 255, got 1.5'],
    // Colour objects tagged with a mode keep other scales (channels 0..1), even under the same names.
    ['rgbToHsb', { mode: 'rgb', r: 1, g: 0, b: 0 }, TypeError,
     'paletrix.rgbToHsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got a colour object of mode "rgb", on other scales'],
    ['rgbToYiq', { ...rgb, mode: 'rgb' }, TypeError,
     'paletrix.rgbToYiq: expected {red, green, blue}, {r, g, b} or [red, green, blue], got a colour object of mode "rgb", on other scales'],
    ['yiqToRgb', { mode: 'yiq', y: 0.5, i: 0, q: 0 }, TypeError,
     'paletrix.yiqToRgb: expected {y, i, q}, got a colour object of mode "yiq", on other scales'],
    // The other models' arrays and short names mean other scales elsewhere: only their records are taken.
    ['hsbToRgb', [0, 255, 255], TypeError, 'paletrix.hsbToRgb: expected {hue, saturation, brightness}, got an array'],
    ['hsbToRgb', { h: 0, s: 1, v: 1 }, TypeError,
     'paletrix.hsbToRgb: expected {hue, saturation, brightness}, got an object without hue, saturation, brightness'],
    ['hsiToRgb', { hue: 0, s: 1, i: 1 }, TypeError,
     'paletrix.hsiToRgb: expected {hue, saturation, intensity}, got an object without saturation, intensity'],
    ['rgbToHsb', { ...rgb, green: '2' }, TypeError, 'paletrix.rgbToHsb: green must be a number, got "2"'],
    ['rgbToYiq', { ...rgb, blue: 2n }, TypeError, 'paletrix.rgbToYiq: blue must be a number, got 2n'],
    ['rgbToHsb', { ...rgb, red: 256 }, RangeError, 'paletrix.rgbToHsb: red must be an integer from 0 to 255, got 256'],
    ['rgbToHsi', { ...rgb, green: -1 }, RangeError, 'paletrix.rgbToHsi: green must be an integer from 0 to 255, got -1'],
    ['rgbToYiq', { ...rgb, blue: 1.5 }, RangeError, 'paletrix.rgbToYiq: blue must be an integer from 0 to 255, got 1.5'],
    ['rgbToHsb', { ...rgb, blue: NaN }, RangeError, 'paletrix.rgbToHsb: blue must be an integer from 0 to 255, got NaN'],
    ['hsbToRgb', { hue: 0, saturation: 0 }, TypeError,
     'paletrix.hsbToRgb: expected {hue, saturation, brightness}, got an object without brightness'],
    ['hsbToRgb', { hue: 65536, saturation: 0, brightness: 0 }, RangeError,
     'paletrix.hsbToRgb: hue must be an integer from 0 to 65535, got 65536'],
    ['hsbToRgb', { hue: 0, saturation: Infinity, brightness: 0 }, RangeError,
     'paletrix.hsbToRgb: saturation must be an integer from 0 to 65535, got Infinity'],
    ['yiqToRgb', [], TypeError, 'paletrix.yiqToRgb: expected {y, i, q}, got an array'],
    ['yiqToRgb', { y: 1, i: '0', q: 0 }, TypeError, 'paletrix.yiqToRgb: i must be a number, got "0"'],
    ['hsiToRgb', { hue: 0, saturation: 0, intensity: null }, TypeError,
     'paletrix.hsiToRgb: intensity must be a number, got null'],
    ['hsiToRgb', 7, TypeError, 'paletrix.hsiToRgb: expected {hue, saturation, intensity}, got 7'],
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

test('RGB as {r, g, b} or [red, green, blue] gives what the record gives', () => {
    // Objects as other code makes them too: extra fields, fields from a prototype, frozen.
    class Colour {
        get red() { return 200; }
        get green() { return 100; }
        get blue() { return 50; }
    }
    const shapes = [
        [{ red: 200, green: 100, blue: 50, alpha: 0.5 }, { r: 200, g: 100, b: 50, opacity: 1 }, [200, 100, 50],
         Object.freeze([200, 100, 50]), new Colour()],
        [{ red: 0, green: 255, blue: 7 }, { r: 0, g: 255, b: 7 }, [0, 255, 7]],
    ];
    for (const [record, ...others] of shapes) {
        for (const name of ['rgbToHsb', 'rgbToYiq', 'rgbToHsi']) {
            const expected = paletrix[name](record);
            for (const other of others) assert.deepEqual(paletrix[name](other), expected, `${name}(${JSON.stringify(other)})`);
        }
    }
    // The record's own names win over short ones beside them.
    assert.deepEqual(paletrix.rgbToHsb({ red: 255, green: 0, blue: 0, r: 0, g: 0, b: 255 }), paletrix.rgbToHsb([255, 0, 0]));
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
