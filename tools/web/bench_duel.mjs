// The duel frame side by side in one run: the same program (bench/web/DuelFrames.cpp: a fresh
// headless "Tes", seed 1, 1/60 s a frame, no input, frames 251-550 timed back to back) natively,
// in node and in headless chromium, then the page itself (`?scene=Tes&dt=1/60&headless=1`, its
// own per-frame cost over the same frames). Prints one table and writes it as JSON to
// build/web-bench.json. Run by tools/web/bench.sh, which builds the three programs first.
//
// Both ways of playing the frames: back to back, and paced one per display frame as the page
// plays them (--paced), which leaves the caches to other work between frames and costs far more
// even natively; each figure is set beside the native one of the same way.
//
// Usage: node bench_duel.mjs [--web <folder>] [runs per program]   (default 7; paced: half as
// many, at least 3)
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { launch, root, openGame, tapToPlay, untilState } from './tests/harness.mjs';
import { startServer } from './server.mjs';

// --web <folder>: another browser build's folder (build/web by default), to set the figures of
// other build settings beside the same native ones.
const args = process.argv.slice(2);
const webAt = args.indexOf('--web');
const web = webAt >= 0 ? path.resolve(args.splice(webAt, 2)[1]) : path.join(root, 'build/web');
const runs = Number(args[0] ?? 7);
const native = path.join(root, 'build/release/bench/web/ragfight_bench_duel_frames');
const wasmFolder = path.join(web, 'bench-web');
for (const file of [native, path.join(wasmFolder, 'duel_frames.js')]) {
  if (!existsSync(file)) throw new Error(`${file} is missing: run tools/web/bench.sh`);
}

// The program's JSON lines: every run, then the medians.
function parse(text) {
  const lines = text.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const result = lines.find((l) => l.result);
  if (!result) throw new Error(`no result in:\n${text}`);
  return { result, runs: lines.filter((l) => l.run) };
}

// The three programs, back to back (`args` empty) or paced (`--paced`).
async function programs(harness, args) {
  const out = {};
  out.native = parse(execFileSync(native, args, { encoding: 'utf8' }));
  // Emscripten's loader reads the .wasm with fetch() when node has one, which node's fetch
  // refuses for a file path: it falls back to the file system without it.
  out.node = parse(execFileSync(process.execPath, ['--no-experimental-fetch', 'duel_frames.js', ...args],
                                { cwd: wasmFolder, encoding: 'utf8' }));
  // The program on a page of its own, cross-origin isolated so that the browser's clock is fine
  // (5 µs instead of 100 µs) for the probes' readings.
  const { server, port } = await startServer(wasmFolder, 0);
  const base = `http://127.0.0.1:${port}/`;
  const context = await harness.browser.newContext();
  const page = await context.newPage();
  await page.route(`${base}**`, async (route) => {
    if (route.request().url() === `${base}bench.html`) {
      await route.fulfill({
        contentType: 'text/html',
        headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
        body: `<!doctype html><meta charset="utf-8"><title>duel frames</title><script>
          var lines = [];
          var Module = { arguments: ${JSON.stringify(args)}, print: (t) => lines.push(t), printErr: (t) => lines.push(t),
                         onExit: () => { window.benchDone = true; } };
        </script><script src="duel_frames.js"></script>`,
      });
      return;
    }
    const response = await route.fetch();
    await route.fulfill({
      response,
      headers: { ...response.headers(), 'Cross-Origin-Resource-Policy': 'same-origin' },
    });
  });
  await page.goto(`${base}bench.html`);
  await page.waitForFunction(() => window.benchDone === true, null, { timeout: 300000 });
  const isolated = await page.evaluate(() => self.crossOriginIsolated);
  out.chromium = parse((await page.evaluate(() => lines)).join('\n'));
  out.chromium.isolated = isolated;
  await context.close();
  await new Promise((resolve) => server.close(resolve));
  return out;
}

// The page itself: its own cost counter (the game's frame, without the browser's drawing or
// the page loop's saves) over the same frames after the player's fighter is there, median of
// `count` page loads.
async function pageFigure(harness, count) {
  const frames = [];
  for (let i = 0; i < count; ++i) {
    const phone = await harness.phoneContext();
    const { page: game } = await openGame(phone, `${harness.url}?scene=Tes&dt=${1 / 60}&headless=1`);
    await tapToPlay(game);
    const ready = await untilState(game, (s) => s.player !== null, 'the player\'s fighter', 30000);
    const cost = () => game.evaluate(() => [Module._ragfight_frames(), Module._ragfight_frame_ms_total()]);
    await untilState(game, (s) => s.frames >= ready.frames + 250, '250 frames', 60000);
    const [f0, ms0] = await cost();
    await untilState(game, (s) => s.frames >= f0 + 300, '300 more frames', 90000);
    const [f1, ms1] = await cost();
    frames.push((1000 * (ms1 - ms0)) / (f1 - f0));
    await phone.close();
  }
  frames.sort((a, b) => a - b);
  return { result: { frame_us: frames[Math.floor(frames.length / 2)] }, runs: frames };
}

const harness = await launch({ folder: path.join(web, 'site') });
const figures = {};
try {
  figures['back to back'] = await programs(harness, [String(runs)]);
  figures.paced = await programs(harness, ['--paced', String(Math.max(3, Math.ceil(runs / 2)))]);
  figures.paced.page = await pageFigure(harness, 3);
} finally {
  await harness.close();
}

const rows = [['', '', 'frame µs', '× native', 'logic', 'physics', 'drawing', 'other', 'hash']];
for (const [mode, set] of Object.entries(figures)) {
  const base = set.native.result.frame_us;
  for (const [name, f] of Object.entries(set)) {
    const r = f.result;
    const known = r.logic_us !== undefined;
    rows.push([mode, name, r.frame_us.toFixed(1), (r.frame_us / base).toFixed(2),
               known ? r.logic_us.toFixed(1) : '', known ? r.physics_us.toFixed(1) : '',
               known ? r.drawing_us.toFixed(1) : '',
               known ? (r.input_us + r.services_us).toFixed(1) : '', r.hash ?? '']);
  }
}
const widths = rows[0].map((_, c) => Math.max(...rows.map((row) => row[c].length)));
for (const row of rows) console.log(row.map((cell, c) => cell.padStart(widths[c])).join('  '));
if (!figures['back to back'].chromium.isolated) console.log('(chromium was not cross-origin isolated: its probes read a 100 µs clock)');
writeFileSync(path.join(root, 'build/web-bench.json'), JSON.stringify(figures, null, 2) + '\n');
