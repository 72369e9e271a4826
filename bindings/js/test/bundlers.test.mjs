// The installed package in a user's pages, each built or served with no
// configuration: Vite's build and dev server, webpack, esbuild, Rollup
// (with the resolver every Rollup user adds), and a plain page with no
// bundler, each with a worker; the values each page and its
// worker show read back in headless Chromium and checked against Node's.
// Then the README's plain page as it shows it.
import assert from 'node:assert/strict';
import { createReadStream, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { after, before, test } from 'node:test';

import nodeResolve from '@rollup/plugin-node-resolve';
import esbuild from 'esbuild';
import { rollup } from 'rollup';
import * as vite from 'vite';
import webpack from 'webpack';

import { launchChromium } from './chromium.mjs';
import { consumerDir, installedDir, paletrix } from './support.mjs';

// What every page shows: a colour and its way back on the page, another
// colour's HSI from its worker. Both are JSON, which keeps a double's bits.
const rgb = { r: 16, g: 32, b: 58 };
const workerRgb = [100, 150, 200];
const expected = {
    page: JSON.stringify([paletrix.rgbToHsb(rgb), paletrix.hsbToRgb(paletrix.rgbToHsb(rgb))]),
    worker: JSON.stringify(paletrix.rgbToHsi(workerRgb)),
};

const mainSource = (from, newWorker) => `import { rgbToHsb, hsbToRgb } from '${from}';
const hsb = rgbToHsb(${JSON.stringify(rgb)});
document.getElementById('page').textContent = JSON.stringify([hsb, hsbToRgb(hsb)]);
const worker = ${newWorker};
worker.onmessage = ({ data }) => { document.getElementById('worker').textContent = data; };
worker.onerror = (event) => { document.getElementById('worker').textContent = 'error: ' + event.message; };
worker.postMessage(${JSON.stringify(workerRgb)});
`;
const workerSource = (from) => `import { rgbToHsi } from '${from}';
self.onmessage = ({ data }) => self.postMessage(JSON.stringify(rgbToHsi(data)));
`;
const html = (head) => `<!doctype html>
<html><head><meta charset="utf-8"><title>paletrix</title><link rel="icon" href="data:,">${head}</head>
<body><p id="page"></p><p id="worker"></p></body></html>
`;
// The way bundlers find a worker, and a module worker in a plain page.
const moduleWorker = "new Worker(new URL('./worker.js', import.meta.url), { type: 'module' })";

/** A directory of the user's project, under the one that installed paletrix. */
function app(name, files) {
    const dir = join(consumerDir, 'pages', name);
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(dir, { recursive: true });
    for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
    return dir;
}

// A bundler's output, served as files from 127.0.0.1.
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript' };
function serveFiles(root) {
    const server = createServer((request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        const file = resolve(root, `.${path.endsWith('/') ? `${path}index.html` : path}`);
        if (!file.startsWith(resolve(root) + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
            response.writeHead(404, { 'content-type': 'text/plain' }).end(`not found: ${path}\n`);
            return;
        }
        response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
        createReadStream(file).pipe(response);
    });
    return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
        url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

function webpackBuild(config) {
    return new Promise((done, fail) => webpack(config, (error, stats) => {
        if (error || stats.hasErrors()) fail(error ?? new Error(stats.toString('errors-only')));
        else done(stats);
    }));
}

// Each way a user puts the package in a page: a function that builds and
// serves it, resolving to the page's address and a way to stop serving.
const pages = {
    async 'Vite build'() {
        const dir = app('vite-build', { 'index.html': html('<script type="module" src="./main.js"></script>'),
                                        'main.js': mainSource('paletrix', moduleWorker), 'worker.js': workerSource('paletrix') });
        await vite.build({ root: dir, configFile: false, logLevel: 'warn' });
        return serveFiles(join(dir, 'dist'));
    },
    async 'Vite dev server'() {
        const dir = app('vite-dev', { 'index.html': html('<script type="module" src="./main.js"></script>'),
                                      'main.js': mainSource('paletrix', moduleWorker), 'worker.js': workerSource('paletrix') });
        const server = await vite.createServer({ root: dir, configFile: false, logLevel: 'warn',
                                                 server: { host: '127.0.0.1', port: 0, strictPort: false } });
        await server.listen();
        return { url: server.resolvedUrls.local[0], close: () => server.close() };
    },
    async webpack() {
        const dir = app('webpack', { 'main.js': mainSource('paletrix', moduleWorker), 'worker.js': workerSource('paletrix') });
        await webpackBuild({ context: dir, entry: './main.js', mode: 'production', output: { path: join(dir, 'dist') } });
        writeFileSync(join(dir, 'dist', 'index.html'), html('<script defer src="main.js"></script>'));
        return serveFiles(join(dir, 'dist'));
    },
    async esbuild() {
        // Its default format (a script) has no import.meta: the worker is an
        // entry point of its own.
        const dir = app('esbuild', { 'main.js': mainSource('paletrix', "new Worker('./worker.js')"),
                                     'worker.js': workerSource('paletrix') });
        await esbuild.build({ entryPoints: [join(dir, 'main.js'), join(dir, 'worker.js')], bundle: true,
                              outdir: join(dir, 'dist'), logLevel: 'warning' });
        writeFileSync(join(dir, 'dist', 'index.html'), html('<script defer src="main.js"></script>'));
        return serveFiles(join(dir, 'dist'));
    },
    async Rollup() {
        // Rollup leaves the worker's URL as it is: the worker is an input of its own.
        const dir = app('rollup', { 'main.js': mainSource('paletrix', moduleWorker), 'worker.js': workerSource('paletrix') });
        const bundle = await rollup({ input: [join(dir, 'main.js'), join(dir, 'worker.js')], plugins: [nodeResolve()] });
        await bundle.write({ dir: join(dir, 'dist'), format: 'es' });
        await bundle.close();
        writeFileSync(join(dir, 'dist', 'index.html'), html('<script type="module" src="./main.js"></script>'));
        return serveFiles(join(dir, 'dist'));
    },
    async 'a plain page'() {
        // The page maps the name; a worker does not see the page's map and
        // imports the file.
        app('plain', {
            'index.html': html(`<script type="importmap">{ "imports": { "paletrix": "/node_modules/paletrix/paletrix.js" } }</script>
<script type="module" src="./main.js"></script>`),
            'main.js': mainSource('paletrix', moduleWorker), 'worker.js': workerSource('/node_modules/paletrix/paletrix.js') });
        const served = await serveFiles(consumerDir);
        return { ...served, url: `${served.url}pages/plain/` };
    },
};

let browser, profile;
before(async () => {
    ({ browser, profile } = await launchChromium());
});

after(async () => {
    await browser?.close();
    if (profile) rmSync(profile, { recursive: true, force: true });
});

// Opens a served page and resolves to what read(document) gives once
// ready(document) holds, with no errors on the page.
async function shownBy({ url, close }, ready, read) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    try {
        await page.goto(url);
        await page.waitForFunction(ready, { timeout: 30000 }).catch((error) => { throw new Error(`${error.message}: ${errors}`); });
        const shown = await page.evaluate(read);
        assert.deepEqual(errors, []);
        return shown;
    } finally {
        await page.close();
        await close();
    }
}

for (const [name, serve] of Object.entries(pages)) {
    test(`${name}: the page and its worker show the package's values`, async () => {
        const shown = await shownBy(await serve(), () => ['page', 'worker'].every((id) => document.getElementById(id).textContent),
                                    () => ({ page: document.getElementById('page').textContent,
                                             worker: document.getElementById('worker').textContent }));
        assert.deepEqual(shown, expected);
    });
}

test('the README\'s plain page shows what it converts', async () => {
    const readme = readFileSync(join(installedDir, 'README.md'), 'utf8');
    const [, block] = readme.match(/```html\n([^]*?)```/);
    app('readme', { 'index.html': `<!doctype html>\n<link rel="icon" href="data:,">\n${block}` });
    const served = await serveFiles(consumerDir);
    const shown = await shownBy({ ...served, url: `${served.url}pages/readme/` }, () => document.body.textContent,
                                () => document.body.textContent);
    assert.equal(shown, JSON.stringify(paletrix.rgbToHsb({ r: 16, g: 32, b: 58 })));
});
