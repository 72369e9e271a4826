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

/** A request's path decoded; undefined if it does not parse or decode, or holds a NUL, which no file name can. */
function pathOf(url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
    } catch {
        return undefined;
    }
    return path.includes('\0') ? undefined : path;
}

/** Whether a file is there: a name the file system refuses (too long, through a file) is none. */
function isFile(file) {
    try {
        return statSync(file, { throwIfNoEntry: false })?.isFile() ?? false;
    } catch {
        return false;
    }
}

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
        const path = pathOf(request.url);
        if (path === undefined) {
            response.writeHead(400, { 'content-type': 'text/plain' }).end('bad request: the path is malformed\n');
            return;
        }
        if (path === '/' || path === '/demo') {
            response.writeHead(302, { location: '/demo/' }).end();
            return;
        }
        const file = fileFor(path);
        if (!file || !isFile(file)) {
            response.writeHead(404, { 'content-type': 'text/plain' }).end(`not found: ${path}\n`);
            return;
        }
        response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream',
                                  'cache-control': 'no-store' });
        // A read that fails after the headers went out can only cut the response short.
        createReadStream(file).on('error', () => response.destroy()).pipe(response);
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
