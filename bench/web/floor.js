// The content floor's drawing (floor.html): the title card, then on a click the
// board and a ball moved every 15 ms.
"use strict";
const c = document.getElementById("c");
const ctx = c.getContext("2d");
const ratio = window.devicePixelRatio || 1;
const s = Math.min(innerWidth / 928, innerHeight / 720);
let board = false, x = 456, y = 624, dx = 10, dy = -10, timer = null;
const logo = new Image(), back = new Image();
logo.src = "assets/logo.png";
back.src = "assets/background.png";
const texts = [["italic 32px F1", "Licensed to the player", 24, 40], ["italic 48px F2", "Ruva Ze Vuderiz", 200, 100],
    ["italic 700 48px F2", "Tamborel", 160, 140], ["700 21px F3", "for the Linux desktop", 250, 180],
    ["700 16px F4", "Version: 6.0", 360, 200], ["13px F5", "Copyright \u00a9 2026", 272, 218],
    ["13px F5", "The Tamborel authors", 272, 232], ["700 32px F6", "All rights reserved", 24, 258]];
function size(w, h) {
    c.style.width = Math.round(w * s) + "px";
    c.style.height = Math.round(h * s) + "px";
    c.style.left = Math.round((innerWidth - w * s) / 2) + "px";
    c.style.top = Math.round((innerHeight - h * s) / 2) + "px";
    c.width = Math.round(w * s * ratio);
    c.height = Math.round(h * s * ratio);
    ctx.setTransform(s * ratio, 0, 0, s * ratio, 0, 0);
}
function draw() {
    if (!board) {
        ctx.fillStyle = "#efefef";
        ctx.fillRect(0, 0, 486, 278);
        ctx.strokeStyle = "#a0a0a0";
        ctx.strokeRect(8.5, 0.5, 471, 269);
        ctx.drawImage(logo, 16, 61, 129, 143);
        ctx.fillStyle = "#000";
        for (const [font, text, tx, ty] of texts) {
            ctx.font = font;
            ctx.fillText(text, tx, ty);
        }
        return;
    }
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, 928, 720);
    ctx.drawImage(back, 0, 0);
    ctx.fillStyle = "#f00";
    ctx.font = "700 24px F1";
    ctx.fillText("Score", 90, 700);
    ctx.fillText("Balls Remaining", 480, 700);
    ctx.font = "32px F7";
    ctx.fillStyle = "#000";
    ctx.fillText("0", 280, 705);
    ctx.beginPath();
    ctx.arc(x + 12.5, y + 12.5, 12, 0, 2 * Math.PI);
    ctx.fillStyle = "#f00";
    ctx.fill();
}
function step() {
    x += dx;
    y += dy;
    if (x < 0 || x + 25 > 928) dx = -dx;
    if (y < 0 || y + 25 > 664) dy = -dy;
    requestAnimationFrame(draw);
    timer = setTimeout(step, 15);
}
size(486, 278);
Promise.all([...new Set(texts.map((t) => t[0]))].map((f) => document.fonts.load(f)).concat(
    [logo, back].map((i) => i.decode()))).then(() => {
    requestAnimationFrame(() => {
        draw();
        performance.mark("floor-first-frame");
    });
});
c.addEventListener("pointerdown", () => {
    if (!board) {
        board = true;
        size(928, 720);
        draw();
    } else if (timer === null) {
        step();
    }
});
