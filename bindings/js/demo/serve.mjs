#!/usr/bin/env node
// Serves the demo page on 127.0.0.1 only (module scripts do not load from
// file:// pages):
//     node serve.mjs [--port N] [--package DIR]
// DIR holds paletrix.js (the module is inside it): by default the package that
// ./build.sh stages in build/wasm/js, or an installed node_modules/paletrix.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
                '.css': 'text/css', '.png': 'image/png' };

/** Starts the server; `roots` maps further URL prefixes to directories. Resolves to its address. */
export function startServer({ packageDir, port = 0, roots = {} }) {
    const mounts = { '/demo/': here, ...roots };
    const packageFiles = { '/paletrix.js': 'paletrix.js' };
    const fileFor = (path) => {
        if (packageFiles[path]) return join(packageDir, packageFiles[path]);
        for (const [prefix, dir] of Object.entries(mounts)) {
            if (!path.startsWith(prefix)) continue;
            let file = resolve(dir, `.${path.slice(prefix.length - 1)}`);
            if (path.endsWith('/')) file = join(file, 'index.html');
            // Nothing outside the mounted directory.
            return file.startsWith(resolve(dir) + sep) ? file : undefined;
        }
        return undefined;
    };
    const server = createServer((request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        if (path === '/' || path === '/demo') {
            response.writeHead(302, { location: '/demo/' }).end();
            return;
        }
        const file = fileFor(path);
        if (!file || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
            response.writeHead(404, { 'content-type': 'text/plain' }).end(`not found: ${path}\n`);
            return;
        }
        response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream',
                                  'cache-control': 'no-store' });
        createReadStream(file).pipe(response);
    });
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, '127.0.0.1', () => {
            done({ server, url: `http://127.0.0.1:${server.address().port}/demo/` });
        });
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const option = (name, fallback) => {
        const at = process.argv.indexOf(name);
        return at > 0 ? process.argv[at + 1] : fallback;
    };
    const packageDir = resolve(option('--package', join(here, '..', '..', '..', 'build', 'wasm', 'js')));
    if (!statSync(join(packageDir, 'paletrix.js'), { throwIfNoEntry: false })) {
        console.error(`no paletrix.js in ${packageDir}: run ./build.sh, or give --package DIR`);
        process.exit(1);
    }
    const { url } = await startServer({ packageDir, port: Number(option('--port', 8040)) });
    console.log(`paletrix demo: ${url}  (package from ${packageDir}; Ctrl-C stops)`);
}
