// Shared set-up of the browser tests: serves build/web/site on the loopback
// address, drives Debian's chromium headless through playwright-core with
// software WebGL 2, and keeps screenshots and figures in build/web-screenshots.
import { chromium } from 'playwright-core';
import { mkdir, writeFile, readFile } from 'node:fs/promises';
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../../..');
export const site = path.join(root, 'build/web/site');
export const shots = path.join(root, 'build/web-screenshots');

// A landscape phone: 844 x 390 CSS pixels at a pixel ratio of 3.
export const phone = { width: 844, height: 390, scale: 3 };

function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '/usr/bin/chromium';
  }
}

// Serves `folder` (the web build's site unless a test serves a copy of its own).
export async function launch({ folder = site } = {}) {
  if (!existsSync(path.join(site, 'files.json'))) {
    throw new Error(`no web build at ${site}: run tools/web/build.sh`);
  }
  await mkdir(shots, { recursive: true });
  const { server, port } = await startServer(folder, 0);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      // Software WebGL 2: no GPU here, and the GPU must not be switched off.
      '--use-gl=angle',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  const url = `http://127.0.0.1:${port}/`;
  return {
    browser,
    url,
    // A fresh phone-sized, touch-capable browser profile. Software WebGL draws
    // a phone's pixel ratio (phone.scale) slowly, so contexts have a ratio of 1
    // unless a test asks for more (`scale`).
    async phoneContext(options = {}) {
      return browser.newContext({
        viewport: { width: options.width ?? phone.width, height: options.height ?? phone.height },
        deviceScaleFactor: options.scale ?? 1,
        hasTouch: true,
        isMobile: true,
        ...options.context,
      });
    },
    async closeContexts() {
      await Promise.all(browser.contexts().map((c) => c.close().catch(() => {})));
    },
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Collects the page's console and errors, so a failure shows what happened.
export function watch(page) {
  const lines = [];
  page.on('console', (m) => lines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  return lines;
}

// Opens the page and waits until the program has drawn its first frame.
export async function openGame(context, url) {
  const page = await context.newPage();
  const log = watch(page);
  await page.goto(url);
  try {
    await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null,
      null, { timeout: 30000 });
  } catch (error) {
    throw new Error(`${error.message}\npage log:\n${log.join('\n')}`);
  }
  return { page, log };
}

export async function tapToPlay(page) {
  await page.tap('#start');
  await page.waitForFunction(() => window.ragfightPage.startedAt !== null);
}

// The scenes of the build, in order (content/build.json).
export const buildScenes = JSON.parse(readFileSync(path.join(root, 'content/build.json'), 'utf8')).scenes;

// Asks the game a question (see ragfight_query in app/WebMain.cpp): 'state', or
// 'control:<name>' for where an on-screen control is, in device pixels.
export function query(page, question = 'state') {
  return page.evaluate((q) => JSON.parse(Module.ccall('ragfight_query', 'string', ['string'], [q])), question);
}

// Waits until the game's state passes the check; returns that state.
export async function untilState(page, check, what = 'the game state', timeout = 20000) {
  const start = Date.now();
  let state;
  for (;;) {
    state = await query(page);
    if (state && check(state)) return state;
    if (Date.now() - start > timeout) {
      throw new Error(`waited ${timeout} ms for ${what}; last state:\n${JSON.stringify(state)}`);
    }
    await page.waitForTimeout(50);
  }
}

// Waits until the game shows the named scene.
export function untilScene(page, name, timeout = 20000) {
  return untilState(page, (s) => s.scene === name, `scene "${name}"`, timeout);
}

// The centre of an on-screen control in CSS pixels, where a finger touches it.
export async function controlCentre(page, name) {
  const rect = await untilValue(() => query(page, `control:${name}`), (r) => r !== null, `control "${name}"`);
  const ratio = await page.evaluate(() => devicePixelRatio);
  return { x: (rect.x + rect.width / 2) / ratio, y: (rect.y + rect.height / 2) / ratio,
           width: rect.width / ratio, height: rect.height / ratio };
}

async function untilValue(read, check, what, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const value = await read();
    if (check(value)) return value;
    if (Date.now() - start > timeout) throw new Error(`waited ${timeout} ms for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Real touch events, as a touch screen sends them: `points` are every finger
// on the screen after the change (CSS pixels, each with a stable id).
export async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 8, radiusY: 8, force: 1 })),
  });
}

// A short tap of one finger on a control.
export async function tapControl(page, cdp, name, id = 20) {
  const at = await controlCentre(page, name);
  await touch(cdp, 'touchStart', [{ id, x: at.x, y: at.y }]);
  await page.waitForTimeout(60);
  await touch(cdp, 'touchEnd', []);
}

// A new player's way to the duel after "Tap to play": the menu's duel, then
// the tutorial skipped (which marks it passed, and saves). Returns the duel's state.
export async function skipToDuel(page, cdp) {
  await untilScene(page, 'Menu');
  await tapControl(page, cdp, 'Duel');
  await untilScene(page, '1_Tutorial');
  await tapControl(page, cdp, 'Skip');
  return untilScene(page, 'Tes');
}

// Calls one of the program's exported functions.
export function call(page, name, ...args) {
  return page.evaluate(([n, a]) => Module['_' + n](...a), [name, args]);
}

// Waits until the exported function's value passes the check.
export async function until(page, name, check, timeout = 10000, args = []) {
  const start = Date.now();
  for (;;) {
    const value = await call(page, name, ...args);
    if (check(value)) return value;
    if (Date.now() - start > timeout) throw new Error(`${name} stayed at ${value}`);
    await page.waitForTimeout(50);
  }
}

// Waits until no save is being written.
export async function savesIdle(page) {
  await page.waitForFunction(() => !ragfightSaves.running && !ragfightSaves.again);
}

// Lets a test see and steer the page's IndexedDB writes, from before the
// game opens its database. In the page, `ragfightProbe` holds:
// - durability: the durability of every read-write transaction, in order;
// - fail: how many of the next read-write transactions abort once their
//   writes are queued (all of them with `refuseWrites`); failed counts them;
// - holding: while true, each new read-write transaction stays open (its
//   writes queued, nothing committed) until holding is set back to false.
export async function probeSaves(context, { refuseWrites = false } = {}) {
  await context.addInitScript((refuse) => {
    const probe = { durability: [], fail: refuse ? Number.MAX_SAFE_INTEGER : 0, failed: 0, holding: false };
    window.ragfightProbe = probe;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function(stores, mode, options) {
      const tx = transaction.call(this, stores, mode, options);
      if (mode !== 'readwrite') return tx;
      probe.durability.push(tx.durability);
      if (probe.fail > 0) {
        probe.fail--;
        probe.failed++;
        queueMicrotask(() => tx.abort());
      } else if (probe.holding) {
        // A transaction commits once it has no requests left: keep one coming.
        const store = tx.objectStore(Array.isArray(stores) ? stores[0] : stores);
        const wait = () => { if (probe.holding) store.count().onsuccess = wait; };
        wait();
      }
      return tx;
    };
  }, refuseWrites);
}

// What IndexedDB holds for a saved file, read through a connection of its
// own (as text; null when the file is not stored). Waits for a write in flight
// to end, so it must not be asked while a write is held open.
export function stored(page, file) {
  return page.evaluate((p) => new Promise((resolve, reject) => {
    const open = indexedDB.open(ragfightSaves.dbName);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction(ragfightSaves.storeName, 'readonly').objectStore(ragfightSaves.storeName).get(p);
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result) : null);
      get.onerror = () => reject(get.error);
      get.transaction.oncomplete = () => db.close();
    };
  }), file);
}

export async function screenshot(page, name) {
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

// Adds figures to build/web-screenshots/figures.json.
export async function record(figures) {
  const file = path.join(shots, 'figures.json');
  let all = {};
  try {
    all = JSON.parse(await readFile(file, 'utf8'));
  } catch {}
  Object.assign(all, figures);
  await writeFile(file, JSON.stringify(all, null, 2) + '\n');
}

// The page cannot be hidden for real in headless Chromium (switching tabs,
// minimising and freezing all leave it "visible"), so hiding is shown to the
// page the way the browser does it: the visibility state changes and a
// visibilitychange event is dispatched.
export async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The text of a preference store holding these ints (and strings), as the game writes it.
export function storeText(ints, strings = {}) {
  return JSON.stringify({ version: 1, ints, strings }, null, 2) + '\n';
}

// Closes game pages and waits, from a page of the same site that runs no game,
// until none of them holds or waits for the saves' lock: the browser lets a
// closed page's lock go a moment after the page has gone, later on a slow machine.
export async function closeGames(context, url, ...pages) {
  for (const page of pages) await page.close();
  const page = await context.newPage();
  await page.goto(url + 'files.json');
  const busy = () => page.evaluate(() => navigator.locks.query().then((q) => q.held.length + q.pending.length));
  const end = Date.now() + 15000;
  while (await busy() > 0) {
    if (Date.now() > end) throw new Error('the saves\' lock is still held after the game pages closed');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await page.close();
}

// Puts records into the page's save database before the game first runs in
// this profile, from a page of the same site that runs no game. Each record is
// { key, kind, text }: kind 'bytes' (a Uint8Array, as the game writes), or
// 'string', 'buffer', 'blob' and 'object' ({ text }), as another program might.
export async function seedSaves(context, url, records) {
  const page = await context.newPage();
  await page.goto(url + 'files.json');
  await page.evaluate((list) => new Promise((resolve, reject) => {
    const open = indexedDB.open('ragfight', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('files', 'readwrite');
      const store = tx.objectStore('files');
      for (const r of list) {
        const bytes = new TextEncoder().encode(r.text);
        const value = { bytes, string: r.text, buffer: bytes.buffer, blob: new Blob([bytes]), object: { text: r.text } }[r.kind];
        store.put(value, r.key);
      }
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), records);
  await page.close();
}
