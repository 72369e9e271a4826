// Declarations of paletrix.js: the records' fields as the C header names them.

/** 24-bit colour: each channel an integer 0..255. */
export interface Rgb {
    red: number;
    green: number;
    blue: number;
}

/** What the RGB functions take: the record, its short names, or the channels in order. */
export type RgbInput = Rgb | { r: number; g: number; b: number } | readonly [red: number, green: number, blue: number];

/** Hue in whole degrees 0..359, or HUE_UNDEFINED for a grey; saturation and brightness 0..255.
 *  As input each field is any integer 0..65535, as the 16-bit record holds it. */
export interface Hsb {
    hue: number;
    saturation: number;
    brightness: number;
}

/** What hsbToRgb takes: the record, HSB's or HSV's short names, or the fields in order. */
export type HsbInput = Hsb | { h: number; s: number; b: number } | { h: number; s: number; v: number }
    | readonly [hue: number, saturation: number, brightness: number];

/** Luminance and two chrominance values, doubles on the channels' 0..255 scale. */
export interface Yiq {
    y: number;
    i: number;
    q: number;
}

/** What yiqToRgb takes: the record or the fields in order. */
export type YiqInput = Yiq | readonly [y: number, i: number, q: number];

/** Hue in radians (NaN for a grey), saturation and intensity on the channels' 0..255 scale. */
export interface Hsi {
    hue: number;
    saturation: number;
    intensity: number;
}

/** What hsiToRgb takes: the record or the fields in order. */
export type HsiInput = Hsi | readonly [hue: number, saturation: number, intensity: number];

/** The HSB hue of a grey, which has none; also taken as an HSI hue. */
export declare const HUE_UNDEFINED: 32767;

/** Throws a TypeError or RangeError that names the field for a value out of its range, or the
 *  shapes taken for another value. */
export declare function rgbToHsb(rgb: RgbInput): Hsb;
export declare function hsbToRgb(hsb: HsbInput): Rgb;
export declare function rgbToYiq(rgb: RgbInput): Yiq;
export declare function yiqToRgb(yiq: YiqInput): Rgb;
export declare function rgbToHsi(rgb: RgbInput): Hsi;
export declare function hsiToRgb(hsi: HsiInput): Rgb;

/** RGBA bytes, four per pixel (an ImageData's data). */
export type RgbaPixels = Uint8ClampedArray | Uint8Array;

/** Three values per pixel in the record's field order; alpha is ignored. `out`, if given, must have
 *  3 values per pixel and is returned; it may overlap the input's bytes. A detached array throws a
 *  TypeError. */
export declare function rgbaToHsb(rgba: RgbaPixels, out?: Uint16Array): Uint16Array;
export declare function rgbaToYiq(rgba: RgbaPixels, out?: Float64Array): Float64Array;
export declare function rgbaToHsi(rgba: RgbaPixels, out?: Float64Array): Float64Array;

/** The alpha a way back writes: a byte (255 unless given), or 'keep' for out's alpha bytes as they
 *  are (it needs out). */
export interface RgbaOptions {
    alpha?: number | 'keep';
}

/** Back to RGBA bytes with alpha 255, or as `options.alpha` says; a new Uint8ClampedArray (ready for
 *  `new ImageData`) unless `out` is given, which may overlap the input's bytes. A detached array
 *  throws a TypeError. */
export declare function hsbToRgba<Out extends RgbaPixels = Uint8ClampedArray>(hsb: Uint16Array, out?: Out,
                                                                             options?: RgbaOptions): Out;
export declare function yiqToRgba<Out extends RgbaPixels = Uint8ClampedArray>(yiq: Float64Array, out?: Out,
                                                                             options?: RgbaOptions): Out;
export declare function hsiToRgba<Out extends RgbaPixels = Uint8ClampedArray>(hsi: Float64Array, out?: Out,
                                                                             options?: RgbaOptions): Out;
