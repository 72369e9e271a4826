// The demo page: one picked colour through the three models and back, and
// the sample picture through each model and back with the changed pixels
// marked. body[data-ready] tells a test that both are shown.
const status = document.getElementById('status');

let paletrix;
try {
    paletrix = await import('../paletrix.js');
} catch (error) {
    status.textContent = `The module did not load: ${error.message}`;
    status.classList.add('error');
    throw error;
}

const models = [
    { id: 'hsb', to: paletrix.rgbToHsb, back: paletrix.hsbToRgb, toPixels: paletrix.rgbaToHsb, fromPixels: paletrix.hsbToRgba },
    { id: 'yiq', to: paletrix.rgbToYiq, back: paletrix.yiqToRgb, toPixels: paletrix.rgbaToYiq, fromPixels: paletrix.yiqToRgba },
    { id: 'hsi', to: paletrix.rgbToHsi, back: paletrix.hsiToRgb, toPixels: paletrix.rgbaToHsi, fromPixels: paletrix.hsiToRgba },
];
const channels = ['red', 'green', 'blue'];

function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
}

// A note that helps a reader: degrees beside radians, what 32767 means.
function noteFor(model, field, value) {
    if (model === 'hsi' && field === 'hue')
        return Number.isNaN(value) ? 'no hue (grey)' : `rad = ${(value * 180 / Math.PI).toFixed(1)}°`;
    if (model === 'hsb' && field === 'hue' && value === paletrix.HUE_UNDEFINED) return 'no hue (grey)';
    if (model === 'hsb' && field === 'hue') return '°';
    return undefined;
}

// Each field as <span class="field" data-field=NAME><b>NAME</b> <span class="value">VALUE</span></span>.
function showFields(cell, record, model) {
    cell.replaceChildren(...Object.entries(record).map(([field, value]) => {
        const span = element('span', 'field');
        span.dataset.field = field;
        span.append(element('b', '', field), ' ', element('span', 'value', String(value)));
        const note = noteFor(model, field, value);
        if (note) span.append(' ', element('small', 'note', note));
        return span;
    }));
}

const hex = ({ red, green, blue }) => `#${[red, green, blue].map((c) => c.toString(16).padStart(2, '0')).join('')}`;

function swatch(rgb, title) {
    const node = element('span', 'swatch');
    node.style.background = hex(rgb);
    node.title = `${title} ${hex(rgb)}`;
    return node;
}

// On a narrow screen the table's cells stack, each labelled with its column.
const headings = [...document.querySelectorAll('#models thead th')].map((heading) => heading.textContent);
for (const row of document.querySelectorAll('#models tbody tr'))
    [...row.cells].forEach((cell, at) => { cell.dataset.label = headings[at]; });

const inputs = Object.fromEntries(channels.map((name) => [name, document.getElementById(name)]));
const picker = document.getElementById('colour');
const messages = Object.fromEntries(channels.map((name) => [name, document.getElementById(`${name}-message`)]));

// Why a channel's field is not a channel, or undefined if it is. A number
// field's value is empty for text that is not a number (badInput).
function problemWith(input) {
    if (input.validity.badInput) return 'Not a number.';
    if (input.value === '') return 'Empty.';
    const value = Number(input.value);
    if (!Number.isInteger(value)) return 'Not a whole number.';
    if (value < 0 || value > 255) return 'Out of range.';
    return undefined;
}

function showProblem(name, problem) {
    messages[name].textContent = problem ? `${problem} Allowed: a whole number 0..255.` : '';
    if (problem) inputs[name].setAttribute('aria-invalid', 'true');
    else inputs[name].removeAttribute('aria-invalid');
}

const single = document.getElementById('single');
const staleNote = document.getElementById('stale');
let shown;

// While a field is not a channel the results stay those of the last good
// colour, faded and saying so, until every field is a channel again.
function markStale(stale) {
    single.classList.toggle('stale', stale);
    staleNote.hidden = !stale;
    staleNote.textContent = stale
        ? `Not updated: the values below are still those of ${channels.map((name) => `${name} ${shown[name]}`).join(', ')}, the last valid colour.`
        : '';
}

// The fields are left as typed: rewriting the one being typed in would
// drop the point of a half-typed "1.".
function showColour(rgb) {
    shown = rgb;
    markStale(false);
    picker.value = hex(rgb);
    document.getElementById('picked').style.background = hex(rgb);
    for (const { id, to, back } of models) {
        const row = document.getElementById(id);
        const values = to(rgb);
        const returned = back(values);
        showFields(row.querySelector('.values'), values, id);
        showFields(row.querySelector('.back'), returned, 'rgb');
        row.querySelector('.swatches').replaceChildren(swatch(rgb, 'picked'), ' ', swatch(returned, 'back'));
        const moved = channels.filter((name) => returned[name] !== rgb[name]);
        const difference = row.querySelector('.difference');
        difference.className = `difference ${moved.length ? 'moved' : 'exact'}`;
        // A no-break space keeps each channel's step on one line.
        difference.textContent = moved.length
            ? moved.map((name) => `${name}\u00a0${returned[name] - rgb[name] > 0 ? '+' : '−'}${Math.abs(returned[name] - rgb[name])}`).join(', ')
            : 'exact';
    }
}

function fromPicker() {
    const value = parseInt(picker.value.slice(1), 16);
    const rgb = { red: value >> 16, green: (value >> 8) & 255, blue: value & 255 };
    for (const name of channels) {
        inputs[name].value = rgb[name];
        showProblem(name, undefined);
    }
    showColour(rgb);
}

// The colour shown stays the last good one, marked stale, until every
// field is a channel.
function fromNumbers() {
    const problems = channels.map((name) => problemWith(inputs[name]));
    channels.forEach((name, at) => showProblem(name, problems[at]));
    if (problems.some((problem) => problem)) {
        markStale(true);
        return;
    }
    showColour(Object.fromEntries(channels.map((name) => [name, Number(inputs[name].value)])));
}

picker.addEventListener('input', fromPicker);
for (const name of channels) inputs[name].addEventListener('input', fromNumbers);
fromPicker();

// The picture: each model's way there and back over all its pixels at once.
async function showPicture() {
    const picture = new Image();
    picture.src = 'sample.png';
    await picture.decode();
    const { width, height } = picture;
    const prepare = (canvas) => {
        canvas.width = width;
        canvas.height = height;
        return canvas.getContext('2d');
    };
    const original = prepare(document.getElementById('original'));
    original.drawImage(picture, 0, 0);
    const pixels = original.getImageData(0, 0, width, height).data;
    for (const { id, toPixels, fromPixels } of models) {
        const result = document.getElementById(`${id}-image`);
        const back = fromPixels(toPixels(pixels));
        prepare(result.querySelector('canvas.back')).putImageData(new ImageData(back, width, height), 0, 0);
        // Changed pixels magenta, the rest the original faded towards white.
        const marked = new Uint8ClampedArray(pixels.length);
        let changed = 0, largest = 0;
        for (let p = 0; p < pixels.length; p += 4) {
            const step = Math.max(...[0, 1, 2].map((c) => Math.abs(back[p + c] - pixels[p + c])));
            largest = Math.max(largest, step);
            if (step > 0) {
                ++changed;
                marked.set([255, 0, 255, 255], p);
            } else {
                marked.set([0, 1, 2].map((c) => 180 + pixels[p + c] * 0.3), p);
                marked[p + 3] = 255;
            }
        }
        prepare(result.querySelector('canvas.changes')).putImageData(new ImageData(marked, width, height), 0, 0);
        const count = result.querySelector('.count');
        count.dataset.changed = changed;
        count.textContent = changed
            ? `${changed} of ${width * height} pixels changed (at most ${largest} per channel)`
            : `no pixel changed (of ${width * height})`;
    }
}

showPicture().then(() => {
    status.textContent = 'Ready: every value on this page comes from the WebAssembly module.';
    document.body.dataset.ready = 'true';
}, (error) => {
    status.textContent = `The picture could not be shown: ${error.message}`;
    status.classList.add('error');
});
