// Checks an SVG import's pictures against resvg's drawings of the same files at the same size:
// for each picture that `zephrane-batch import --svg VENDOR=SET` wrote, the SVG file it was drawn
// from is found again by the rules of docs/picture-names.md, drawn by resvg, and the two are
// compared pixel by pixel, premultiplied, as the mean absolute difference over every channel of
// the picture, in 255ths. Prints the share within LIMIT (12 by default) and the worst files.
//   node bench/peers/compare_svg.mjs IMPORT_FOLDER VENDOR SET [LIMIT]
import { Resvg } from '@resvg/resvg-js';
import pngjs from 'pngjs';
import fs from 'node:fs';
import path from 'node:path';

const [imported, vendor, set, limitText] = process.argv.slice(2);
const limit = Number(limitText ?? 12);

// A code's key: its code points in lower-case hexadecimal without leading zeros, U+FE0F left out.
const keyOfPoints = (points) =>
    points.filter((point) => point !== 0xfe0f).map((point) => point.toString(16)).join('-');
const fileKey = (base) => {
    const parts = base.replace(/^(emoji_u|u)/i, '').split(/[-_ ]/).filter((part) => part !== '');
    if (parts.length === 0 || !parts.every((part) => /^[0-9a-f]{1,8}$/i.test(part))) return null;
    return keyOfPoints(parts.map((part) => parseInt(part, 16)));
};
const tones = ['light', 'medium', 'dark'];
const nameSpelling = (name) => {
    const words = name.toLowerCase().normalize('NFD').replace(/\p{M}/gu, '')
        .replace(/['\u2018\u2019\u02bc]/g, '').split(/[^\p{L}\p{N}]+/u).filter((word) => word);
    const at = [];
    for (let i = 1; i + 1 < words.length; ++i) {
        if (words[i] === 'skin' && words[i + 1] === 'tone' && tones.includes(words[i - 1])) at.push(i);
    }
    if (at.length === 1) {
        const i = at[0];
        const medium = words[i - 1] !== 'medium' && i >= 2 && words[i - 2] === 'medium';
        const start = i - (medium ? 2 : 1);
        const tone = words.slice(start, i);
        words.splice(start, tone.length + 2);
        words.push(...tone);
    }
    return words.join('-');
};

const svgFiles = fs.readdirSync(set).filter((name) => name.toLowerCase().endsWith('.svg'));
const byCode = svgFiles.filter((name) => fileKey(name.slice(0, -4)) !== null).length * 2 >=
    svgFiles.length;
const index = new Map();
for (const name of svgFiles) {
    const key = byCode ? fileKey(name.slice(0, -4)) : name.slice(0, -4).toLowerCase();
    if (key !== null) index.set(key, name);
}

const premultiplied = (data) => {
    const out = new Float64Array(data.length);
    for (let i = 0; i < data.length; i += 4) {
        const alpha = data[i + 3] / 255;
        out[i] = data[i] * alpha;
        out[i + 1] = data[i + 1] * alpha;
        out[i + 2] = data[i + 2] * alpha;
        out[i + 3] = data[i + 3];
    }
    return out;
};

const results = [];
const chart = fs.readFileSync(path.join(imported, 'chart.csv'), 'utf8').split('\n').slice(1, -2);
const pictures = path.join(imported, 'pictures', vendor);
for (const line of chart) {
    const cells = line.split(';');
    const points = cells[1].trim().split(/\s+/).map((point) => parseInt(point.replace(/^U\+/i, ''), 16));
    const spelling = points.map((point) => point.toString(16)).join('-');
    const ours = path.join(pictures, spelling + '.png');
    if (!fs.existsSync(ours)) continue;
    const name = byCode ? index.get(keyOfPoints(points))
                        : index.get(nameSpelling(cells[9])) ?? index.get(nameSpelling(cells[9]) + '-default');
    if (name === undefined) {
        results.push({ name: spelling, difference: Infinity });
        continue;
    }
    const mine = pngjs.PNG.sync.read(fs.readFileSync(ours));
    const theirs = new Resvg(fs.readFileSync(path.join(set, name)),
        { fitTo: { mode: 'width', value: mine.width }, font: { loadSystemFonts: false } }).render();
    if (theirs.width !== mine.width || theirs.height !== mine.height) {
        results.push({ name, difference: Infinity });
        continue;
    }
    const a = premultiplied(mine.data);
    const b = premultiplied(theirs.pixels);
    let sum = 0;
    for (let i = 0; i < a.length; ++i) sum += Math.abs(a[i] - b[i]);
    results.push({ name, difference: sum / a.length });
}
results.sort((one, other) => other.difference - one.difference);
const within = results.filter((result) => result.difference <= limit).length;
console.log(`${vendor} from ${path.basename(set)}: ${within} of ${results.length} pictures ` +
    `within ${limit}/255 of resvg (${(100 * within / results.length).toFixed(2)} %); ` +
    `mean ${(results.reduce((all, r) => all + Math.min(r.difference, 255), 0) / results.length).toFixed(3)}`);
for (const result of results.slice(0, 8)) console.log(`  ${result.difference.toFixed(2)}  ${result.name}`);
