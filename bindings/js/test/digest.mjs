// The native tests' digest of every output of all six functions over every
// colour (tests/output_digest.cpp), in plain JavaScript for Node and the
// browser: per colour the HSB, YIQ and HSI records, then the three ways
// back's nine bytes, each zero-padded to 64-bit words, folded by multiply
// and xor-shift. 64-bit words are pairs of 32-bit halves here.

/** The native builds' pinned digest under round to nearest (tests/digest_test.cpp). */
export const PINNED_TO_NEAREST = 0x22a4882829521279n;

const C_HI = 0x9e3779b9, C_LO = 0x7f4a7c15;
const C_LO_0 = C_LO & 0xffff, C_LO_1 = C_LO >>> 16;

class Digest {
    hi = 0xcbf29ce4;
    lo = 0x84222325;

    add(wordHi, wordLo) {
        const h = (this.hi ^ wordHi) >>> 0, l = (this.lo ^ wordLo) >>> 0;
        // (h, l) * C mod 2^64: l * C_LO exactly from 16-bit pieces, the
        // cross products mod 2^32.
        const l0 = l & 0xffff, l1 = l >>> 16;
        const mid = l0 * C_LO_1 + l1 * C_LO_0;
        const low = l0 * C_LO_0 + (mid % 0x10000) * 0x10000;
        const lo = low >>> 0;
        const carry = Math.floor(low / 0x100000000);
        const hi = (l1 * C_LO_1 + Math.floor(mid / 0x10000) + carry + Math.imul(l, C_HI) + Math.imul(h, C_LO)) >>> 0;
        // value ^= value >> 29
        this.lo = (lo ^ ((lo >>> 29) | (hi << 3))) >>> 0;
        this.hi = (hi ^ (hi >>> 29)) >>> 0;
    }

    value() {
        return (BigInt(this.hi) << 32n) | BigInt(this.lo);
    }
}

/** Buffers for one red's 65,536 colours: what fillSlice(red, slice) fills. */
export function newSlice() {
    const n = 65536;
    const rgba = new Uint8ClampedArray(4 * n);
    for (let k = 0; k < n; ++k) {
        rgba[4 * k + 1] = k >> 8;
        rgba[4 * k + 2] = k & 255;
        rgba[4 * k + 3] = 255;
    }
    return {
        rgba, // red set by the digest; green, blue as the native loop orders them
        hsb: new Uint16Array(3 * n), yiq: new Float64Array(3 * n), hsi: new Float64Array(3 * n),
        fromHsb: new Uint8ClampedArray(4 * n), fromYiq: new Uint8ClampedArray(4 * n), fromHsi: new Uint8ClampedArray(4 * n),
    };
}

/** The digest, with fillSlice(slice) converting slice.rgba into the other buffers. */
export function digestOfEveryOutput(fillSlice) {
    const digest = new Digest();
    const slice = newSlice();
    const yiqWords = new Uint32Array(slice.yiq.buffer);
    const hsiWords = new Uint32Array(slice.hsi.buffer);
    const { rgba, hsb, fromHsb, fromYiq, fromHsi } = slice;
    for (let red = 0; red < 256; ++red) {
        for (let k = 0; k < 65536; ++k) rgba[4 * k] = red;
        fillSlice(slice);
        for (let k = 0; k < 65536; ++k) {
            digest.add(hsb[3 * k + 2], (hsb[3 * k] | (hsb[3 * k + 1] << 16)) >>> 0);
            for (let f = 0; f < 3; ++f) digest.add(yiqWords[6 * k + 2 * f + 1], yiqWords[6 * k + 2 * f]);
            for (let f = 0; f < 3; ++f) digest.add(hsiWords[6 * k + 2 * f + 1], hsiWords[6 * k + 2 * f]);
            const p = 4 * k;
            const back = [fromHsb[p], fromHsb[p + 1], fromHsb[p + 2], fromYiq[p], fromYiq[p + 1], fromYiq[p + 2],
                          fromHsi[p], fromHsi[p + 1], fromHsi[p + 2]];
            digest.add((back[4] | (back[5] << 8) | (back[6] << 16) | (back[7] << 24)) >>> 0,
                       (back[0] | (back[1] << 8) | (back[2] << 16) | (back[3] << 24)) >>> 0);
            digest.add(0, back[8]);
        }
    }
    return digest.value();
}

/** Through the batch functions: one call per slice and model each way. */
export function batchFiller(paletrix) {
    return (slice) => {
        paletrix.rgbaToHsb(slice.rgba, slice.hsb);
        paletrix.hsbToRgba(slice.hsb, slice.fromHsb);
        paletrix.rgbaToYiq(slice.rgba, slice.yiq);
        paletrix.yiqToRgba(slice.yiq, slice.fromYiq);
        paletrix.rgbaToHsi(slice.rgba, slice.hsi);
        paletrix.hsiToRgba(slice.hsi, slice.fromHsi);
    };
}
