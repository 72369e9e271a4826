// The demo page in headless Chromium (Debian's, driven by puppeteer-core),
// served from the installed package: the values it shows for picked colours
// against Node's calls, the picture's pixels and changed-pixel marks against
// the sample's own pixels, the pinned digest inside the browser, and a
// screenshot in build/wasm/artefacts.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { startServer } from '../demo/serve.mjs';
import { samplePixels, WIDTH, HEIGHT } from '../demo/sample.mjs';
import { PINNED_TO_NEAREST } from './digest.mjs';
import { installedDir, paletrix } from './support.mjs';

let server, url, browser, page, profile;
const pageErrors = [];

before(async () => {
    ({ server, url } = await startServer({
        packageDir: installedDir, roots: { '/test/': fileURLToPath(new URL('.', import.meta.url)) } }));
    ({ browser, profile } = await launchChromium());
    page = await browser.newPage();
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') pageErrors.push(message.text()); });
    await page.setViewport({ width: 1100, height: 900 });
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
});

after(async () => {
    await browser?.close();
    server?.close();
    if (profile) rmSync(profile, { recursive: true, force: true });
});

// What the page shows in a row's cell: { field: text }.
function shownFields(row, cell) {
    return page.$$eval(`#${row} .${cell} .field`, (fields) => Object.fromEntries(
        fields.map((field) => [field.dataset.field, field.querySelector('.value').textContent])));
}

const asShown = (record) => Object.fromEntries(Object.entries(record).map(([field, value]) => [field, String(value)]));
const models = [
    ['hsb', paletrix.rgbToHsb, paletrix.hsbToRgb],
    ['yiq', paletrix.rgbToYiq, paletrix.yiqToRgb],
    ['hsi', paletrix.rgbToHsi, paletrix.hsiToRgb],
];

async function checkShown(rgb) {
    for (const [row, to, back] of models) {
        const values = to(rgb);
        const returned = back(values);
        assert.deepEqual(await shownFields(row, 'values'), asShown(values), `${row} of ${JSON.stringify(rgb)}`);
        assert.deepEqual(await shownFields(row, 'back'), asShown(returned), `${row} back`);
        const moved = ['red', 'green', 'blue'].filter((name) => returned[name] !== rgb[name]);
        const difference = await page.$eval(`#${row} .difference`, (cell) => cell.textContent);
        assert.equal(difference === 'exact', moved.length === 0, `${row}: ${difference}`);
        for (const name of moved) assert.match(difference, new RegExp(`\\b${name} [+−]\\d`));
    }
}

test('the first colour, as the page opens', async () => {
    await checkShown({ red: 16, green: 32, blue: 58 });
});

test('colours typed into the channels\' fields', async () => {
    // A grey (NaN hue and no HSB hue), YIQ's red that comes back 254, an HSI round trip that moves.
    for (const rgb of [{ red: 128, green: 128, blue: 128 }, { red: 255, green: 0, blue: 0 },
                       { red: 100, green: 150, blue: 200 }]) {
        await page.evaluate((values) => {
            for (const [name, value] of Object.entries(values)) {
                const input = document.getElementById(name);
                input.value = String(value);
                input.dispatchEvent(new Event('input'));
            }
        }, rgb);
        await checkShown(rgb);
    }
});

test('a colour from the picker', async () => {
    await page.$eval('#colour', (input) => {
        input.value = '#c86432';
        input.dispatchEvent(new Event('input'));
    });
    assert.equal(await page.$eval('#red', (input) => input.value), '200');
    await checkShown({ red: 200, green: 100, blue: 50 });
});

test('the picture: the sample\'s pixels, each model\'s round trip and its marks', async () => {
    const expected = samplePixels();
    const shown = await page.evaluate(() => {
        const read = (canvas) => Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
        const results = {};
        for (const id of ['hsb', 'yiq', 'hsi']) {
            const result = document.getElementById(`${id}-image`);
            results[id] = { back: read(result.querySelector('canvas.back')), changes: read(result.querySelector('canvas.changes')),
                            changed: Number(result.querySelector('.count').dataset.changed) };
        }
        const original = document.getElementById('original');
        return { width: original.width, height: original.height, original: read(original), results };
    });
    assert.deepEqual([shown.width, shown.height], [WIDTH, HEIGHT]);
    assert.deepEqual(shown.original, Array.from(expected));
    const batches = { hsb: [paletrix.rgbaToHsb, paletrix.hsbToRgba], yiq: [paletrix.rgbaToYiq, paletrix.yiqToRgba],
                      hsi: [paletrix.rgbaToHsi, paletrix.hsiToRgba] };
    for (const [id, [to, from]] of Object.entries(batches)) {
        const back = from(to(expected));
        assert.deepEqual(shown.results[id].back, Array.from(back), `${id}: the picture back`);
        let changed = 0;
        for (let p = 0; p < expected.length; p += 4) {
            const moved = [0, 1, 2].some((c) => back[p + c] !== expected[p + c]);
            const mark = shown.results[id].changes.slice(p, p + 3).join();
            changed += moved;
            assert.equal(mark === '255,0,255', moved, `${id}: pixel ${p / 4} marked ${mark}`);
        }
        assert.equal(shown.results[id].changed, changed, `${id}: the count shown`);
        assert.ok(changed > 0 && changed < WIDTH * HEIGHT, `${id}: ${changed} pixels changed`);
    }
});

test('every output over all 2^24 colours in the browser gives the pinned digest', async () => {
    const digest = await page.evaluate(async () => {
        const paletrix = await import('/paletrix.js');
        const { batchFiller, digestOfEveryOutput } = await import('/test/digest.mjs');
        return digestOfEveryOutput(batchFiller(paletrix)).toString(16);
    });
    assert.equal(digest, PINNED_TO_NEAREST.toString(16));
});

test('no errors on the page, and a screenshot as the artefact', async () => {
    assert.deepEqual(pageErrors, []);
    const artefacts = process.env.PALETRIX_ARTEFACTS;
    if (artefacts) {
        mkdirSync(artefacts, { recursive: true });
        await page.$eval('#colour', (input) => {
            input.value = '#10203a';
            input.dispatchEvent(new Event('input'));
        });
        await page.screenshot({ path: join(artefacts, 'demo.png'), fullPage: true });
        console.log(`screenshot: ${join(artefacts, 'demo.png')}`);
    }
});
