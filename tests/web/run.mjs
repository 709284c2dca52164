// Browser tests of the WebAssembly build: the page of build/web served on
// localhost, in headless Chromium driven by playwright-core, checked against
// native headless runs of the same programs and input.
//
//   node run.mjs --site DIR --bin DIR CASE
//
// CASE is one of the names in `cases` below. Exit status 77 (skipped) when
// the page, Chromium or playwright-core is missing, unless WKV_REQUIRE_WEB=1.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { assemble as assemblelisting, bin, compile, last as which, launch, native, serve, work } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const assemble = name => assemblelisting(path.join(here, "programs", name + ".kvs"));
const base = await serve();

// ---- page helpers ----
async function waitstate(page, state) {
  await page.waitForFunction(s => window.wkvPage.state === s, state, { timeout: 20000 });
}
// Until the program waits for input with nothing queued; then the canvas
// loses the focus, so that the caret goes at its next blink.
async function settle(page) {
  await page.waitForFunction(() => { const h = window.wkvPage.host; return h && h.waiting && !h.events.length; },
    null, { timeout: 20000 });
  await blur(page);
}
const blur = page => page.evaluate(() => document.getElementById("screen").blur());
// Uploads compiled programs through the page's file picker; the first runs.
// A file is a path or {name, buffer}.
async function upload(page, files) {
  await page.setInputFiles("#pick", files.map(f => typeof f === "string"
    ? { name: path.basename(f), mimeType: "application/octet-stream", buffer: fs.readFileSync(f) }
    : { mimeType: "application/octet-stream", ...f }));
}
// Every text the status line shows from now on, in window.statuslog.
const logstatus = page => page.evaluate(() => {
  window.statuslog = [];
  const line = document.getElementById("status");
  new MutationObserver(records => {
    for (const r of records) for (const n of r.addedNodes) window.statuslog.push(n.textContent);
  }).observe(line, { childList: true });
});
// A file that must not run: the page refuses it, saying why, and never
// claims to run it.
async function refused(page, file, why) {
  const name = file.name || path.basename(file);
  await logstatus(page);
  await upload(page, [file]);
  // The state of an earlier refusal holds until this run has begun.
  await page.waitForFunction(n => window.statuslog.includes(`Loading ${n}…`) && window.wkvPage.state === "refused",
    name, { timeout: 20000 });
  const log = await page.evaluate(() => window.statuslog);
  check(why.test(log[log.length - 1]), `${name}: status '${log[log.length - 1]}'`);
  check(!log.some(t => /^Running/.test(t)), `${name}: the status said '${log.find(t => /^Running/.test(t))}'`);
  check(await page.textContent("#title") === "No program", `${name}: the title names a program`);
  check(await page.evaluate(() => window.wkvPage.module === null), `${name}: a module was started`);
}
// Pixels of the canvas below the menu bar that differ from the PNG.
async function differences(page, png, menuheight) {
  return page.evaluate(async ([png, mh]) => {
    const img = new Image();
    img.src = png;
    await img.decode();
    const ref = new OffscreenCanvas(img.width, img.height).getContext("2d");
    ref.drawImage(img, 0, 0);
    const want = ref.getImageData(0, 0, img.width, img.height).data;
    const screen = document.getElementById("screen");
    if (screen.width !== img.width || screen.height !== img.height + mh)
      return `canvas ${screen.width}x${screen.height}, expected ${img.width}x${img.height + mh}`;
    const got = screen.getContext("2d").getImageData(0, mh, img.width, img.height).data;
    let n = 0, first = "";
    for (let i = 0; i < want.length; i += 4)
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
        if (!n) first = ` first at (${(i / 4) % img.width}, ${Math.floor(i / 4 / img.width)})`;
        ++n;
      }
    return n ? `${n} pixels differ,${first}` : "";
  }, [png, menuheight]);
}
// Until the canvas shows the PNG's pixels (the program gets there at its own
// pace); fails with the last difference after 20 s.
async function matches(page, png, menuheight, what) {
  let diff = "";
  for (const end = Date.now() + 20000; Date.now() < end;) {
    diff = await differences(page, png, menuheight);
    if (diff === "") return;
    await page.waitForTimeout(150);
  }
  throw new Error(`${what}: ${diff}`);
}
function check(cond, what) {
  if (!cond) throw new Error(what);
}

// ---- the cases ----
const cases = {
  // The welcome example with a typed name: the same pixels as natively.
  async welcome(page) {
    const png = native(path.join(bin, "welcome"), ["text Ada", "key Enter"], "welcome");
    await page.goto(base + "?run=welcome");
    await waitstate(page, "running");
    await settle(page);
    await page.focus("#screen");
    await page.keyboard.type("Ada");
    await page.keyboard.press("Enter");
    await settle(page);
    await matches(page, png, 0, "welcome");
  },

  // The modes example: graphics modes 2, 9 and 12, one per Enter, each with
  // the pixels of a native run to the same point.
  async graphics(page) {
    const pngs = [[], ["key Enter"], ["key Enter", "wait", "key Enter"]].map((events, n) =>
      native(path.join(bin, "modes"), events, `modes${n}`));
    await page.goto(base + "?run=modes");
    for (let n = 0; n < pngs.length; n++) {
      if (n) {
        await page.focus("#screen");
        await page.keyboard.press("Enter");
        await page.waitForTimeout(100);
      }
      await settle(page);
      await matches(page, pngs[n], 0, `mode step ${n}`);
    }
  },

  // A stopping run-time error shows its message box in the page; OK ends the run.
  async error(page) {
    await page.goto(base);
    await upload(page, [assemble("serial")]);
    await page.waitForSelector("#msgbox:not([hidden])", { timeout: 20000 });
    const caption = await page.textContent("#msgbox .caption"), text = await page.textContent("#msgbox .text");
    check(caption === "Runtime Error", `caption '${caption}'`);
    check(/runtime error 1021 at \d+/.test(text), `text '${text}'`);
    check(await page.evaluate(() => window.wkvPage.state) === "running", "the run ended before OK");
    await page.click("#msgbox button");
    await waitstate(page, "ended");
    check(await page.evaluate(() => window.wkvPage.exitcode) === 1021, "exit status");
  },

  // A data file and the printer output of a program are in its folder after
  // a reload, and the page downloads a file and uploads another.
  async persist(page) {
    const writer = assemble("writer"), reader = path.join(work, "reader-as-writer");
    fs.copyFileSync(assemble("reader"), reader);
    await page.goto(base);
    await upload(page, [writer]);
    await waitstate(page, "ended");
    await page.evaluate(() => window.wkvPage.persist());
    await page.reload();
    // The reader, uploaded under the writer's name, gets the writer's folder.
    await page.setInputFiles("#pick", [{ name: "writer", mimeType: "application/octet-stream", buffer: fs.readFileSync(reader) }]);
    await waitstate(page, "ended");
    check(await page.evaluate(() => window.wkvPage.exitcode) === 0, "the reader found no SAVED.TXT");
    const names = await page.$$eval("#files button", bs => bs.map(b => b.textContent));
    check(names.includes("SAVED.TXT"), `data files: ${names}`);
    const items = await page.$$eval("#files li", ls => ls.map(l => l.textContent));
    check(items.some(t => t.startsWith("writer.prn") && t.includes("printer output")), `printer output: ${items}`);
    // The list downloads a file, and takes one uploaded into the folder.
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#files button >> text=SAVED.TXT")]);
    const text = fs.readFileSync(await download.path(), "latin1");
    check(text.startsWith("kept across reloads\r\n"), `downloaded '${text}'`);
    await page.setInputFiles("#upload", [{ name: "EXTRA.DAT", mimeType: "application/octet-stream", buffer: Buffer.from("x") }]);
    await page.waitForFunction(() => [...document.querySelectorAll("#files button")].some(b => b.textContent === "EXTRA.DAT"),
      null, { timeout: 10000 });
  },

  // "Make Current Font Default" from the system menu (F12) stores the larger
  // cell in the program's copy in its folder: the next start uses it.
  async fontdefault(page) {
    const height = () => page.evaluate(() => document.getElementById("screen").height);
    await page.goto(base + "?run=welcome");
    await settle(page);
    await page.focus("#screen");
    const before = await height();
    // Larger Font, then Make Current Font Default.
    for (const key of ["F12", "ArrowDown", "ArrowDown", "Enter", "F12", "ArrowDown", "ArrowDown", "ArrowDown", "Enter"]) {
      await page.keyboard.press(key);
      await page.waitForTimeout(200);
    }
    await page.waitForFunction(h => document.getElementById("screen").height > h, before, { timeout: 10000 });
    const larger = await height();
    await page.evaluate(() => window.wkvPage.persist());
    await page.reload();
    await settle(page);
    check(await height() === larger, `after the reload ${await height()} rows of pixels, before ${before}, stored ${larger}`);
  },

  // A BASIC source picked in the page is compiled there with kvbasic and
  // runs: the same pixels as the natively compiled program with the same
  // input, and kvbasic's warning shown as on the command line.
  async source(page) {
    const source = path.join(here, "programs", "guess.bas");
    const { program, messages } = compile(source);
    check(program && messages.length === 1 && messages[0].includes("warning"), `kvbasic: ${messages}`);
    const png = native(program, ["text 3", "key Enter", "text 8", "key Enter", "text 7", "key Enter"], "guess");
    await page.goto(base);
    await logstatus(page);
    await upload(page, [source]);
    await waitstate(page, "running");
    check(await page.evaluate(() => window.statuslog.some(t => t === "Compiling guess.bas…")), "no compiling step shown");
    check(await page.textContent("#status") === "Running guess.exe, compiled from guess.bas.",
      `status '${await page.textContent("#status")}'`);
    const shown = await page.textContent("#report");
    check(await page.isVisible("#report") && shown === messages[0], `the page shows '${shown}', kvbasic says '${messages}'`);
    for (const guess of ["3", "8", "7"]) {
      await settle(page);
      await page.focus("#screen");
      await page.keyboard.type(guess);
      await page.keyboard.press("Enter");
    }
    await waitstate(page, "ended");
    check(await page.evaluate(() => window.wkvPage.exitcode) === 0, "exit status");
    await matches(page, png, 0, "guess");
  },

  // Two sources picked together are both compiled, and the first CHAINs to
  // the second by the name kvbasic gave it, keeping a COMMON string.
  async chainsources(page) {
    const sources = ["chainfrom", "chainto"].map(n => path.join(here, "programs", n + ".bas"));
    const [first] = sources.map(s => compile(s, path.basename(s), path.basename(s, ".bas") + ".exe").program);
    const png = native(first, [], "chainsources");
    await page.goto(base);
    await upload(page, sources);
    await settle(page);
    check(await page.textContent("#status") === "Running chainfrom.exe, compiled from chainfrom.bas.",
      `status '${await page.textContent("#status")}'`);
    await matches(page, png, 0, "chained sources");
  },

  // A source with errors, recognised by its content under another name:
  // kvbasic's FILE:LINE:COLUMN messages in the page, as on the command line,
  // and nothing runs.
  async compileerror(page) {
    const name = "typo.txt";
    const { program, messages } = compile(path.join(here, "programs", "typo.bas"), name);
    check(!program && messages.length === 2, `kvbasic compiled the mistakes: ${messages}`);
    await page.goto(base + "?run=hello");
    await waitstate(page, "ended");
    await refused(page, { name, buffer: fs.readFileSync(path.join(here, "programs", "typo.bas")) },
      /^typo\.txt did not compile: nothing runs\.$/);
    const shown = await page.textContent("#report");
    check(shown === messages.join("\n"), `the page shows '${shown}', kvbasic says '${messages.join("\n")}'`);
    check(/^typo\.txt:3:9: /.test(shown), `'${shown}' does not start with FILE:LINE:COLUMN`);
  },

  // Files that are neither a program nor a source are named in plain words;
  // after them a compiled program still runs.
  async notprogram(page) {
    const program = fs.readFileSync(path.join(bin, "hello"));
    // The string variable count (image offset 86) one beyond what the loader takes.
    const strings = Buffer.from(program);
    strings.writeUInt16BE(0xffff, 19995 + 88);
    const junk = Buffer.alloc(300);
    for (let i = 0, x = 12345; i < junk.length; i++) junk[i] = (x = (x * 1103515245 + 12345) % 2147483648) >> 16;
    const cases = [
      [{ name: "empty.exe", buffer: Buffer.alloc(0) }, /^empty\.exe cannot run: it is an empty file\.$/],
      [{ name: "junk.exe", buffer: junk }, /^junk\.exe cannot run: it is 300 bytes of binary data, not a compiled program\.$/],
      [{ name: "photo.exe", buffer: Buffer.from("89504e470d0a1a0a0000000d49484452", "hex") }, /^photo\.exe cannot run: it is a PNG image\.$/],
      [{ name: "cut.exe", buffer: program.subarray(0, 20040) },
        /^cut\.exe cannot run: it is a compiled program with a damaged image \(.*, in a file of 20040 bytes\)\.$/],
      [{ name: "strings.exe", buffer: strings },
        /^strings\.exe cannot run: it is a compiled program whose image asks for more string variables than there can be\.$/],
      [path.join(bin, "kvstub"), /^kvstub cannot run: it is a launcher without a program image behind it\.$/],
    ];
    await page.goto(base);
    for (const [file, why] of cases) await refused(page, file, why);
    await upload(page, [path.join(bin, "hello")]);
    await waitstate(page, "ended");
    check(await page.evaluate(() => window.wkvPage.exitcode) === 0, "hello after the refused files");
  },

  // CHAIN from one uploaded program to the other: the second one's pixels.
  async chain(page) {
    const first = assemble("first"), second = assemble("second");
    const png = native(first, [], "chain");
    await page.goto(base);
    await upload(page, [first, second]);
    // The window keeps the first program's title; the second one waits for a line.
    await settle(page);
    await matches(page, png, 0, "chain");
  },

  // The order form: a check button and a menu item clicked with the mouse,
  // then the extended key F1 and the menu opened with Alt+O and its item S;
  // after each step the pixels of a native run of the steps so far.
  async controls(page) {
    const steps = [[], ["click 40 72"], ["menu 116"], ["key F1"], ["key Alt+o", "statements 500", "key s"]];
    const pngs = steps.map((_, n) => native(path.join(bin, "orderform"),
      ["wait", ...steps.slice(1, n + 1).flatMap(s => [...s, "statements 2000"])], `controls${n}`));
    const menuheight = 18;
    await page.goto(base + "?run=orderform");
    await matches(page, pngs[0], menuheight, "the form");
    const box = await page.locator("#screen").boundingBox();
    const k = box.width / await page.evaluate(() => document.getElementById("screen").width);
    const at = (x, y) => page.mouse.click(box.x + (x + 0.5) * k, box.y + (y + 0.5) * k);
    await at(40, 72 + menuheight);  // the Coffee check button
    await matches(page, pngs[1], menuheight, "Coffee clicked");
    await at(60, 9);                // the Order menu's title
    await page.waitForTimeout(300);
    await at(70, menuheight + 28);  // its Tea item
    await matches(page, pngs[2], menuheight, "Tea chosen");
    await page.keyboard.press("F1");
    await matches(page, pngs[3], menuheight, "F1 pressed");
    await page.keyboard.press("Alt+o");
    await page.waitForTimeout(300);
    await page.keyboard.press("s");
    await matches(page, pngs[4], menuheight, "Send chosen");
  },
};

if (!cases[which]) {
  console.error(`unknown case '${which}'; cases: ${Object.keys(cases).join(", ")}`);
  process.exit(2);
}
const browser = await launch();
let status = 0;
try {
  const page = await browser.newPage({ acceptDownloads: true });
  page.on("pageerror", e => console.error("page error:", e.message));
  if (process.env.WKV_WEB_VERBOSE) page.on("console", m => console.error("console:", m.text()));
  await cases[which](page);
  console.log(`${which}: passed`);
} catch (e) {
  console.error(`${which}: ${e.message}`);
  try {
    const page = browser.contexts()[0].pages()[0];
    await page.screenshot({ path: path.join(os.tmpdir(), `wkvweb-${which}.png`) });
    console.error(`page at failure: ${path.join(os.tmpdir(), `wkvweb-${which}.png`)}; status: ` +
      await page.textContent("#status"));
  } catch (_) { /* no page to show */ }
  status = 1;
} finally {
  await browser.close();
}
process.exit(status);
