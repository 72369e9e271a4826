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

// Checking the caller's values. RGB comes as {red, green, blue}, {r, g, b}
// or [red, green, blue], on the 0..255 scale; the other models by their
// records' names only, since other libraries' arrays and short names for
// them use other scales. A colour object tagged with a mode (0..1 channels)
// is refused rather than read on the wrong scale.

const shapes = {
    rgb: { names: ['red', 'green', 'blue'], short: ['r', 'g', 'b'], arrays: true },
    hsb: { names: ['hue', 'saturation', 'brightness'] },
    yiq: { names: ['y', 'i', 'q'] },
    hsi: { names: ['hue', 'saturation', 'intensity'] },
};
for (const shape of Object.values(shapes)) {
    const forms = [`{${shape.names.join(', ')}}`];
    if (shape.short) forms.push(`{${shape.short.join(', ')}}`);
    if (shape.arrays) forms.push(`[${shape.names.join(', ')}]`);
    shape.wanted = forms.length === 1 ? forms[0] : `${forms.slice(0, -1).join(', ')} or ${forms.at(-1)}`;
}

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

/** The record for a value in another shape taken, or the error naming the shapes wanted. */
function recordOf(value, shape, caller) {
    const { names, short } = shape;
    const from = (keys, source) => ({ [names[0]]: source[keys[0]], [names[1]]: source[keys[1]], [names[2]]: source[keys[2]] });
    if (Array.isArray(value)) {
        if (shape.arrays && value.length === 3) return from([0, 1, 2], value);
        throw shapeError(shape, caller, shape.arrays ? `an array of length ${value.length}` : 'an array');
    }
    if (typeof value !== 'object' || value === null) throw shapeError(shape, caller, describe(value));
    if (value.mode !== undefined) throw shapeError(shape, caller, `a colour object of mode ${describe(value.mode)}, on other scales`);
    const keys = short && !names.some((name) => name in value) && short.some((key) => key in value) ? short : names;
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

function checkArray(array, types, name, caller) {
    const type = ArrayBuffer.isView(array) ? array[Symbol.toStringTag] : undefined;
    if (!types.includes(type))
        throw new TypeError(`paletrix.${caller}: ${name} must be a ${types.join(' or ')}, got ${type ?? describe(array)}`);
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

function batch(caller, convert, from, to) {
    const fromFirst = from.at / from.Type.BYTES_PER_ELEMENT, toFirst = to.at / to.Type.BYTES_PER_ELEMENT;
    return (values, out) => {
        checkArray(values, from.types, from.name, caller);
        const pixels = checkLength(values, from.perPixel, from.name, caller);
        const result = outputFor(out, to, to.perPixel * pixels, caller);
        ensureBatchMemory();
        for (let done = 0; done < pixels; done += batchPixels) {
            const count = Math.min(batchPixels, pixels - done);
            from.view().set(values.subarray(from.perPixel * done, from.perPixel * (done + count)), fromFirst);
            convert(from.at, to.at, count);
            result.set(to.view().subarray(toFirst, toFirst + to.perPixel * count), to.perPixel * done);
        }
        return result;
    };
}

const hsbSide = modelSide(Uint16Array), doubleSide = modelSide(Float64Array);

/** RGBA bytes (an ImageData's data) to hue, saturation, brightness per pixel; alpha is ignored. */
export const rgbaToHsb = batch('rgbaToHsb', wasm.paletrix_rgba_to_hsb, pixelSide, hsbSide);
/** Hue, saturation, brightness per pixel to RGBA bytes, alpha 255. */
export const hsbToRgba = batch('hsbToRgba', wasm.paletrix_hsb_to_rgba, hsbSide, pixelSide);
/** RGBA bytes to y, i, q per pixel; alpha is ignored. */
export const rgbaToYiq = batch('rgbaToYiq', wasm.paletrix_rgba_to_yiq, pixelSide, doubleSide);
/** y, i, q per pixel to RGBA bytes, alpha 255. */
export const yiqToRgba = batch('yiqToRgba', wasm.paletrix_yiq_to_rgba, doubleSide, pixelSide);
/** RGBA bytes to hue, saturation, intensity per pixel; alpha is ignored. */
export const rgbaToHsi = batch('rgbaToHsi', wasm.paletrix_rgba_to_hsi, pixelSide, doubleSide);
/** Hue, saturation, intensity per pixel to RGBA bytes, alpha 255. */
export const hsiToRgba = batch('hsiToRgba', wasm.paletrix_hsi_to_rgba, doubleSide, pixelSide);
