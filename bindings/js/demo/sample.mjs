// The demo's picture, drawn in code: hues across at full and falling
// brightness, pale and dark tints, a grey ramp and a row of small steps,
// so that every model shows where its round trip moves a pixel.
// `node sample.mjs` writes sample.png, which the page loads; the tests
// compare the page's pixels with these.
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

export const WIDTH = 120, HEIGHT = 80;

/** The picture's RGBA bytes, row by row. */
export function samplePixels() {
    const rgba = new Uint8ClampedArray(4 * WIDTH * HEIGHT);
    for (let y = 0; y < HEIGHT; ++y) {
        for (let x = 0; x < WIDTH; ++x) {
            const [r, g, b] = colourAt(x, y);
            rgba.set([r, g, b, 255], 4 * (y * WIDTH + x));
        }
    }
    return rgba;
}

function colourAt(x, y) {
    if (y < 48) {
        // Hue across; top half towards white, bottom half towards black.
        const [r, g, b] = hueColour(x / WIDTH);
        const t = y < 24 ? 1 - y / 24 : (y - 24) / 24;
        const mix = (c) => Math.round(y < 24 ? c + (255 - c) * t * 0.8 : c * (1 - t * 0.9));
        return [mix(r), mix(g), mix(b)];
    }
    if (y < 60) {
        const grey = Math.round((x / (WIDTH - 1)) * 255);
        return [grey, grey, grey];
    }
    // Blocks of near greys and dark, muddy colours, one step apart.
    const block = Math.floor(x / 10), row = Math.floor((y - 60) / 10);
    const base = 20 + 19 * block;
    return row === 0 ? [base, base + 1, base + 3] : [base, Math.floor(base * 0.6), 255 - base];
}

function hueColour(h) {
    const sector = h * 6, k = Math.floor(sector), f = sector - k;
    const up = Math.round(255 * f), down = 255 - up;
    return [[255, up, 0], [down, 255, 0], [0, 255, up], [0, down, 255], [up, 0, 255], [255, 0, down]][k % 6];
}

// A PNG of RGBA rows, unfiltered, with no colour profile chunk (so that a
// browser draws the bytes as they are).
function writePng(path) {
    const crcTable = Array.from({ length: 256 }, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    const crc = (bytes) => {
        let c = 0xffffffff;
        for (const byte of bytes) c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    };
    const chunk = (type, data) => {
        const out = Buffer.alloc(12 + data.length);
        out.writeUInt32BE(data.length, 0);
        out.write(type, 4, 'latin1');
        data.copy(out, 8);
        out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
        return out;
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(WIDTH, 0);
    header.writeUInt32BE(HEIGHT, 4);
    header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter choice, no interlace
    const pixels = samplePixels();
    const rows = Buffer.alloc(HEIGHT * (1 + 4 * WIDTH));
    for (let y = 0; y < HEIGHT; ++y)
        rows.set(pixels.subarray(4 * WIDTH * y, 4 * WIDTH * (y + 1)), y * (1 + 4 * WIDTH) + 1);
    writeFileSync(path, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk('IHDR', header), chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
}

if (process.argv[1] === fileURLToPath(import.meta.url))
    writePng(new URL('./sample.png', import.meta.url));
