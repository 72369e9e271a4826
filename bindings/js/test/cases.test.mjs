// The bindings' shared table of conversions through the installed package,
// doubles compared bit for bit; and the example host's text.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { functionsOfTable, paletrix, readCases, fieldText, fieldValue } from './support.mjs';

test('every row of the shared table, bit for bit', () => {
    const cases = readCases();
    assert.deepEqual(new Set(cases.map(({ fn }) => fn)), new Set(Object.keys(functionsOfTable)));
    for (const { fn, input, output } of cases) {
        const { name, input: inFields, output: outFields } = functionsOfTable[fn];
        const record = Object.fromEntries(inFields.map((field, k) => [field, fieldValue(input[k])]));
        const result = paletrix[name](record);
        assert.deepEqual(Object.keys(result), outFields, `${fn} ${input.join(' ')}: fields`);
        const outIsDouble = output[0].startsWith('0x');
        const got = outFields.map((field) => fieldText(result[field], outIsDouble));
        assert.deepEqual(got, output, `${fn} ${input.join(' ')}`);
    }
});

test('HUE_UNDEFINED is the header\'s value and a grey\'s hue', () => {
    assert.equal(paletrix.HUE_UNDEFINED, 32767);
    assert.equal(paletrix.rgbToHsb({ red: 9, green: 9, blue: 9 }).hue, paletrix.HUE_UNDEFINED);
    assert.deepEqual(paletrix.hsiToRgb({ hue: paletrix.HUE_UNDEFINED, saturation: 1e9, intensity: 40 }),
                     { red: 40, green: 40, blue: 40 });
});
