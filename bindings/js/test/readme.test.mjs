// The READMEs' examples as their readers run them (the package's README and
// the project's blocks that use the package): each js block as a file of a
// project beside the installed package (a block with require() as
// CommonJS), each `expression; // value` line checked against what Node's
// inspect prints for the value. The package README's page is in
// bundlers.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { consumerDir, installedDir, sourceDir } from './support.mjs';

const blocksOf = (file) => [...readFileSync(file, 'utf8').matchAll(/```js\n([^]*?)```/g)].map((match) => match[1])
    .filter((block) => /from 'paletrix'|require\('paletrix'\)/.test(block));
const packageBlocks = blocksOf(join(installedDir, 'README.md'));
const projectBlocks = blocksOf(join(sourceDir, 'README.md'));

const checkedLine = /^(?!const |let |import )(\S.*?);\s+\/\/ (.+)$/;
const checker = `function check(line, value, expected) {
    const shown = inspect(value(), { breakLength: Infinity, compact: true });
    if (shown !== expected) throw new Error(\`\${line}\n  gives \${shown}\`);
    ++checked;
}
let checked = 0;
process.on('exit', () => console.log(checked));
`;

test('the package\'s README shows an import and a require, the project\'s an import', () => {
    assert.equal(packageBlocks.length, 2);
    assert.match(packageBlocks[0], /^import .* from 'paletrix';$/m);
    assert.match(packageBlocks[1], /require\('paletrix'\)/);
    assert.match(projectBlocks[0], /^import .* from 'paletrix';$/m);
});

const blocks = [...packageBlocks.map((block, k) => [`the package's README, block ${k + 1}`, block]),
                ...projectBlocks.map((block, k) => [`the project's README, block ${k + 1}`, block])];
for (const [name, block] of blocks) {
    test(`${name}: runs and gives the values its comments show`, () => {
        const commonjs = block.includes("require('paletrix')");
        const lines = block.split('\n');
        const program = lines.map((line) => {
            const match = line.match(checkedLine);
            return match ? `check(${JSON.stringify(line)}, () => (${match[1]}), ${JSON.stringify(match[2])});` : line;
        });
        const dir = join(consumerDir, 'readme');
        rmSync(dir, { recursive: true, force: true });
        mkdirSync(dir);
        const file = join(dir, commonjs ? 'example.cjs' : 'example.mjs');
        const inspect = commonjs ? "const { inspect } = require('node:util');" : "import { inspect } from 'node:util';";
        writeFileSync(file, [inspect, checker, ...program].join('\n'));
        const printed = execFileSync(process.execPath, [file], { cwd: dir, encoding: 'utf8' });
        assert.equal(Number(printed), lines.filter((line) => checkedLine.test(line)).length);
        assert.ok(Number(printed) > 0);
    });
}
