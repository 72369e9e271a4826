// Every output of all six functions over all 2^24 colours against the
// native builds' pinned digest: through the batch functions and through the
// single calls, each independently of the other.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PINNED_TO_NEAREST, batchFiller, digestOfEveryOutput } from './digest.mjs';
import { paletrix } from './support.mjs';

const hex = (digest) => `0x${digest.toString(16).padStart(16, '0')}`;

test('the batch functions give the pinned digest of every output', () => {
    assert.equal(hex(digestOfEveryOutput(batchFiller(paletrix))), hex(PINNED_TO_NEAREST));
});

test('the single calls give the pinned digest of every output', () => {
    const { rgbToHsb, hsbToRgb, rgbToYiq, yiqToRgb, rgbToHsi, hsiToRgb } = paletrix;
    assert.equal(hex(digestOfEveryOutput(({ rgba, hsb, yiq, hsi, fromHsb, fromYiq, fromHsi }) => {
        const store = (target, k, { red, green, blue }) => {
            target[4 * k] = red;
            target[4 * k + 1] = green;
            target[4 * k + 2] = blue;
        };
        for (let k = 0; k < 65536; ++k) {
            const rgb = { red: rgba[4 * k], green: rgba[4 * k + 1], blue: rgba[4 * k + 2] };
            const h = rgbToHsb(rgb);
            hsb.set([h.hue, h.saturation, h.brightness], 3 * k);
            store(fromHsb, k, hsbToRgb(h));
            const q = rgbToYiq(rgb);
            yiq.set([q.y, q.i, q.q], 3 * k);
            store(fromYiq, k, yiqToRgb(q));
            const s = rgbToHsi(rgb);
            hsi.set([s.hue, s.saturation, s.intensity], 3 * k);
            store(fromHsi, k, hsiToRgb(s));
        }
    })), hex(PINNED_TO_NEAREST));
});
