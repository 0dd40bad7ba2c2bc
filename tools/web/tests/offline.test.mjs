// Offline: once loaded, the page starts and plays with no network; a new build
// served meanwhile is fetched beside the running one and takes over on the
// next load, never mixing the files of the two.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, rm, appendFile, readFile, writeFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import {
  launch, openGame, tapToPlay, query, untilState, tapControl, skipToDuel, screenshot, site, root,
} from './harness.mjs';

// A copy of the site of its own, so a test can put a new build in its place.
let folder;
let harness;
before(async () => {
  folder = await mkdtemp(path.join(os.tmpdir(), 'ragfight-offline-'));
  await cp(site, folder, { recursive: true });
  harness = await launch({ folder });
});
after(async () => {
  await harness?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});
afterEach(async () => { await harness.closeContexts(); });

const firstFrame = (page) =>
  page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null, null, { timeout: 30000 });

// Waits until the page is served by an active worker.
async function untilOffline(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

// Waits until an asynchronous check in the page holds (the page's own promises are awaited).
async function untilPage(page, check, arg, what, timeout = 20000) {
  const start = Date.now();
  while (!(await page.evaluate(check, arg))) {
    if (Date.now() - start > timeout) assert.fail(`waited ${timeout} ms for ${what}`);
    await page.waitForTimeout(100);
  }
}

test('once loaded, the page starts and plays a duel with no network', async () => {
  const context = await harness.phoneContext();
  const { page, log } = await openGame(context, harness.url);
  await untilOffline(page);
  await context.setOffline(true);
  const failed = [];
  page.on('requestfailed', (r) => failed.push(r.url()));
  await page.reload();
  await firstFrame(page).catch((e) => assert.fail(`${e.message}\npage log:\n${log.join('\n')}`));
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await skipToDuel(page, cdp);
  await untilState(page, (s) => s.player !== null, 'the fighter');
  const fight = await query(page);
  await tapControl(page, cdp, 'RPunch');
  await untilState(page, (s) => s.input.RPunch.presses > 0 && s.gameTime > fight.gameTime + 1, 'a punch and a second of the duel');
  await screenshot(page, 'offline-duel');
  assert.deepEqual(failed, []);
  await context.setOffline(false);
  await context.close();
});

test('a new build fetched while the old one runs takes over on the next load', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await untilOffline(page);
  const oldVersion = await page.evaluate(() => window.ragfightPage.version);
  const oldCaches = await cacheNames(page);
  assert.equal(oldCaches.length, 1, oldCaches.join(', '));

  // A new build on the server: another page style, another version.
  await appendFile(path.join(folder, 'page.css'), '\n/* new build */\n');
  execFileSync('cmake', [`-DSITE=${folder}`, '-DVERSION=new-build', `-DTEMPLATE=${path.join(root, 'web/page/sw.js')}`,
    '-P', path.join(root, 'web/WriteFileList.cmake')]);
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  // Fetched in the background into a cache of its own; the old build's goes once it is in.
  await untilPage(page, (old) => caches.keys().then((k) => k.length === 1 && k[0] !== old), oldCaches[0],
    'the new build to take the old one\'s place');
  // The running page goes on with its own build.
  const running = await query(page);
  await untilState(page, (s) => s.frames > running.frames + 5, 'the old build to run on');
  assert.equal(await page.evaluate(() => window.ragfightPage.version), oldVersion);

  await page.reload();
  await firstFrame(page);
  assert.equal(await page.evaluate(() => window.ragfightPage.version), 'new-build');
  assert.ok((await page.evaluate(() => fetch('page.css').then((r) => r.text()))).includes('new build'));
  await context.close();
});

test('a build whose files do not match their hashes is not installed', async () => {
  const context = await harness.phoneContext();
  // The worker names another page style than the one served (a half-copied deploy).
  const sw = path.join(folder, 'sw.js');
  const good = await readFile(sw, 'utf8');
  await writeFile(sw, good.replace(/("url": "page.css", "hash": ")[0-9a-f]+/, '$10000000000000000'));
  try {
    const { page } = await openGame(context, harness.url);
    const outcome = await page.evaluate(() => navigator.serviceWorker.register('sw.js').then((r) => new Promise((resolve) => {
      const worker = r.installing || r.waiting || r.active;
      if (worker.state !== 'installing') return resolve(worker.state);
      worker.onstatechange = () => { if (worker.state !== 'installing') resolve(worker.state); };
    })));
    assert.equal(outcome, 'redundant');
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);
    assert.deepEqual(await cacheNames(page), []);
  } finally {
    await writeFile(sw, good);
  }
  await context.close();
});
