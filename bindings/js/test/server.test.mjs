// The demo's server as it is started by hand, a process of its own: each
// request it cannot take gets its answer (400 for a path that does not parse
// or decode or that holds a NUL, 404 for a name no file can have and for
// anything outside the demo's directory) and the page is still served after
// it. A file that fails while it is read ends that response only.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { installedDir } from './support.mjs';

const demoDir = fileURLToPath(new URL('../demo/', import.meta.url));
const serveScript = join(demoDir, 'serve.mjs');

/** A server in a process of its own, started by these arguments to node, which print its address. */
async function startProcess(args) {
    const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const served = { child, printed: '' };
    child.stderr.on('data', (data) => { served.printed += data; });
    const url = await new Promise((done, fail) => {
        child.stdout.on('data', (data) => {
            served.printed += data;
            const match = served.printed.match(/http:\/\/\S+/);
            if (match) done(match[0]);
        });
        child.once('exit', (code) => fail(new Error(`the server ended with ${code} before listening:\n${served.printed}`)));
    });
    served.port = new URL(url).port;
    return served;
}

let demo;
before(async () => {
    demo = await startProcess([serveScript, '--port', '0', '--package', installedDir]);
});
after(() => demo?.child.kill());

/** The status and body for a path sent as it is, not normalised or escaped on the way. */
function get(port, path) {
    return new Promise((done, fail) => {
        const sent = request({ host: '127.0.0.1', port, path, timeout: 10000 }, (response) => {
            let body = '';
            response.setEncoding('utf8');
            response.on('data', (chunk) => { body += chunk; });
            response.on('end', () => done({ status: response.statusCode, body }));
            response.on('error', fail);
        });
        sent.on('timeout', () => sent.destroy(new Error(`no answer to ${path}`)));
        sent.on('error', fail).end();
    });
}

const requests = [
    // [path, status, what it is, the file outside the demo's directory it names]
    ['/demo/%E0%A4%A', 400, 'an escape cut short in a UTF-8 sequence'],
    ['/demo/%zz', 400, 'an escape of no hex digits'],
    ['/demo/a%00b', 400, 'a NUL'],
    ['/demo/%00', 400, 'only a NUL'],
    ['http://[/demo/', 400, 'an absolute URL that does not parse'],
    ['/demo/index.html/x', 404, 'a name through a file'],
    [`/demo/${'a'.repeat(300)}`, 404, 'a name too long for the file system'],
    ['/demo/..%2fREADME.md', 404, 'an escaped way out of the directory', '../README.md'],
    ['/demo/%2e%2e/%2e%2e/cases.txt', 404, 'escaped dots out of the directory', '../../cases.txt'],
    ['/demo/../README.md', 404, 'dots out, as the URL resolves them'],
];

test('each bad request gets its answer and the page is still served after it', async () => {
    for (const [path, status, what, outside] of requests) {
        if (outside) assert.ok(existsSync(join(demoDir, outside)), `${outside} is there to be refused`);
        assert.equal((await get(demo.port, path)).status, status, `${what}: ${path}`);
        const page = await get(demo.port, '/demo/');
        assert.equal(page.status, 200, `after ${what}: ${demo.printed}`);
        assert.match(page.body, /<html/);
    }
    assert.equal((await get(demo.port, '/paletrix.js')).status, 200);
    assert.equal(demo.child.exitCode, null, demo.printed);
});

test('a file that fails while it is read ends its response, not the server', async () => {
    // Reading /proc/self/mem from its start fails (EIO) after the file was found.
    const program = `import { startServer } from ${JSON.stringify(pathToFileURL(serveScript).href)};
        const { url } = await startServer({ packageDir: ${JSON.stringify(installedDir)}, roots: { '/proc/': '/proc/self/' } });
        console.log(url);`;
    const served = await startProcess(['--input-type=module', '--eval', program]);
    try {
        await assert.rejects(get(served.port, '/proc/mem'), { code: 'ECONNRESET' });
        assert.equal((await get(served.port, '/demo/')).status, 200, served.printed);
    } finally {
        served.child.kill();
    }
});
