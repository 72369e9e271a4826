// The README's conversions of paletrix's records to culori's and chroma-js's
// conventions, run as the README shows them, against both peers over a table
// of colours: greys, primaries and secondaries, ties, navy and random ones.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import chroma from 'chroma-js';
import { hsi as culoriHsi, hsv as culoriHsv, yiq as culoriYiq } from 'culori';

import { paletrix, sourceDir } from './support.mjs';

const readme = readFileSync(join(sourceDir, 'README.md'), 'utf8');
const block = [...readme.matchAll(/^```js\n(.*?)^```$/gms)].map((m) => m[1]).find((b) => b.includes('toDegrees'));
assert.ok(block, 'the README has no js block with toDegrees');
const names = [...block.matchAll(/^(?:const|function) (\w+)/gm)].map((m) => m[1]);
const shown = await import(`data:text/javascript,${encodeURIComponent(`${block}\nexport { ${names} };`)}`);

const colours = [[0, 0, 0], [7, 7, 7], [128, 128, 128], [255, 255, 255],
    [255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [0, 255, 255], [255, 0, 255],
    [16, 32, 58], [200, 100, 100], [100, 200, 100], [100, 100, 200], [255, 0, 1], [1, 0, 0]];
for (let k = 0, state = 58; k < 3000; ++k) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    colours.push([state >>> 24, (state >>> 16) & 255, (state >>> 8) & 255]);
}
const record = ([red, green, blue]) => ({ red, green, blue });
const unit = ([red, green, blue]) => ({ mode: 'rgb', r: red / 255, g: green / 255, b: blue / 255 });
const isGrey = ([red, green, blue]) => red === green && green === blue;

/** How far apart two hues in degrees are, the way round the circle. */
const apart = (a, b) => Math.abs(((a - b) % 360 + 540) % 360 - 180);

test('HSB as culori\'s and chroma-js\'s HSV', () => {
    for (const rgb of colours) {
        const ours = shown.toHsv(paletrix.rgbToHsb(record(rgb)));
        const [h, s, v] = chroma(...rgb).hsv();
        for (const peer of [culoriHsv(unit(rgb)), { h: Number.isNaN(h) ? undefined : h, s, v }]) {
            if (isGrey(rgb)) {
                assert.equal(ours.h, undefined, `${rgb}`);
            } else {
                // Whole degrees rounded, but those that round to 360 are 359.
                assert.ok(apart(ours.h, peer.h) <= (ours.h === 359 ? 1 : 0.5) + 1e-9, `${rgb}: ${ours.h}, ${peer.h}`);
            }
            assert.ok(Math.abs(ours.s - peer.s) <= 0.5 / 255 + 1e-12, `${rgb}: ${ours.s}, ${peer.s}`);
            assert.equal(ours.v, peer.v, `${rgb}`);
        }
    }
});

test('HSI as chroma-js\'s and culori\'s HSI', () => {
    for (const rgb of colours) {
        const hsi = paletrix.rgbToHsi(record(rgb));
        const [h, s, i] = chroma(...rgb).hsi();
        const culori = culoriHsi(unit(rgb));
        const saturation = shown.toMinSaturation(hsi);
        assert.ok(Math.abs(saturation - s) < 1e-12 && Math.abs(saturation - culori.s) < 1e-12, `${rgb}: ${saturation}, ${s}`);
        assert.ok(Math.abs(hsi.intensity / 255 - i) < 1e-15 && Math.abs(hsi.intensity / 255 - culori.i) < 1e-15, `${rgb}`);
        if (isGrey(rgb)) {
            assert.ok(Number.isNaN(hsi.hue) && Number.isNaN(h) && culori.h === undefined, `${rgb}`);
            continue;
        }
        const degrees = shown.toDegrees(hsi.hue);
        assert.ok(degrees >= 0 && degrees < 360, `${rgb}: ${degrees}`);
        assert.ok(apart(degrees, h) < 1e-9, `${rgb}: ${degrees}, chroma-js ${h}`);
        assert.ok(apart(shown.toHexagonal(degrees), culori.h) < 1e-9, `${rgb}: ${shown.toHexagonal(degrees)}, culori ${culori.h}`);
    }
});

test('the README\'s navy: -2.231 rad, 217.8 degrees in chroma-js, 217.1 in culori', () => {
    const hsi = paletrix.rgbToHsi({ red: 16, green: 32, blue: 58 });
    assert.equal(hsi.hue.toFixed(3), '-2.231');
    assert.equal(shown.toDegrees(hsi.hue).toFixed(1), '217.8');
    assert.equal(shown.toHexagonal(shown.toDegrees(hsi.hue)).toFixed(1), '217.1');
});

test('YIQ as culori\'s YIQ, whose coefficients have more digits', () => {
    let worst = 0;
    for (const rgb of colours) {
        const ours = shown.toYiq(paletrix.rgbToYiq(record(rgb)));
        const peer = culoriYiq(unit(rgb));
        worst = Math.max(worst, ...['y', 'i', 'q'].map((field) => Math.abs(ours[field] - peer[field])));
    }
    assert.ok(worst < 0.002, `${worst}`);
});
