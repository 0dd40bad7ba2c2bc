// Saves: an explicit save is on disk before the page goes away, a change is
// flushed when the page is hidden, and without storage the game runs on and
// says once that progress will not be kept.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, call, until, screenshot, savesIdle } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });

test('an explicit save survives a reload', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  assert.equal(await call(page, 'probe_durable'), 1);
  assert.equal(await call(page, 'probe_launches'), 1);
  assert.equal(await call(page, 'probe_value'), 0);
  await savesIdle(page);
  const flushed = await call(page, 'probe_flushed');
  await call(page, 'probe_save_value', 42);
  await until(page, 'probe_flushed', (n) => n > flushed);
  await page.reload();
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.equal(await call(page, 'probe_value'), 42);
  assert.equal(await call(page, 'probe_launches'), 2);
  assert.deepEqual(await page.evaluate(() => window.ragfightPage.notices), []);

  // Several saves in a row end with the last one on disk.
  for (const v of [43, 44, 45]) await call(page, 'probe_save_value', v);
  await savesIdle(page);
  await page.reload();
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.equal(await call(page, 'probe_value'), 45);
  await context.close();
});

test('a file changed during play is flushed at the end of the frame', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await savesIdle(page);
  const flushed = await call(page, 'probe_flushed');
  await call(page, 'probe_store_value', 9);
  await until(page, 'probe_flushed', (n) => n > flushed);
  await page.reload();
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.equal(await call(page, 'probe_value'), 9);
  await context.close();
});

test('a change made just before the page is hidden is flushed by hiding', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  // The launch count written at start-up is on disk first.
  await savesIdle(page);
  const flushed = await call(page, 'probe_flushed');
  // Written and hidden in one go, with no frame between: only the pause flushes.
  await page.evaluate(() => {
    Module._probe_store_value(7);
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.equal(await call(page, 'probe_paused'), 1);
  await until(page, 'probe_flushed', (n) => n > flushed);
  // A new page in the same profile, as after the browser dropped the tab.
  await page.close();
  const again = await openGame(context, harness.url);
  assert.equal(await call(again.page, 'probe_value'), 7);
  await context.close();
});

test('without storage the game runs and says once that progress will not be kept', async () => {
  const context = await harness.phoneContext();
  // What a private mode that refuses site data looks like to the page.
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', {
      configurable: true,
      get() {
        return { open() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } };
      },
    });
  });
  const { page } = await openGame(context, harness.url);
  assert.equal(await call(page, 'probe_durable'), 0);
  const notices = await page.evaluate(() => window.ragfightPage.notices);
  assert.equal(notices.length, 1);
  assert.match(notices[0], /progress will not be kept/i);
  assert.ok(await page.isVisible('#notice'));
  await screenshot(page, 'save-unavailable-notice');
  // Saving still works in memory and the game goes on.
  await call(page, 'probe_save_value', 5);
  assert.equal(await call(page, 'probe_value'), 5);
  const frames = await call(page, 'probe_frames');
  await until(page, 'probe_frames', (n) => n > frames + 10);
  assert.equal((await page.evaluate(() => window.ragfightPage.notices)).length, 1);
  await context.close();
});

test('a database that refuses writes is treated as no storage', async () => {
  const context = await harness.phoneContext();
  await context.addInitScript(() => {
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function(stores, mode, options) {
      const tx = transaction.call(this, stores, mode, options);
      if (mode === 'readwrite') queueMicrotask(() => tx.abort());
      return tx;
    };
  });
  const { page } = await openGame(context, harness.url);
  assert.equal(await call(page, 'probe_durable'), 0);
  assert.equal((await page.evaluate(() => window.ragfightPage.notices)).length, 1);
  await context.close();
});
