// The resvg peer of the SVG import: draws every SVG file of a folder with resvg (the npm package
// @resvg/resvg-js, which package.json installs) at SIZE pixels wide, and writes each as a PNG
// of the same name into OUT, one file after another, as a script of one's own would.
//   node bench/peers/svg_pictures.mjs SIZE IN OUT
// The published sets' pictures are square, so their width is their longer side; they hold no
// text, so no system font is loaded (resvg would load them all for each file).
import { Resvg } from '@resvg/resvg-js';
import fs from 'node:fs';
import path from 'node:path';

const [size, input, output] = process.argv.slice(2);
fs.mkdirSync(output, { recursive: true });
for (const name of fs.readdirSync(input).sort()) {
    if (!name.toLowerCase().endsWith('.svg')) continue;
    const svg = fs.readFileSync(path.join(input, name));
    const picture = new Resvg(svg, { fitTo: { mode: 'width', value: Number(size) }, font: { loadSystemFonts: false } }).render();
    fs.writeFileSync(path.join(output, name.slice(0, -4) + '.png'), picture.asPng());
}
