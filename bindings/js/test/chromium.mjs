// Headless Chromium for the browser tests: Debian's, driven by
// puppeteer-core (no browser is downloaded), with a fresh profile.
import { accessSync, constants, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

import puppeteer from 'puppeteer-core';

// PALETRIX_CHROMIUM, or chromium on the PATH.
function chromiumPath() {
    if (process.env.PALETRIX_CHROMIUM) return process.env.PALETRIX_CHROMIUM;
    for (const dir of (process.env.PATH ?? '').split(delimiter)) {
        try {
            accessSync(join(dir, 'chromium'), constants.X_OK);
            return join(dir, 'chromium');
        } catch {
            // not in this one
        }
    }
    throw new Error('chromium is not on the PATH (apt-get install chromium), nor set in PALETRIX_CHROMIUM');
}

/** The browser and its profile's directory, which the caller removes. */
export async function launchChromium() {
    const profile = mkdtempSync(join(tmpdir(), 'paletrix-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: chromiumPath(),
        headless: true,
        userDataDir: profile,
        args: ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync',
               // Chromium refuses to run as root inside its sandbox.
               ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
    });
    return { browser, profile };
}
