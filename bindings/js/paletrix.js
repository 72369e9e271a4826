// paletrix for JavaScript: the library's WebAssembly module (paletrix.wasm,
// beside this file) behind plain functions. The module gives the native
// builds' values bit for bit, under the one rounding mode WebAssembly has:
// round to nearest.
//
// Single colours take and return plain objects with the records' field
// names; the batch functions convert a whole image's RGBA bytes inside the
// module, with no call per pixel from JavaScript.

const wasmUrl = new URL('./paletrix.wasm', import.meta.url);

async function instantiate() {
    if (wasmUrl.protocol === 'file:') {
        // Node (its fetch cannot read files). The specifier is hidden from
        // bundlers, which would otherwise try to bring Node's fs to a browser.
        const fsModule = 'node:fs/promises';
        const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ fsModule);
        return (await WebAssembly.instantiate(await readFile(wasmUrl), {})).instance;
    }
    const response = await fetch(wasmUrl);
    if (!response.ok)
        throw new Error(`paletrix: cannot load ${wasmUrl}: ${response.status} ${response.statusText}`);
    return (await WebAssembly.instantiate(await response.arrayBuffer(), {})).instance;
}

const wasm = (await instantiate()).exports;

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

// Checking the caller's values: each field by name, as the records have them.

function recordOf(value, caller, fields) {
    if (typeof value !== 'object' || value === null)
        throw new TypeError(`paletrix.${caller}: expected an object with ${fields}, got ${describe(value)}`);
    return value;
}

function describe(value) {
    if (value === null) return 'null';
    if (typeof value === 'string') return JSON.stringify(value);
    if (typeof value === 'bigint') return `${value}n`;
    if (typeof value === 'object' || typeof value === 'function') return typeof value;
    return String(value);
}

function integerField(record, name, max, caller) {
    const value = record[name];
    if (typeof value !== 'number')
        throw new TypeError(`paletrix.${caller}: ${name} must be a number, got ${describe(value)}`);
    if (!Number.isInteger(value) || value < 0 || value > max)
        throw new RangeError(`paletrix.${caller}: ${name} must be an integer from 0 to ${max}, got ${value}`);
    return value;
}

function doubleField(record, name, caller) {
    const value = record[name];
    if (typeof value !== 'number')
        throw new TypeError(`paletrix.${caller}: ${name} must be a number, got ${describe(value)}`);
    return value;
}

// The records in the module's memory: write the input, read the output.

function writeRgb(rgb, caller) {
    recordOf(rgb, caller, 'red, green, blue');
    const red = integerField(rgb, 'red', 255, caller);
    const green = integerField(rgb, 'green', 255, caller);
    const blue = integerField(rgb, 'blue', 255, caller);
    bytes[recordIn] = red;
    bytes[recordIn + 1] = green;
    bytes[recordIn + 2] = blue;
}

function readRgb() {
    return { red: bytes[recordOut], green: bytes[recordOut + 1], blue: bytes[recordOut + 2] };
}

function writeHsb(hsb, caller) {
    recordOf(hsb, caller, 'hue, saturation, brightness');
    const hue = integerField(hsb, 'hue', 65535, caller);
    const saturation = integerField(hsb, 'saturation', 65535, caller);
    const brightness = integerField(hsb, 'brightness', 65535, caller);
    const at = recordIn / 2;
    words[at] = hue;
    words[at + 1] = saturation;
    words[at + 2] = brightness;
}

function readHsb() {
    const at = recordOut / 2;
    return { hue: words[at], saturation: words[at + 1], brightness: words[at + 2] };
}

function writeDoubles(record, caller, a, b, c) {
    recordOf(record, caller, `${a}, ${b}, ${c}`);
    const first = doubleField(record, a, caller);
    const second = doubleField(record, b, caller);
    const third = doubleField(record, c, caller);
    const at = recordIn / 8;
    doubles[at] = first;
    doubles[at + 1] = second;
    doubles[at + 2] = third;
}

const writeYiq = (yiq, caller) => writeDoubles(yiq, caller, 'y', 'i', 'q');
const writeHsi = (hsi, caller) => writeDoubles(hsi, caller, 'hue', 'saturation', 'intensity');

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
