#!/usr/bin/env node
// paletrix-convert RED GREEN BLUE: the colour to HSB, YIQ and HSI and back,
// printed as every other build's example host prints it.
import * as paletrix from '../paletrix.js';

// C's "%.17g", and "nan" for any NaN, as the C host prints them.
function g17(value) {
    if (Number.isNaN(value)) return 'nan';
    if (!Number.isFinite(value)) return value > 0 ? 'inf' : '-inf';
    if (value === 0) return Object.is(value, -0) ? '-0' : '0';
    const [mantissa, exponentText] = value.toExponential(16).split('e');
    const exponent = Number(exponentText);
    const trim = (digits) => (digits.includes('.') ? digits.replace(/\.?0+$/, '') : digits);
    if (exponent < -4 || exponent >= 17) {
        const sign = exponent < 0 ? '-' : '+';
        return `${trim(mantissa)}e${sign}${String(Math.abs(exponent)).padStart(2, '0')}`;
    }
    return trim(value.toFixed(16 - exponent));
}

const fields = (model, a, b, c) => `${model} ${g17(a)}, ${g17(b)}, ${g17(c)} -> `;
const rgbText = ({ red, green, blue }) => `RGB ${red}, ${green}, ${blue}`;

const args = process.argv.slice(2);
if (args.length !== 3 || !args.every((text) => /^[0-9]+$/.test(text) && Number(text) <= 255)) {
    process.stderr.write('usage: paletrix-convert RED GREEN BLUE  (each 0..255)\n');
    process.exit(2);
}
const [red, green, blue] = args.map(Number);
const rgb = { red, green, blue };

const hsb = paletrix.rgbToHsb(rgb);
const yiq = paletrix.rgbToYiq(rgb);
const hsi = paletrix.rgbToHsi(rgb);
console.log(rgbText(rgb));
console.log(`HSB ${hsb.hue}, ${hsb.saturation}, ${hsb.brightness} -> ${rgbText(paletrix.hsbToRgb(hsb))}`);
console.log(fields('YIQ', yiq.y, yiq.i, yiq.q) + rgbText(paletrix.yiqToRgb(yiq)));
console.log(fields('HSI', hsi.hue, hsi.saturation, hsi.intensity) + rgbText(paletrix.hsiToRgb(hsi)));
