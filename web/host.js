// The page side of the browser backend (platform/src/web.cpp): it shows the
// frames in the canvas, queues keyboard, mouse and focus events for the
// module's polls, wakes a waiting module when input comes, draws message
// boxes in the page and beeps through Web Audio.
"use strict";

class WkvHost {
  constructor(canvas, box) {
    this.canvas = canvas;
    this.ctx = canvas.getContext("2d");
    this.box = box;              // the message box element
    this.events = [];
    this.wake = null;            // resolves the module's current wait
    this.modal = false;          // a message box is open
    this.waiting = false;        // the module waits for input
    this.dead = false;           // replaced by another run: never resumes
    this.ontitle = () => {};
    this.yields = [];
    this.channel = new MessageChannel();
    this.channel.port1.onmessage = () => { const r = this.yields.shift(); if (r) r(); };
    this.listeners = [];
    const on = (target, type, fn) => { target.addEventListener(type, fn); this.listeners.push([target, type, fn]); };
    on(canvas, "keydown", e => this.key(e, true));
    on(canvas, "keyup", e => this.key(e, false));
    // Pointer events with capture: a button released outside the canvas
    // still reaches the program, as a captured mouse does in the window.
    on(canvas, "pointermove", e => this.mouse(e, 0));
    on(canvas, "pointerdown", e => {
      canvas.focus();
      canvas.setPointerCapture(e.pointerId);
      this.mouse(e, [1, 5, 3][e.button] ?? -1);
      e.preventDefault();
    });
    on(canvas, "pointerup", e => this.mouse(e, [2, 6, 4][e.button] ?? -1));
    on(canvas, "contextmenu", e => e.preventDefault());
    on(canvas, "focus", () => this.push([3, 1]));
    on(canvas, "blur", () => this.push([3, 0]));
    on(window, "resize", () => this.fit());
    on(document, "fullscreenchange", () => this.fit());
  }

  // Stops taking input for this run (another program replaces it).
  detach() {
    this.dead = true;
    for (const [t, type, fn] of this.listeners) t.removeEventListener(type, fn);
    this.listeners = [];
  }

  push(v, code) {
    if (this.dead) return;
    while (v.length < 6) v.push(0);
    this.events.push({ v, code });
    if (this.wake) { const w = this.wake; this.wake = null; w(); }
  }

  static mods(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0) |
      (e.getModifierState && e.getModifierState("NumLock") ? 16 : 0);
  }

  key(e, down) {
    if (this.modal) return;
    const chars = [...e.key];
    const ch = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    let mods = WkvHost.mods(e);
    // A keypad key tells Num Lock by what it types (a digit or the point),
    // more reliably than the modifier state some systems never report.
    if (/^Numpad(\d|Decimal)$/.test(e.code)) mods = /^[\d.,]$/.test(e.key) ? mods | 16 : mods & ~16;
    this.push([1, down ? 1 : 0, ch, mods], e.code);
    // Keep the keys for the program: Tab, F1..F12, Alt and Ctrl
    // combinations, Backspace and the arrows would otherwise act on the page.
    e.preventDefault();
  }

  mouse(e, kind) {
    if (this.modal || kind < 0) return;
    const r = this.canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    const x = Math.floor((e.clientX - r.left) * this.canvas.width / r.width);
    const y = Math.floor((e.clientY - r.top) * this.canvas.height / r.height);
    this.push([2, kind, x, y, e.buttons, WkvHost.mods(e)]);
  }

  close() { this.push([4]); }

  // ---- called by the module ----
  nextevent() { return this.events.shift(); }

  wait(ms) {
    if (this.events.length) return Promise.resolve();
    this.waiting = true;
    return new Promise(resolve => {
      const done = () => { clearTimeout(timer); this.wake = null; this.waiting = false; if (!this.dead) resolve(); };
      const timer = setTimeout(done, ms);
      this.wake = done;
    });
  }

  // A turn for the browser (input, painting) without the delay of a timer.
  yield() {
    return new Promise(resolve => {
      this.yields.push(() => { if (!this.dead) resolve(); });
      this.channel.port2.postMessage(0);
    });
  }

  resize(w, h, title, visible) {
    if (this.dead) return;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    this.canvas.hidden = !visible;
    this.fit();
    this.ontitle(title);
    if (visible && document.activeElement !== this.canvas && !this.modal) this.canvas.focus();
  }

  // The largest whole-number zoom that fits the space beside the page's panels.
  fit() {
    // The canvas's box is as wide as the canvas; the room is its container's.
    // In full screen the whole screen is the room.
    const area = this.canvas.parentElement;
    const room = area && area.parentElement;
    const w = this.canvas.width, h = this.canvas.height;
    if (!room || !w || !h) return;
    const full = document.fullscreenElement === area;
    const pad = parseFloat(getComputedStyle(room).paddingLeft) + parseFloat(getComputedStyle(room).paddingRight);
    const availw = Math.max(full ? window.innerWidth : room.clientWidth - pad, w);
    const availh = Math.max(full ? window.innerHeight : window.innerHeight - this.canvas.getBoundingClientRect().top - 16, h);
    const k = Math.max(1, Math.min(8, Math.floor(Math.min(availw / w, availh / h))));
    this.scale = k;
    this.canvas.style.width = w * k + "px";
    this.canvas.style.height = h * k + "px";
  }

  present(rgba, w, h) {
    if (this.dead) return;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
      this.fit();
    }
    this.ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
  }

  messagebox(caption, text) {
    this.modal = true;
    const box = this.box;
    box.querySelector(".caption").textContent = caption;
    box.querySelector(".text").textContent = text;
    const ok = box.querySelector("button");
    box.hidden = false;
    ok.focus();
    return new Promise(resolve => {
      const finish = e => {
        if (e.type === "keydown" && !["Enter", "Escape", " "].includes(e.key)) return;
        e.preventDefault();
        ok.removeEventListener("click", finish);
        box.removeEventListener("keydown", finish);
        box.hidden = true;
        this.modal = false;
        if (!this.dead) { this.canvas.focus(); resolve(); }
      };
      ok.addEventListener("click", finish);
      box.addEventListener("keydown", finish);
    });
  }

  // A tenth of a second of an 880 Hz square tone.
  beep() {
    try {
      this.audio = this.audio || new AudioContext();
      const t = this.audio.currentTime;
      const osc = this.audio.createOscillator(), gain = this.audio.createGain();
      osc.type = "square";
      osc.frequency.value = 880;
      gain.gain.setValueAtTime(0.08, t);
      gain.gain.linearRampToValueAtTime(0, t + 0.1);
      osc.connect(gain).connect(this.audio.destination);
      osc.start(t);
      osc.stop(t + 0.1);
    } catch (e) { /* no audio: silent, like a host without a sound device */ }
  }

  cursor(shown) { this.canvas.style.cursor = shown ? "" : "none"; }
}
