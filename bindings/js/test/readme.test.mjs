// The README's examples as its reader runs them: each js block as a file of
// a project beside the installed package (a block with require() as
// CommonJS), each `expression; // value` line checked against what Node's
// inspect prints for the value. Its page is in bundlers.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { consumerDir, installedDir } from './support.mjs';

const readme = readFileSync(join(installedDir, 'README.md'), 'utf8');
const blocks = [...readme.matchAll(/```js\n([^]*?)```/g)].map((match) => match[1]);

const checkedLine = /^(?!const |let |import )(\S.*?);\s+\/\/ (.+)$/;
const checker = `function check(line, value, expected) {
    const shown = inspect(value(), { breakLength: Infinity, compact: true });
    if (shown !== expected) throw new Error(\`\${line}\n  gives \${shown}\`);
    ++checked;
}
let checked = 0;
process.on('exit', () => console.log(checked));
`;

test('the README shows an import and a require', () => {
    assert.equal(blocks.length, 2);
    assert.match(blocks[0], /^import .* from 'paletrix';$/m);
    assert.match(blocks[1], /require\('paletrix'\)/);
});

blocks.forEach((block, k) => {
    test(`the README's block ${k + 1} runs and gives the values its comments show`, () => {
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
});
