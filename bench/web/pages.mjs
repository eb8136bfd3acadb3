// What the page's figures share: the built page with the content floor
// beside it, in a copy to serve (the floor in the build's folder, so that it
// draws from the page's own faces and pictures, under the page's policy),
// and the figures' median and output line.
import { cpSync, copyFileSync, mkdirSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { buildFolder } from "../../tests/web/lib.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

// Returns the floor's address under the copy's root ("v/HASH/floor.html").
export function withFloor(pageDir, work) {
    rmSync(work, { recursive: true, force: true });
    mkdirSync(work, { recursive: true });
    cpSync(pageDir, work, { recursive: true });
    const folder = buildFolder(work);
    for (const name of ["floor.html", "floor.css", "floor.js"]) copyFileSync(path.join(here, name), path.join(work, folder, name));
    return `${folder}floor.html`;
}

export const say = (name, value) => console.log(`${name} ${value}`);
export const median = (v) => {
    const s = [...v].sort((a, b) => a - b);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
