// The loop of loop.kvs run natively headless and in the page (headless
// Chromium), best of five each, from the start of the run to its end.
//
//   node bench/web/loop.mjs --site build/web --bin build/release/bin
import path from "node:path";
import { fileURLToPath } from "node:url";

import { assemble, launch, run, bin, serve } from "../../tests/web/harness.mjs";

const program = assemble(path.join(path.dirname(fileURLToPath(import.meta.url)), "loop.kvs"));
const best = times => Math.min(...times).toFixed(0) + " ms";

const nativetimes = [];
for (let i = 0; i < 5; i++) {
  const t = performance.now();
  run(path.join(bin, "wkvlib12"), ["--headless", program], path.dirname(program));
  nativetimes.push(performance.now() - t);
}

const base = await serve();
const browser = await launch();
const page = await browser.newPage();
await page.goto(base);
const webtimes = [];
for (let i = 0; i < 5; i++) {
  await page.setInputFiles("#pick", program);
  await page.waitForFunction(() => window.wkvPage.state === "ended", null, { timeout: 60000 });
  webtimes.push(await page.evaluate(() => window.wkvPage.runtime));
}
await browser.close();
console.log(`native headless process: ${best(nativetimes)}; in the page: ${best(webtimes)}`);
