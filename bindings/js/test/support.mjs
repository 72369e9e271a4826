// What the package's tests share: the installed package, the bindings'
// table of conversions, and doubles as their bits.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function required(name) {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set: run the tests through ctest in build/wasm`);
    return value;
}

export const consumerDir = required('PALETRIX_JS_CONSUMER');
export const sourceDir = required('PALETRIX_SOURCE');
/** The package as the build staged it, with the module beside it. */
export const stagedDir = required('PALETRIX_JS_PACKAGE');
export const installedDir = join(consumerDir, 'node_modules', 'paletrix');
export const installedUrl = pathToFileURL(join(installedDir, 'paletrix.js')).href;

/** The package as the clean directory's npm installed it. */
export const paletrix = await import(installedUrl);

const scratch = new Float64Array(1);
const scratchBits = new BigUint64Array(scratch.buffer);

/** A double's IEEE bits, NaN payload and sign included. */
export function bitsOf(value) {
    scratch[0] = value;
    return scratchBits[0];
}

export function doubleOfBits(bits) {
    scratchBits[0] = bits;
    return scratch[0];
}

// Each C function of the table: the package's function and its records' fields.
const rgb = ['red', 'green', 'blue'];
const hsb = ['hue', 'saturation', 'brightness'];
const yiq = ['y', 'i', 'q'];
const hsi = ['hue', 'saturation', 'intensity'];
export const functionsOfTable = {
    ClrRgbToHsb: { name: 'rgbToHsb', input: rgb, output: hsb, doubles: false },
    ClrHsbToRgb: { name: 'hsbToRgb', input: hsb, output: rgb, doubles: false },
    ClrRgbToYIQ: { name: 'rgbToYiq', input: rgb, output: yiq, doubles: true },
    ClrYIQToRgb: { name: 'yiqToRgb', input: yiq, output: rgb, doubles: true },
    ClrRgbToHSI: { name: 'rgbToHsi', input: rgb, output: hsi, doubles: true },
    ClrHSIToRgb: { name: 'hsiToRgb', input: hsi, output: rgb, doubles: true },
};

/** bindings/cases.txt: each row's function and its input and output fields as written. */
export function readCases() {
    const text = readFileSync(join(sourceDir, 'bindings', 'cases.txt'), 'utf8');
    return text.split('\n')
        .map((line) => line.split('#')[0].trim().split(/\s+/))
        .filter((tokens) => tokens[0])
        .map(([fn, ...fields]) => ({ fn, input: fields.slice(0, 3), output: fields.slice(3, 6) }));
}

/** A table field as a JavaScript value: integers in decimal, doubles as their bits in hex. */
export function fieldValue(token) {
    return token.startsWith('0x') ? doubleOfBits(BigInt(token)) : Number(token);
}

/** A value as the table writes it. */
export function fieldText(value, isDouble) {
    return isDouble ? `0x${bitsOf(value).toString(16).toUpperCase().padStart(16, '0')}` : String(value);
}

/** bindings/shapes.txt: each model's forms as the messages name them, and each row's model, input
 *  (JSON with bare keys), and the result's fields or what the refusal says the input is. */
export function readShapes() {
    const text = readFileSync(join(sourceDir, 'bindings', 'shapes.txt'), 'utf8');
    const forms = {}, rows = [];
    for (const line of text.split('\n').map((line) => line.split('#')[0].trim()).filter(Boolean)) {
        const form = line.match(/^forms (\w+) (.+)$/);
        if (form) {
            forms[form[1]] = form[2];
            continue;
        }
        const [, model, input, sign, outcome] = line.match(/^(\w+)\s+(.+?)\s+([=!])\s+(.+)$/);
        const value = JSON.parse(input.replace(/([{,]\s*)(\w+):/g, '$1"$2":'));
        rows.push(sign === '=' ? { model, input: value, result: outcome.split(/\s+/).map(Number) }
            : { model, input: value, refused: outcome.match(/^(\w+) ?(.*)$/).slice(1) });
    }
    return { forms, rows };
}
