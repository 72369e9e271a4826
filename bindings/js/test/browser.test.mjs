// The demo page in headless Chromium (Debian's, driven by puppeteer-core),
// served from the installed package: the values it shows for picked colours
// against Node's calls, the fields' messages for what is not a channel, the
// picture's pixels and changed-pixel marks against the sample's own pixels,
// the pinned digest inside the browser, the layout in a desktop's, a
// tablet's and a phone's window, and screenshots in build/wasm/artefacts.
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

// A new tab at this size with the page shown, its errors collected.
async function openPage(viewport) {
    const opened = await browser.newPage();
    opened.on('pageerror', (error) => pageErrors.push(error.message));
    opened.on('console', (message) => { if (message.type() === 'error') pageErrors.push(message.text()); });
    await opened.setViewport(viewport);
    await opened.goto(url);
    await opened.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    return opened;
}

// The whole page in build/wasm/artefacts, when ctest runs this.
async function saveScreenshot(tab, file) {
    const artefacts = process.env.PALETRIX_ARTEFACTS;
    if (!artefacts) return;
    mkdirSync(artefacts, { recursive: true });
    await pick(tab, '#10203a');
    await tab.screenshot({ path: join(artefacts, file), fullPage: true });
    console.log(`screenshot: ${join(artefacts, file)}`);
}

const pick = (tab, colour) => tab.$eval('#colour', (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input'));
}, colour);

before(async () => {
    ({ server, url } = await startServer({
        packageDir: installedDir, roots: { '/test/': fileURLToPath(new URL('.', import.meta.url)) } }));
    ({ browser, profile } = await launchChromium());
    page = await openPage({ width: 1100, height: 900 });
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
        for (const name of moved) assert.match(difference, new RegExp(`\\b${name}\\s[+−]\\d`));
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
    await pick(page, '#c86432');
    assert.equal(await page.$eval('#red', (input) => input.value), '200');
    await checkShown({ red: 200, green: 100, blue: 50 });
});

// Typed as a person types, key by key, over the whole field: each prefix
// that is a channel shows its colour on the way.
async function typeInto(name, text) {
    await page.focus(`#${name}`);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(text);
}

const messageOf = (name) => page.$eval(`#${name}-message`, (message) => message.textContent);
const invalid = (name) => page.$eval(`#${name}`, (input) => input.getAttribute('aria-invalid') === 'true');
const allowed = ' Allowed: a whole number 0..255.';

// Whether the results are marked as those of an earlier colour: the table
// and the swatch faded, and the note in sight saying which colour they are of.
async function checkStale(rgb, at) {
    const shown = await page.evaluate(() => {
        const note = document.getElementById('stale');
        return { note: note.checkVisibility() ? note.textContent : null,
                 faded: ['#models', '#picked'].map((selector) => Number(getComputedStyle(document.querySelector(selector)).opacity)) };
    });
    if (rgb === undefined) {
        assert.deepEqual(shown, { note: null, faded: [1, 1] }, `${at}: marked stale`);
        return;
    }
    assert.equal(shown.note, `Not updated: the values below are still those of red ${rgb.red}, green ${rgb.green}, `
                             + `blue ${rgb.blue}, the last valid colour.`, at);
    for (const opacity of shown.faded) assert.ok(opacity < 0.5, `${at}: opacity ${opacity}`);
}

test('what is not a channel: a message beside its field, the last good colour kept and marked stale', async () => {
    const start = { red: 16, green: 32, blue: 58 };
    // The red last shown: what the last prefix that was a channel gave.
    // Chromium keeps letters out of a number field, so "abc" leaves it
    // empty; "1e" is half a number, which the field reports as bad input.
    for (const [typed, problem, red] of [['300', 'Out of range.', 30], ['-1', 'Out of range.', 16],
                                         ['1.5', 'Not a whole number.', 1], ['abc', 'Empty.', 16],
                                         ['', 'Empty.', 16], ['1e', 'Not a number.', 1]]) {
        await pick(page, '#10203a');
        await typeInto('red', typed);
        assert.equal(await messageOf('red'), problem + allowed, `typed ${JSON.stringify(typed)}`);
        assert.ok(await invalid('red'), `typed ${JSON.stringify(typed)}: the field marked`);
        for (const name of ['green', 'blue']) assert.equal(await messageOf(name), '', `${name} after ${typed}`);
        await checkShown({ ...start, red });
        await checkStale({ ...start, red }, `typed ${JSON.stringify(typed)}`);
    }
    // While any field is not a channel nothing moves (green stays at its
    // prefix 25); a good value clears its own message.
    await pick(page, '#10203a');
    await typeInto('green', '256');
    await typeInto('red', '200');
    assert.deepEqual([await messageOf('red'), await invalid('red')], ['', false]);
    assert.equal(await messageOf('green'), 'Out of range.' + allowed);
    await checkShown({ ...start, green: 25 });
    await checkStale({ ...start, green: 25 }, 'green 256, red 200');
    await typeInto('green', '100');
    assert.deepEqual([await messageOf('green'), await invalid('green')], ['', false]);
    await checkShown({ red: 200, green: 100, blue: 58 });
    await checkStale(undefined, 'every field a channel again');
    // The picker's colour is a good one in every field.
    await typeInto('blue', '-');
    await checkStale({ red: 200, green: 100, blue: 58 }, 'blue -');
    await pick(page, '#10203a');
    assert.deepEqual([await messageOf('blue'), await invalid('blue')], ['', false]);
    await checkShown(start);
    await checkStale(undefined, 'picked');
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

// What decides the widths: the opening colour, and the colours with the
// longest YIQ values and the longest HSI hue.
const wideColours = ['#10203a', '#87d842', '#72e700'];
const layouts = [
    { name: 'a desktop', width: 1280, height: 900 },
    // The narrowest window that keeps the table.
    { name: 'a tablet', width: 769, height: 1024, isMobile: true, hasTouch: true },
    { name: 'a phone', width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2, stacked: true },
];

for (const { name, stacked, ...viewport } of layouts) {
    test(`the page in ${name}'s ${viewport.width} px: no sideways scroll, every column in sight`, async () => {
        const tab = await openPage(viewport);
        let tight = 0;
        for (const colour of wideColours) {
            await pick(tab, colour);
            const shown = await tab.evaluate(() => {
                const box = (node) => {
                    const { left, right, width } = node.getBoundingClientRect();
                    return { left, right, width };
                };
                const rows = [...document.querySelectorAll('#models tbody tr')];
                return {
                    innerWidth, scrollWidth: document.documentElement.scrollWidth,
                    columns: [...document.querySelectorAll('#models thead th')].map((heading, at) => ({
                        name: heading.textContent, heading: box(heading),
                        cells: rows.map((row) => ({ row: row.id, ...box(row.cells[at]), tag: row.cells[at].tagName,
                                                    label: getComputedStyle(row.cells[at], '::before').content })),
                    })),
                    // Each values cell: the width its fields take in one line, its
                    // room, and the lines they take.
                    values: rows.map((row) => {
                        const cell = row.querySelector('.values'), style = getComputedStyle(cell);
                        const fields = [...cell.querySelectorAll('.field')];
                        return {
                            row: row.id,
                            needed: fields.reduce((sum, field) => sum + field.getBoundingClientRect().width
                                + parseFloat(getComputedStyle(field).marginRight), 0),
                            room: cell.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
                            lines: new Set(fields.map((field) => Math.round(field.getBoundingClientRect().top))).size,
                        };
                    }),
                };
            });
            const at = `${colour} in ${viewport.width} px`;
            // A phone's window widens to the page if the page is wider.
            assert.equal(shown.innerWidth, viewport.width, `${at}: the window's width`);
            assert.ok(shown.scrollWidth <= shown.innerWidth, `${at}: ${shown.scrollWidth} px wide`);
            const inSight = ({ left, right, width }) => width > 0 && left >= 0 && right <= shown.innerWidth;
            for (const { name: column, heading, cells } of shown.columns) {
                // Stacked, the header row is gone and each cell says its column
                // (the model's name is its row's heading).
                assert.equal(heading.width === 0, Boolean(stacked), `${at}: the header ${column}`);
                if (!stacked) assert.ok(inSight(heading), `${at}: the header ${column} at ${JSON.stringify(heading)}`);
                for (const cell of cells) {
                    assert.ok(inSight(cell), `${at}: ${cell.row}'s ${column} at ${JSON.stringify(cell)}`);
                    if (stacked && cell.tag === 'TD') assert.equal(cell.label, JSON.stringify(column), `${at}: ${cell.row}'s ${column} label`);
                }
            }
            for (const { row, needed, room, lines } of shown.values) {
                if (needed <= room + 0.5) continue;
                ++tight;
                assert.ok(lines > 1, `${at}: ${row}'s values in one line`);
            }
        }
        // A phone has too little room for some of these values in one line.
        if (stacked) assert.ok(tight > 0, 'no values cell too narrow for one line');
        await saveScreenshot(tab, `demo-${viewport.width}.png`);
        await tab.close();
    });
}

test('no errors on the page, and a screenshot as the artefact', async () => {
    assert.deepEqual(pageErrors, []);
    await saveScreenshot(page, 'demo.png');
});
