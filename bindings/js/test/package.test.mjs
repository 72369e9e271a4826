// The package as npm packed it and a clean directory installed it: its
// files and manifest, a user's import and require by name, TypeScript's
// projects of both kinds, its command, its declarations, its version, and
// the module written into it, with no imports, exporting what the package calls;
// the sizes its README gives.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { consumerDir, installedDir, paletrix, sourceDir, stagedDir } from './support.mjs';

function filesUnder(dir, prefix = '') {
    return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => (entry.isDirectory()
        ? filesUnder(join(dir, entry.name), `${prefix}${entry.name}/`)
        : [`${prefix}${entry.name}`]));
}

test('the tarball holds the loader for import and for require, their declarations, command, README and licence', () => {
    assert.deepEqual(filesUnder(installedDir).sort(), ['LICENSE', 'README.md', 'bin/paletrix-convert.js',
        'package.json', 'paletrix.cjs', 'paletrix.d.cts', 'paletrix.d.ts', 'paletrix.js']);
});

test('the packed manifest has no development dependencies, and each entry it names is there', () => {
    const manifest = JSON.parse(readFileSync(join(installedDir, 'package.json'), 'utf8'));
    assert.equal(manifest.devDependencies, undefined);
    assert.equal(manifest.dependencies, undefined);
    const entries = JSON.stringify([manifest.exports, manifest.main, manifest.module, manifest.types, manifest.bin]);
    for (const [path] of entries.matchAll(/\.\/[\w./-]+/g))
        assert.ok(filesUnder(installedDir).includes(path.slice(2)), `${path} is missing`);
});

// A directory of the user's project (under the clean one, which holds
// node_modules/paletrix) with its own package.json.
function project(name, type, files) {
    const dir = join(consumerDir, name);
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'package.json'), JSON.stringify({ name, private: true, type }));
    for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
    return dir;
}

const expectedFirst = [{ hue: 217, saturation: 185, brightness: 58 }, { red: 16, green: 32, blue: 58 }];

test('a user imports it by name from the clean directory', () => {
    const program = `import { rgbToHsb, hsbToRgb } from 'paletrix';
        const hsb = rgbToHsb({ red: 16, green: 32, blue: 58 });
        console.log(JSON.stringify([hsb, hsbToRgb(hsb)]));`;
    const printed = execFileSync(process.execPath, ['--input-type=module', '-e', program], { cwd: consumerDir });
    assert.deepEqual(JSON.parse(printed), expectedFirst);
});

test('a CommonJS project requires it by name and gets what import gets', () => {
    const dir = project('commonjs', 'commonjs', { 'main.js': `const paletrix = require('paletrix');
        const { rgbToHsb, hsbToRgb } = paletrix;
        const hsb = rgbToHsb({ red: 16, green: 32, blue: 58 });
        console.log(JSON.stringify([[hsb, hsbToRgb(hsb)], Object.keys(paletrix).sort(),
                                    Array.from(paletrix.rgbaToHsi(new Uint8Array([100, 150, 200, 255])))]));` });
    const [first, names, hsi] = JSON.parse(execFileSync(process.execPath, ['main.js'], { cwd: dir }));
    assert.deepEqual(first, expectedFirst);
    assert.deepEqual(names, Object.keys(paletrix).sort());
    assert.deepEqual(hsi, Object.values(paletrix.rgbToHsi({ red: 100, green: 150, blue: 200 })));
});

// TypeScript under module nodenext: a CommonJS project compiles to require()
// and takes paletrix.d.cts, an ES module project to import and paletrix.d.ts.
const tsc = fileURLToPath(new URL('../node_modules/typescript/bin/tsc', import.meta.url));
const tsconfig = JSON.stringify({ compilerOptions: { module: 'nodenext', target: 'es2022', strict: true, outDir: 'out',
                                                     types: [] }, files: ['main.ts'] });
const typed = `import { rgbToHsb, hsbToRgb, rgbToHsi, HUE_UNDEFINED, type Hsb } from 'paletrix';
const hsb: Hsb = rgbToHsb({ red: 16, green: 32, blue: 58 });
const grey: boolean = rgbToHsb({ r: 9, g: 9, b: 9 }).hue === HUE_UNDEFINED;
console.log(JSON.stringify([hsb, hsbToRgb({ h: hsb.hue, s: hsb.saturation, v: hsb.brightness }), rgbToHsi([7, 7, 7]).intensity, grey]));
`;

for (const type of ['commonjs', 'module']) {
    test(`TypeScript (nodenext, strict) compiles and runs it in a ${type} project, and refuses a wrong record`, () => {
        const dir = project(`typescript-${type}`, type, { 'tsconfig.json': tsconfig, 'main.ts': typed });
        execFileSync(process.execPath, [tsc, '-p', '.'], { cwd: dir, stdio: 'inherit' });
        const compiled = readFileSync(join(dir, 'out', 'main.js'), 'utf8');
        assert.match(compiled, type === 'commonjs' ? /require\("paletrix"\)/ : /from 'paletrix'/);
        assert.deepEqual(JSON.parse(execFileSync(process.execPath, ['out/main.js'], { cwd: dir })), [...expectedFirst, 7, true]);

        writeFileSync(join(dir, 'main.ts'), `import { rgbToHsb } from 'paletrix';\nrgbToHsb({ red: 16, green: 32 });\n`);
        const refused = spawnSync(process.execPath, [tsc, '-p', '.'], { cwd: dir, encoding: 'utf8' });
        assert.notEqual(refused.status, 0);
        assert.match(refused.stdout, /main\.ts\(2,10\): error TS2345: .*'blue' is missing/s);
    });
}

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

test('the module written into the loader is the staged one; it imports nothing and exports the six functions, the batch loops and its memory', () => {
    const bytes = readFileSync(join(stagedDir, 'paletrix.wasm'));
    for (const loader of ['paletrix.js', 'paletrix.cjs'])
        assert.ok(readFileSync(join(installedDir, loader), 'utf8').includes(`'${bytes.toString('base64')}'`), loader);
    const module = new WebAssembly.Module(bytes);
    assert.deepEqual(WebAssembly.Module.imports(module), []);
    assert.deepEqual(WebAssembly.Module.exports(module).map(({ name, kind }) => `${kind} ${name}`).sort(), [
        'function ClrHSIToRgb', 'function ClrHsbToRgb', 'function ClrRgbToHSI', 'function ClrRgbToHsb',
        'function ClrRgbToYIQ', 'function ClrYIQToRgb',
        'function paletrix_hsb_to_rgba', 'function paletrix_hsi_to_rgba', 'function paletrix_rgba_to_hsb',
        'function paletrix_rgba_to_hsi', 'function paletrix_rgba_to_yiq', 'function paletrix_yiq_to_rgba',
        'global __heap_base', 'memory memory',
    ]);
});

test('the README\'s sizes of the module and of the loader, plain and gzipped, are theirs to 5 %', () => {
    const readme = readFileSync(join(installedDir, 'README.md'), 'utf8').replace(/\s+/g, ' ');
    const loader = readFileSync(join(installedDir, 'paletrix.js'));
    for (const [shown, bytes, what] of [
        [/The module \((\d+) kB/, readFileSync(join(stagedDir, 'paletrix.wasm')).length, 'the module'],
        [/`paletrix\.js` is (\d+) kB/, loader.length, 'paletrix.js'],
        [/`paletrix\.js` is \d+ kB, (\d+) kB gzipped/, gzipSync(loader).length, 'paletrix.js gzipped'],
    ]) {
        const match = readme.match(shown);
        assert.ok(match, `the README gives no size of ${what}`);
        assert.ok(Math.abs(1000 * Number(match[1]) - bytes) <= 0.05 * bytes,
            `${what} is ${bytes} bytes, ${Math.round(bytes / 1000)} kB; the README says ${match[1]} kB`);
    }
});
