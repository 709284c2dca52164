// The page: choose a program (a bundled example, ?run=NAME, or a compiled
// program file or a BASIC source dropped or picked), compile a source with
// kvbasic, run the program in a fresh module with its folder as the current
// directory, and keep the folder's data files in IndexedDB.
"use strict";

const $ = id => document.getElementById(id);
const page = {
  state: "idle",     // idle, loading, compiling, running, ended; refused when nothing runs
  exitcode: null,
  host: null,
  module: null,
  folder: null,
  programs: new Set(),  // the program files placed in the folder
  output: [],           // what the module wrote to stdout and stderr
  runtime: null,        // milliseconds from main's start to the end of the run
};
page.persist = () => persist();
window.wkvPage = page;

// The module ends a run by throwing its exit status out of the callback that
// resumed it; onExit has reported it already.
const isexit = e => e && e.name === "ExitStatus";
window.addEventListener("error", e => { if (isexit(e.error)) e.preventDefault(); });
window.addEventListener("unhandledrejection", e => { if (isexit(e.reason)) e.preventDefault(); });

function status(text) { $("status").textContent = text; }
// The compiler's messages (FILE:LINE:COLUMN: message), below the status line.
function report(lines) {
  $("report").textContent = lines.join("\n");
  $("report").hidden = !lines.length;
}

// A folder name for a program: its file name in lower case, safe characters only.
function folderof(name) {
  return "/programs/" + (name.toLowerCase().replace(/[^a-z0-9._-]/g, "_") || "program");
}

function syncfs(fs, populate) {
  return new Promise(resolve => fs.syncfs(populate, err => {
    if (err) console.warn("IndexedDB:", err);
    resolve();
  }));
}

let syncing = null;
async function persist() {
  const m = page.module;
  if (!m || syncing) return syncing;
  syncing = syncfs(m.FS, false).then(() => { syncing = null; listfiles(); });
  return syncing;
}

// The data files of the folder: everything but the program files.
function datafiles() {
  const m = page.module;
  if (!m) return [];
  const out = [];
  for (const name of m.FS.readdir(page.folder)) {
    if (name === "." || name === ".." || page.programs.has(name)) continue;
    const path = page.folder + "/" + name;
    const st = m.FS.stat(path);
    if (m.FS.isFile(st.mode)) out.push({ name, size: st.size, path });
  }
  return out.sort((a, b) => a.name.localeCompare(b.name));
}

function download(name, data) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

function listfiles() {
  const list = $("files");
  list.textContent = "";
  $("filespanel").hidden = !page.module;
  for (const f of datafiles()) {
    const li = document.createElement("li");
    const b = document.createElement("button");
    b.textContent = f.name;
    b.title = "Download " + f.name;
    b.onclick = () => download(f.name, page.module.FS.readFile(f.path));
    li.append(b, ` ${f.size} bytes${/\.prn$/i.test(f.name) ? " (printer output)" : ""}`);
    list.appendChild(li);
  }
}

// Puts a program file into the folder, unless the copy kept there from an
// earlier run differs only in the cell size that "Make Current Font Default"
// stored in its first image record (4 bytes behind the launcher).
let launcherlength = 0;
function placeprogram(FS, path, data) {
  try {
    const kept = FS.readFile(path);
    const record = i => launcherlength > 0 && i >= launcherlength && i < launcherlength + 4;
    if (kept.length === data.length && kept.every((b, i) => b === data[i] || record(i))) return;
  } catch (e) { /* not there yet */ }
  FS.writeFile(path, data);
}

// What a file is, by its content ("program", "source" or words for anything
// else), as the interpreter's loader would see it.
function filekind(mod, file) {
  const path = "/tmp/" + file.name;
  mod.FS.writeFile(path, file.data);
  const kind = mod.ccall("wkvfilekind", "string", ["string"], [path]);
  mod.FS.unlink(path);
  return kind;
}

let compilerscript = null;
function loadcompiler() {
  compilerscript = compilerscript || new Promise((resolve, reject) => {
    const s = document.createElement("script");
    s.src = "kvbasic.js";
    s.onload = resolve;
    s.onerror = () => { compilerscript = null; reject(new Error("kvbasic.js did not load")); };
    document.head.appendChild(s);
  });
  return compilerscript;
}

// Compiles a BASIC source with kvbasic in a module of its own, as the
// command line does with no launcher (zeros in its place, all the
// interpreter needs). Gives the program file kvbasic named ({name, data}, or
// null when the source has errors) and its messages.
async function compile(source) {
  await loadcompiler();
  const messages = [];
  const kv = await createKvbasic({ print: s => messages.push(s), printErr: s => messages.push(s) });
  kv.FS.mkdir("/source");
  kv.FS.chdir("/source");
  kv.FS.writeFile(source.name, source.data);
  // A name that starts with "-" is still a file name.
  const code = kv.callMain(["--launcher", "/dev/null", (source.name.startsWith("-") ? "./" : "") + source.name]);
  // Beside the program kvbasic writes its line map (NAME.map), which the
  // page does not use.
  const made = kv.FS.readdir(".").filter(n => n !== "." && n !== ".." && n !== source.name && !n.endsWith(".map"));
  const program = code === 0 && made.length === 1 ? { name: made[0], data: kv.FS.readFile(made[0]) } : null;
  if (!program && !messages.length) messages.push(`${source.name}: kvbasic ended with status ${code}`);
  return { program, messages };
}

// Nothing runs: the reason on the status line, no program in the window.
function refuse(text) {
  page.state = "refused";
  page.module = null;
  listfiles();
  status(text);
  $("title").textContent = "No program";
  const screen = $("screen");
  screen.getContext("2d").clearRect(0, 0, screen.width, screen.height);
}

// Runs a program: files is a list of {name, data}; main names the one to
// start. A BASIC source is compiled first: the main file when its content
// says so, the others when they are named .bas; the compiled programs join
// the files.
async function run(files, main) {
  if (page.host) {
    page.host.detach();
    if (page.module) await persist();
  }
  page.state = "loading";
  page.exitcode = null;
  page.output = [];
  report([]);
  status(`Loading ${main}…`);
  const host = new WkvHost($("screen"), $("msgbox"));
  host.ontitle = t => { $("title").textContent = t; document.title = `${t} - wkvlib12`; };
  page.host = host;
  const folder = folderof(main);
  let started = 0;
  const mod = await createWkv({
    wkvHost: host,
    print: s => page.output.push(s),
    printErr: s => { page.output.push(s); console.warn(s); },
    onExit: code => {
      if (page.host !== host) return;
      page.runtime = performance.now() - started;
      page.state = "ended";
      page.exitcode = code;
      status(`${main} ended` + (code ? ` (exit status ${code})` : "") + ".");
      persist();
    },
    onAbort: what => {
      if (page.host !== host) return;
      page.state = "ended";
      status(`${main} stopped: ${what}`);
    },
  });
  if (page.host !== host) return;

  let source = null;
  const kind = filekind(mod, files.find(f => f.name === main));
  if (kind === "source") {
    source = main;
  } else if (kind !== "program") {
    refuse(`${main} cannot run: it is ${kind}.`);
    return;
  }
  const sources = files.filter(f => f.name === main ? source !== null : /\.bas$/i.test(f.name) && filekind(mod, f) === "source");
  if (sources.length) {
    page.state = "compiling";
    status(`Compiling ${sources.map(f => f.name).join(", ")}…`);
    const results = [];
    let trouble = [];
    try {
      for (const f of sources) results.push(await compile(f));
    } catch (e) {
      trouble = [`kvbasic: ${e.message}`];
    }
    if (page.host !== host) return;
    report(results.flatMap(r => r.messages).concat(trouble));
    const failed = sources.filter((f, i) => !(results[i] && results[i].program));
    if (failed.length) {
      refuse(`${failed.map(f => f.name).join(", ")} did not compile: nothing runs.`);
      return;
    }
    const programs = results.map(r => r.program);
    files = files.filter(f => !programs.some(p => p.name === f.name)).concat(programs);
    if (source) main = programs[sources.findIndex(f => f.name === source)].name;
  }

  page.module = mod;
  page.folder = folder;
  const FS = mod.FS;
  FS.mkdir("/programs");
  FS.mkdir(folder);
  FS.mount(FS.filesystems.IDBFS, {}, folder);
  await syncfs(FS, true);
  page.programs = new Set(files.map(f => f.name));
  for (const f of files) placeprogram(FS, folder + "/" + f.name, f.data);
  FS.chdir(folder);
  listfiles();
  page.state = "running";
  status(source ? `Running ${main}, compiled from ${source}.` : `Running ${main}.`);
  $("title").textContent = main;
  page.runtime = null;
  started = performance.now();
  try {
    mod.callMain([main]);
  } catch (e) {
    page.state = "ended";
    status(`${main} failed: ${e}`);
  }
}

async function fetchbytes(url) {
  const r = await fetch(url);
  if (!r.ok) throw new Error(`${url}: ${r.status}`);
  return new Uint8Array(await r.arrayBuffer());
}

let examples = [];
// A bundled example runs with all the others beside it, so CHAIN finds them.
async function runexample(name) {
  const files = await Promise.all(examples.map(async e => ({ name: e.name, data: await fetchbytes("examples/" + e.name) })));
  await run(files, name);
}

async function runfiles(list) {
  const files = await Promise.all([...list].map(async f => ({ name: f.name, data: new Uint8Array(await f.arrayBuffer()) })));
  if (files.length) await run(files, files[0].name);
}

async function uploaddata(list) {
  const m = page.module;
  if (!m) return;
  for (const f of list) m.FS.writeFile(page.folder + "/" + f.name, new Uint8Array(await f.arrayBuffer()));
  await persist();
}

async function start() {
  const drop = $("drop");
  drop.addEventListener("dragover", e => { e.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", e => { e.preventDefault(); drop.classList.remove("over"); runfiles(e.dataTransfer.files); });
  $("pick").addEventListener("change", e => runfiles(e.target.files));
  $("upload").addEventListener("change", e => uploaddata(e.target.files));
  $("stop").addEventListener("click", () => page.host && page.state === "running" && page.host.close());
  // In full screen the browser lets the page take the keyboard whole
  // (Keyboard Lock), so that Ctrl+W, Ctrl+T and the like reach the program.
  $("full").addEventListener("click", async () => {
    try {
      await $("area").requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
    } catch (e) { /* the browser refused: stay in the page */ }
    $("screen").focus();
  });
  // Data files written by a running program reach IndexedDB within a second or two.
  setInterval(() => { if (page.state === "running") persist(); }, 1500);
  window.addEventListener("pagehide", () => persist());

  try {
    const index = await (await fetch("examples/index.json")).json();
    examples = index.examples;
    launcherlength = index.launcherlength;
  } catch (e) {
    examples = [];
  }
  const list = $("examples");
  for (const e of examples) {
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.href = "?run=" + encodeURIComponent(e.name);
    a.textContent = e.title;
    a.onclick = ev => { ev.preventDefault(); history.pushState(null, "", a.href); runexample(e.name); };
    li.append(a, " ", e.about);
    list.appendChild(li);
  }
  const want = new URLSearchParams(location.search).get("run");
  if (want) {
    if (examples.some(e => e.name === want)) runexample(want);
    else status(`There is no bundled program called ${want}.`);
  }
}

start();
