// node generate.mjs SOURCE_DIR MODULE OUT_DIR: the package's generated files
// in OUT_DIR. paletrix.js with the module's bytes written in; paletrix.cjs,
// the same text for require(); the declarations for both; package.json
// without the development dependencies, which only this directory's tests use.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, modulePath, outDir] = process.argv.slice(2);
const read = (name) => readFileSync(join(sourceDir, name), 'utf8');
const write = (name, text) => writeFileSync(join(outDir, name), text);
function fail(message) {
    console.error(`generate.mjs: ${message}`);
    process.exit(1);
}

const placeholder = "'@PALETRIX_MODULE_BASE64@'";
const source = read('paletrix.js');
if (source.split(placeholder).length !== 2) fail(`paletrix.js must hold ${placeholder} once`);
const esm = source.replace(placeholder, () => `'${readFileSync(modulePath).toString('base64')}'`);

// CommonJS: each `export` dropped and the names given to module.exports in
// one literal, which Node's import of a CommonJS file also reads as names.
const names = [];
const body = esm.replace(/^export (const|function) (\w+)/gm, (_, kind, name) => {
    names.push(name);
    return `${kind} ${name}`;
});
if (/^\s*(?:export|import)\b|import\.meta/m.test(body)) fail('paletrix.js has an import or export that paletrix.cjs cannot take');

write('paletrix.js', esm);
write('paletrix.cjs', `'use strict';\n${body}\nmodule.exports = { ${names.join(', ')} };\n`);
write('paletrix.d.ts', read('paletrix.d.ts'));
write('paletrix.d.cts', read('paletrix.d.ts'));
const manifest = JSON.parse(read('package.json'));
delete manifest.devDependencies;
write('package.json', `${JSON.stringify(manifest, null, 2)}\n`);
