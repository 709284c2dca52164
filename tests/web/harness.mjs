// What the browser tests and the browser benchmark share: the command line
// (--site DIR --bin DIR), the check that the page, Chromium and
// playwright-core are there, compiled programs from listings and sources,
// native headless reference runs, and a static server for the page.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const args = process.argv.slice(2);
const opt = name => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
export const site = opt("--site") && path.resolve(opt("--site"));
export const bin = opt("--bin") && path.resolve(opt("--bin"));
export const last = args[args.length - 1];
export const chromiumpath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find(p => fs.existsSync(p));

// Exit status 77 (skipped), or a failure when WKV_REQUIRE_WEB=1.
export function skip(why) {
  if (process.env.WKV_REQUIRE_WEB === "1") {
    console.error(`not run: ${why}`);
    process.exit(1);
  }
  console.log(`skipped: ${why}`);
  process.exit(77);
}
if (!site || !fs.existsSync(path.join(site, "index.html"))) skip(`no browser build in ${site} (cmake --workflow --preset web)`);
if (!bin || !fs.existsSync(path.join(bin, "wkvlib12"))) skip(`no native build in ${bin}`);
if (!chromiumpath) skip("no chromium installed");
let pw;
try {
  pw = await import("playwright-core");
} catch (e) {
  skip("playwright-core is not installed (npm ci in tests/web)");
}
export const chromium = pw.chromium;

export const work = fs.mkdtempSync(path.join(os.tmpdir(), "wkvweb-"));
process.on("exit", () => fs.rmSync(work, { recursive: true, force: true }));

export function run(program, argv, cwd) {
  const r = spawnSync(program, argv, { cwd, encoding: "utf8" });
  if (r.error) throw r.error;
  return r;
}
// Assembles a listing into a compiled program (its name without .kvs) in the work folder.
export function assemble(listing) {
  const out = path.join(work, path.basename(listing, ".kvs"));
  const r = run(path.join(bin, "kvasm"), ["--launcher", path.join(bin, "kvstub"), "-o", out, listing]);
  if (r.status !== 0) throw new Error(`kvasm ${listing}: ${r.stderr}`);
  return out;
}
// Compiles a BASIC source with kvbasic in the work folder, as the file name
// it has there, into the program output there; gives the program's path
// (null when the source has errors) and kvbasic's messages, one per line.
export function compile(source, name = path.basename(source), output = name.replace(/\.[^.]*$/, "") + ".native") {
  fs.copyFileSync(source, path.join(work, name));
  const out = path.join(work, output);
  const r = run(path.join(bin, "kvbasic"), ["--launcher", path.join(bin, "kvstub"), "-o", out, name], work);
  return { program: r.status === 0 ? out : null, messages: r.stderr.split("\n").filter(l => l !== "") };
}
// Runs a program natively headless with an event script; the screenshot is
// served as /native/NAME.png.
export function native(program, events, shot) {
  const script = path.join(work, shot + ".events");
  fs.writeFileSync(script, events.join("\n") + "\n");
  const r = run(path.join(bin, "wkvlib12"), ["--headless", "--events", script, "--screenshot",
    path.join(work, shot + ".png"), program], path.dirname(program));
  if (!fs.existsSync(path.join(work, shot + ".png"))) throw new Error(`native run of ${program}: ${r.stderr}`);
  return "/native/" + shot + ".png";
}

// The page on localhost, the work folder under /native/; returns the base URL.
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".json": "application/json", ".png": "image/png" };
export async function serve() {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    const root = url.startsWith("/native/") ? work : site;
    let file = path.join(root, url.startsWith("/native/") ? url.slice(8) : url);
    if (file.endsWith("/")) file += "index.html";
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
      res.end(data);
    });
  });
  await new Promise(r => server.listen(0, "127.0.0.1", r));
  process.on("exit", () => server.close());
  server.unref();
  return `http://127.0.0.1:${server.address().port}/`;
}

export async function launch() {
  return chromium.launch({ executablePath: chromiumpath, args: ["--no-sandbox"] });
}
