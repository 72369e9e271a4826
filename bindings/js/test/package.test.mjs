// The package as npm packed it and a clean directory installed it: its
// files, a user's import by name, its command, its declarations, its version,
// and a module with no imports that exports what the package calls.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { consumerDir, installedDir, paletrix, sourceDir } from './support.mjs';

function filesUnder(dir, prefix = '') {
    return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => (entry.isDirectory()
        ? filesUnder(join(dir, entry.name), `${prefix}${entry.name}/`)
        : [`${prefix}${entry.name}`]));
}

test('the tarball holds the module, its loader, declarations, command, README and licence', () => {
    assert.deepEqual(filesUnder(installedDir).sort(), ['LICENSE', 'README.md', 'bin/paletrix-convert.js',
        'package.json', 'paletrix.d.ts', 'paletrix.js', 'paletrix.wasm']);
});

test('a user imports it by name from the clean directory', () => {
    const program = `import { rgbToHsb, hsbToRgb } from 'paletrix';
        const hsb = rgbToHsb({ red: 16, green: 32, blue: 58 });
        console.log(JSON.stringify([hsb, hsbToRgb(hsb)]));`;
    const printed = execFileSync(process.execPath, ['--input-type=module', '-e', program], { cwd: consumerDir });
    assert.deepEqual(JSON.parse(printed), [{ hue: 217, saturation: 185, brightness: 58 }, { red: 16, green: 32, blue: 58 }]);
});

test('its command converts a colour as the C example host does', () => {
    const command = join(consumerDir, 'node_modules', '.bin', 'paletrix-convert');
    const expected = readFileSync(join(sourceDir, 'examples', 'convert-expected.txt'), 'utf8').split('\n').slice(0, 4);
    assert.equal(execFileSync(command, ['100', '150', '200'], { encoding: 'utf8' }), `${expected.join('\n')}\n`);
});

test('the declarations name every export, and nothing else', () => {
    const declarations = readFileSync(join(installedDir, 'paletrix.d.ts'), 'utf8');
    const declared = [...declarations.matchAll(/^export declare (?:function|const) (\w+)/gm)].map((m) => m[1]);
    assert.deepEqual(declared.sort(), Object.keys(paletrix).sort());
});

test('the version is the C header\'s', () => {
    const header = readFileSync(join(sourceDir, 'include', 'paletrix.h'), 'utf8');
    const { version } = JSON.parse(readFileSync(join(installedDir, 'package.json'), 'utf8'));
    assert.equal(`"${version}"`, header.match(/^#define PALETRIX_VERSION (".*")$/m)[1]);
});

test('the module imports nothing and exports the six functions, the batch loops and its memory', () => {
    const module = new WebAssembly.Module(readFileSync(join(installedDir, 'paletrix.wasm')));
    assert.deepEqual(WebAssembly.Module.imports(module), []);
    assert.deepEqual(WebAssembly.Module.exports(module).map(({ name, kind }) => `${kind} ${name}`).sort(), [
        'function ClrHSIToRgb', 'function ClrHsbToRgb', 'function ClrRgbToHSI', 'function ClrRgbToHsb',
        'function ClrRgbToYIQ', 'function ClrYIQToRgb',
        'function paletrix_hsb_to_rgba', 'function paletrix_hsi_to_rgba', 'function paletrix_rgba_to_hsb',
        'function paletrix_rgba_to_hsi', 'function paletrix_rgba_to_yiq', 'function paletrix_yiq_to_rgba',
        'global __heap_base', 'memory memory',
    ]);
});
