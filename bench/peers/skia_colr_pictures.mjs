// Skia's drawing of colour emoji fonts, through the @napi-rs/canvas package: each fully-qualified
// sequence of an emoji test file drawn 72 pixels to the em with the fonts given (as a browser
// uses a web font split in files: the first font that has a character draws it), cropped to
// what it painted and written as <code>.png, as zephrane-batch names its pictures.
//   node skia_colr_pictures.mjs TEST_FILE OUT_DIR FONT... [--only LIST]
// LIST names the pictures to draw, a line each: <code>.png, or <code>.png<TAB><font number> to
// draw it with that font alone.
import { createCanvas, GlobalFonts } from "@napi-rs/canvas";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const pixelsToTheEm = 72;
const room = 4 * pixelsToTheEm;

const args = process.argv.slice(2);
const onlyAt = args.indexOf("--only");
let only = null;
if (onlyAt >= 0) {
  only = new Map();
  for (const line of readFileSync(args[onlyAt + 1], "utf8").split("\n")) {
    if (!line) continue;
    const [name, font] = line.split("\t");
    only.set(name, font === undefined ? null : Number(font));
  }
  args.splice(onlyAt, 2);
}
const [testFile, out, ...fonts] = args;
const families = fonts.map((path, index) => {
  const family = `ZephranePeer${index}`;
  if (!GlobalFonts.registerFromPath(path, family)) throw new Error(`cannot load ${path}`);
  return `"${family}"`;
});
mkdirSync(out, { recursive: true });

const canvas = createCanvas(room, room);
const context = canvas.getContext("2d");
let drawn = 0;
for (const line of readFileSync(testFile, "utf8").split("\n")) {
  const [codes, rest] = line.split(";");
  if (!rest || !rest.trim().startsWith("fully-qualified")) continue;
  const points = codes.trim().split(/\s+/).map((hex) => parseInt(hex, 16));
  const name = points.map((point) => point.toString(16)).join("-") + ".png";
  if (only && !only.has(name)) continue;
  const font = only ? only.get(name) : null;
  context.clearRect(0, 0, room, room);
  context.font = `${pixelsToTheEm}px ${font === null ? families.join(", ") : families[font]}`;
  context.fillText(String.fromCodePoint(...points), pixelsToTheEm, 2 * pixelsToTheEm);
  // Cropped to the pixels with any alpha.
  const pixels = context.getImageData(0, 0, room, room).data;
  let left = room, top = room, right = -1, bottom = -1;
  for (let y = 0; y < room; ++y) {
    for (let x = 0; x < room; ++x) {
      if (pixels[(y * room + x) * 4 + 3] === 0) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  if (right < 0) continue;
  const cropped = createCanvas(right - left + 1, bottom - top + 1);
  cropped.getContext("2d").putImageData(context.getImageData(left, top, right - left + 1,
                                                             bottom - top + 1), 0, 0);
  writeFileSync(join(out, name), cropped.toBuffer("image/png"));
  ++drawn;
}
console.log(`${drawn} pictures`);
