// paletrix for JavaScript: the library's WebAssembly module behind plain
// functions. The module gives the native builds' values bit for bit, under
// the one rounding mode WebAssembly has: round to nearest.
//
// The build writes the module's bytes into this file and makes paletrix.cjs
// from it for require(). The module is small enough to compile at once, on
// a page's main thread too, so loading is synchronous: there is no file to
// fetch and no top-level await, and import, require, bundlers and workers
// take the package as plain JavaScript.
//
// Single colours take and return plain objects with the records' field
// names; the batch functions convert a whole image's RGBA bytes inside the
// module, with no call per pixel from JavaScript.

const moduleBase64 = '@PALETRIX_MODULE_BASE64@';

function moduleBytes() {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(moduleBase64);
    const text = atob(moduleBase64);
    const bytes = new Uint8Array(text.length);
    for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
    return bytes;
}

const wasm = new WebAssembly.Instance(new WebAssembly.Module(moduleBytes()), {}).exports;

// The module's memory from its heap's start: one input and one output record
// for single calls, then the batch buffers, grown on first use.
const recordIn = (wasm.__heap_base.value + 7) & ~7;
const recordOut = recordIn + 32;
const batchStart = recordOut + 32;
// Pixels per batch call: the buffers take 4 + 24 bytes per pixel.
const batchPixels = 16384;
const batchRgba = batchStart;
const batchModel = batchRgba + 4 * batchPixels;
const batchEnd = batchModel + 24 * batchPixels;

let bytes, words, doubles;
function mapMemory() {
    const buffer = wasm.memory.buffer;
    bytes = new Uint8Array(buffer);
    words = new Uint16Array(buffer);
    doubles = new Float64Array(buffer);
}
mapMemory();

/** The HSB hue of a grey, which has none (as in the C header). */
export const HUE_UNDEFINED = 32767;

// Checking the caller's values. A record comes as an object of its fields,
// under the record's names or the other libraries' short ones where those
// mean the same fields ({r, g, b}; HSB's {h, s, b} and {h, s, v}, HSV's; HSI's
// h, s, i are on other scales there), or as an array of the three in order.
// A colour object tagged with a mode (0..1 channels) is refused rather than
// read on the wrong scale.

const shapes = {
    rgb: { names: ['red', 'green', 'blue'], short: [['r', 'g', 'b']] },
    hsb: { names: ['hue', 'saturation', 'brightness'], short: [['h', 's', 'b'], ['h', 's', 'v']] },
    yiq: { names: ['y', 'i', 'q'], short: [] },
    hsi: { names: ['hue', 'saturation', 'intensity'], short: [] },
};
for (const shape of Object.values(shapes))
    shape.wanted = `${[shape.names, ...shape.short].map((keys) => `{${keys.join(', ')}}`).join(', ')} or [${shape.names.join(', ')}]`;

function describe(value) {
    if (value === null) return 'null';
    if (typeof value === 'string') return JSON.stringify(value);
    if (typeof value === 'bigint') return `${value}n`;
    if (typeof value === 'object' || typeof value === 'function') return typeof value;
    return String(value);
}

function shapeError(shape, caller, got) {
    return new TypeError(`paletrix.${caller}: expected ${shape.wanted}, got ${got}`);
}

// Whether a value is taken as the record itself: an object with the
// record's first field and no mode. A missing field is told by the checks.
const isRecord = (value, first) => typeof value === 'object' && value !== null && first in value
    && value.mode === undefined;

// The keys an object holds the fields under: the record's names if it has
// any of them, else the short names it has most of (the first of a tie).
function keysOf({ names, short }, value) {
    if (names.some((name) => name in value)) return names;
    const counts = short.map((keys) => keys.filter((key) => key in value).length);
    const most = Math.max(0, ...counts);
    return most > 0 ? short[counts.indexOf(most)] : names;
}

/** The record for a value in another shape taken, or the error naming the shapes wanted. */
function recordOf(value, shape, caller) {
    const { names } = shape;
    const from = (keys, source) => ({ [names[0]]: source[keys[0]], [names[1]]: source[keys[1]], [names[2]]: source[keys[2]] });
    if (Array.isArray(value)) {
        if (value.length === 3) return from([0, 1, 2], value);
        throw shapeError(shape, caller, `an array of length ${value.length}`);
    }
    if (typeof value !== 'object' || value === null) throw shapeError(shape, caller, describe(value));
    if (value.mode !== undefined) throw shapeError(shape, caller, `a colour object of mode ${describe(value.mode)}, on other scales`);
    const keys = keysOf(shape, value);
    const missing = keys.filter((key) => !(key in value));
    if (missing.length > 0) throw shapeError(shape, caller, `an object without ${missing.join(', ')}`);
    return from(keys, value);
}

function notANumber(record, name, shape, caller) {
    if (!(name in record))
        return shapeError(shape, caller, `an object without ${shape.names.filter((field) => !(field in record)).join(', ')}`);
    return new TypeError(`paletrix.${caller}: ${name} must be a number, got ${describe(record[name])}`);
}

function integerField(record, name, max, shape, caller) {
    const value = record[name];
    if (typeof value !== 'number') throw notANumber(record, name, shape, caller);
    if (!Number.isInteger(value) || value < 0 || value > max)
        throw new RangeError(`paletrix.${caller}: ${name} must be an integer from 0 to ${max}, got ${value}`);
    return value;
}

function doubleField(record, name, shape, caller) {
    const value = record[name];
    if (typeof value !== 'number') throw notANumber(record, name, shape, caller);
    return value;
}

// The records in the module's memory: the input checked whole, then
// written; the output read.

function writeRgb(value, caller) {
    const rgb = isRecord(value, 'red') ? value : recordOf(value, shapes.rgb, caller);
    const red = integerField(rgb, 'red', 255, shapes.rgb, caller);
    const green = integerField(rgb, 'green', 255, shapes.rgb, caller);
    const blue = integerField(rgb, 'blue', 255, shapes.rgb, caller);
    bytes[recordIn] = red;
    bytes[recordIn + 1] = green;
    bytes[recordIn + 2] = blue;
}

function writeHsb(value, caller) {
    const hsb = isRecord(value, 'hue') ? value : recordOf(value, shapes.hsb, caller);
    const hue = integerField(hsb, 'hue', 65535, shapes.hsb, caller);
    const saturation = integerField(hsb, 'saturation', 65535, shapes.hsb, caller);
    const brightness = integerField(hsb, 'brightness', 65535, shapes.hsb, caller);
    const at = recordIn / 2;
    words[at] = hue;
    words[at + 1] = saturation;
    words[at + 2] = brightness;
}

function writeDoubles(value, shape, caller, a, b, c) {
    const record = isRecord(value, a) ? value : recordOf(value, shape, caller);
    const first = doubleField(record, a, shape, caller);
    const second = doubleField(record, b, shape, caller);
    const third = doubleField(record, c, shape, caller);
    const at = recordIn / 8;
    doubles[at] = first;
    doubles[at + 1] = second;
    doubles[at + 2] = third;
}

const writeYiq = (yiq, caller) => writeDoubles(yiq, shapes.yiq, caller, 'y', 'i', 'q');
const writeHsi = (hsi, caller) => writeDoubles(hsi, shapes.hsi, caller, 'hue', 'saturation', 'intensity');

function readRgb() {
    return { red: bytes[recordOut], green: bytes[recordOut + 1], blue: bytes[recordOut + 2] };
}

function readHsb() {
    const at = recordOut / 2;
    return { hue: words[at], saturation: words[at + 1], brightness: words[at + 2] };
}

function readYiq() {
    const at = recordOut / 8;
    return { y: doubles[at], i: doubles[at + 1], q: doubles[at + 2] };
}

function readHsi() {
    const at = recordOut / 8;
    return { hue: doubles[at], saturation: doubles[at + 1], intensity: doubles[at + 2] };
}

// One conversion: the checked input into the module's record, the call,
// the output record as a plain object.
function single(caller, write, convert, read) {
    return (record) => {
        write(record, caller);
        convert(recordIn, recordOut);
        return read();
    };
}

/** RGB to HSB: hue in degrees (or HUE_UNDEFINED for a grey), saturation and brightness 0..255. */
export const rgbToHsb = single('rgbToHsb', writeRgb, wasm.ClrRgbToHsb, readHsb);
/** HSB to RGB; each field an integer 0..65535, as the record holds it. */
export const hsbToRgb = single('hsbToRgb', writeHsb, wasm.ClrHsbToRgb, readRgb);
/** RGB to YIQ: three doubles on the channels' 0..255 scale. */
export const rgbToYiq = single('rgbToYiq', writeRgb, wasm.ClrRgbToYIQ, readYiq);
/** YIQ to RGB; any numbers (NaN and infinities included). */
export const yiqToRgb = single('yiqToRgb', writeYiq, wasm.ClrYIQToRgb, readRgb);
/** RGB to HSI: hue in radians (NaN for a grey), saturation and intensity on the 0..255 scale. */
export const rgbToHsi = single('rgbToHsi', writeRgb, wasm.ClrRgbToHSI, readHsi);
/** HSI to RGB; any numbers: a NaN hue or HUE_UNDEFINED gives the grey of the intensity. */
export const hsiToRgb = single('hsiToRgb', writeHsi, wasm.ClrHSIToRgb, readRgb);

// Batches: typed arrays in, typed arrays out, converted in chunks that fit
// the module's buffers.

function ensureBatchMemory() {
    const missing = batchEnd - wasm.memory.buffer.byteLength;
    if (missing > 0) {
        wasm.memory.grow(Math.ceil(missing / 65536));
        mapMemory();
    }
}

// A view of a transferred (detached) buffer reads as empty: only then is its
// buffer looked at, which no view can be made over once detached.
function isDetached(array) {
    if (array.length !== 0) return false;
    try {
        new Uint8Array(array.buffer);
        return false;
    } catch {
        return true;
    }
}

function checkArray(array, types, name, caller) {
    const type = ArrayBuffer.isView(array) ? array[Symbol.toStringTag] : undefined;
    if (!types.includes(type))
        throw new TypeError(`paletrix.${caller}: ${name} must be a ${types.join(' or ')}, got ${type ?? describe(array)}`);
    if (isDetached(array))
        throw new TypeError(`paletrix.${caller}: ${name} is detached (its buffer was transferred)`);
}

function checkLength(array, perPixel, name, caller) {
    if (array.length % perPixel !== 0)
        throw new RangeError(`paletrix.${caller}: ${name} must hold ${perPixel} values per pixel, got a length of ${array.length}`);
    return array.length / perPixel;
}

// The two sides of a batch: RGBA bytes, or three model values per pixel.
const pixelSide = { name: 'rgba', types: ['Uint8ClampedArray', 'Uint8Array'], Type: Uint8ClampedArray,
                    perPixel: 4, at: batchRgba, view: () => bytes };
const modelSide = (Type) => ({ name: 'the input', types: [Type.name], Type, perPixel: 3, at: batchModel,
                               view: Type === Uint16Array ? () => words : () => doubles });

function outputFor(out, side, length, caller) {
    if (out === undefined)
        return new side.Type(length);
    checkArray(out, side.types, 'out', caller);
    if (out.length !== length)
        throw new RangeError(`paletrix.${caller}: out must have a length of ${length}, got ${out.length}`);
    return out;
}

// Whether two views share bytes.
const overlap = (a, b) => a.buffer === b.buffer && a.byteOffset < b.byteOffset + b.byteLength
    && b.byteOffset < a.byteOffset + a.byteLength;

// The module's alpha argument for a way back's options: the byte written
// (255 unless given), or keepAlpha for out's own.
const keepAlpha = -1;
function alphaOf(options, out, caller) {
    if (options === undefined) return 255;
    if (options === null || typeof options !== 'object')
        throw new TypeError(`paletrix.${caller}: options must be an object such as { alpha: 'keep' }, got ${describe(options)}`);
    const { alpha } = options;
    if (alpha === undefined) return 255;
    if (alpha === 'keep') {
        if (out === undefined)
            throw new TypeError(`paletrix.${caller}: alpha 'keep' keeps out's alpha bytes: it needs out`);
        return keepAlpha;
    }
    if (!Number.isInteger(alpha) || alpha < 0 || alpha > 255)
        throw new RangeError(`paletrix.${caller}: alpha must be an integer 0..255 or 'keep', got ${describe(alpha)}`);
    return alpha;
}

function batch(caller, convert, from, to) {
    const fromFirst = from.at / from.Type.BYTES_PER_ELEMENT, toFirst = to.at / to.Type.BYTES_PER_ELEMENT;
    const back = to === pixelSide;
    return (input, out, options) => {
        checkArray(input, from.types, from.name, caller);
        const pixels = checkLength(input, from.perPixel, from.name, caller);
        const result = outputFor(out, to, to.perPixel * pixels, caller);
        const alpha = back ? alphaOf(options, out, caller) : undefined;
        // Each chunk's results would be written over input not yet read: an
        // out over the input's bytes is filled from a copy of the input.
        const values = overlap(input, result) ? new from.Type(input) : input;
        ensureBatchMemory();
        for (let done = 0; done < pixels; done += batchPixels) {
            const count = Math.min(batchPixels, pixels - done);
            from.view().set(values.subarray(from.perPixel * done, from.perPixel * (done + count)), fromFirst);
            // The alpha bytes kept are out's: in the module's buffer before the call.
            if (alpha === keepAlpha)
                to.view().set(result.subarray(to.perPixel * done, to.perPixel * (done + count)), toFirst);
            convert(from.at, to.at, count, alpha);
            result.set(to.view().subarray(toFirst, toFirst + to.perPixel * count), to.perPixel * done);
        }
        return result;
    };
}

const hsbSide = modelSide(Uint16Array), doubleSide = modelSide(Float64Array);

/** RGBA bytes (an ImageData's data) to hue, saturation, brightness per pixel; alpha is ignored. */
export const rgbaToHsb = batch('rgbaToHsb', wasm.paletrix_rgba_to_hsb, pixelSide, hsbSide);
/** Hue, saturation, brightness per pixel to RGBA bytes, alpha 255 unless
 *  options.alpha is another byte or 'keep' (out's alpha bytes as they are). */
export const hsbToRgba = batch('hsbToRgba', wasm.paletrix_hsb_to_rgba, hsbSide, pixelSide);
/** RGBA bytes to y, i, q per pixel; alpha is ignored. */
export const rgbaToYiq = batch('rgbaToYiq', wasm.paletrix_rgba_to_yiq, pixelSide, doubleSide);
/** y, i, q per pixel to RGBA bytes; options.alpha as for hsbToRgba. */
export const yiqToRgba = batch('yiqToRgba', wasm.paletrix_yiq_to_rgba, doubleSide, pixelSide);
/** RGBA bytes to hue, saturation, intensity per pixel; alpha is ignored. */
export const rgbaToHsi = batch('rgbaToHsi', wasm.paletrix_rgba_to_hsi, pixelSide, doubleSide);
/** Hue, saturation, intensity per pixel to RGBA bytes; options.alpha as for hsbToRgba. */
export const hsiToRgba = batch('hsiToRgba', wasm.paletrix_hsi_to_rgba, doubleSide, pixelSide);
