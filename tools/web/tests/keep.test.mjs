// Progress that stays: one tab owns the saves, a connection the browser closed
// is opened again, a refused write is told to the player, saved progress is
// read even when the disk is full, records of another type are read or set
// aside, and the page asks for persistent storage once the player has tapped.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilScene, untilState, tapControl, savesIdle, probeSaves, stored,
  seedSaves, storeText, screenshot, skipToDuel, closeGames,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

const notices = (page) => page.evaluate(() => window.ragfightPage.notices);

test('with the game in two tabs, the second does not write its stale copy over the first one\'s progress', async () => {
  const context = await harness.phoneContext();
  const a = await openGame(context, harness.url);
  await savesIdle(a.page);
  const b = await openGame(context, harness.url);
  await savesIdle(b.page);
  await screenshot(b.page, 'keep-second-tab');

  // Tab A passes the tutorial: saved.
  await tapToPlay(a.page);
  const cdpA = await context.newCDPSession(a.page);
  await skipToDuel(a.page, cdpA);
  await savesIdle(a.page);
  assert.match(await stored(a.page, '/save/prefs.json'), /"TutorialDone": 1/);

  // Tab B, which read the store before, opens the shop twice: the second visit saves the
  // character chosen on the first.
  await tapToPlay(b.page);
  const cdpB = await context.newCDPSession(b.page);
  await untilScene(b.page, 'Menu');
  await tapControl(b.page, cdpB, 'Shop');
  await untilScene(b.page, 'purchase');
  await tapControl(b.page, cdpB, 'Home');
  await untilScene(b.page, 'Menu');
  await tapControl(b.page, cdpB, 'Shop');
  const shop = await untilScene(b.page, 'purchase');
  await untilState(b.page, (s) => s.frames > shop.frames + 10, 'ten frames in the shop');
  await savesIdle(b.page);

  const told = { a: await notices(a.page), b: await notices(b.page) };
  await closeGames(context, harness.url, a.page, b.page);
  const c = await openGame(context, harness.url);
  assert.equal((await query(c.page)).prefs.TutorialDone, 1);
  assert.deepEqual(await notices(c.page), []);
  // The first tab plays as usual; the second says why it keeps nothing.
  assert.deepEqual(told.a, []);
  assert.match(told.b.join('\n'), /open in another tab/i);
  await context.close();
});

test('the second tab is told when the first one is closed', async () => {
  const context = await harness.phoneContext();
  const a = await openGame(context, harness.url);
  const b = await openGame(context, harness.url);
  await a.page.close();
  await b.page.waitForFunction(() => window.ragfightPage.notices.some((n) => /reload/i.test(n) && /closed/i.test(n)),
    null, { timeout: 5000 });
  await context.close();
});

test('a database connection the browser closed is opened again and the save lands', async () => {
  const context = await harness.phoneContext();
  const { page, log } = await openGame(context, harness.url);
  await savesIdle(page);
  // What the browser does when it clears or evicts the site's data under a running page.
  await page.evaluate(() => {
    ragfightSaves.db.close();
    FS.writeFile('/save/after-close.txt', 'kept');
  });
  await page.waitForFunction(() => ragfightSaves.failures === 0 && !ragfightSaves.running &&
    ragfightSaves.committed['/save/after-close.txt'], null, { timeout: 5000 })
    .catch(() => assert.fail(`the save did not land\npage log:\n${log.join('\n')}`));
  assert.equal(await stored(page, '/save/after-close.txt'), 'kept');
  assert.deepEqual(await notices(page), []);
  await context.close();
});

test('writes that keep failing are told to the player once, and again when they land', async () => {
  const context = await harness.phoneContext();
  await probeSaves(context);
  const { page } = await openGame(context, harness.url);
  await savesIdle(page);
  await page.evaluate(() => {
    ragfightProbe.fail = Number.MAX_SAFE_INTEGER;
    FS.writeFile('/save/refused.txt', 'later');
  });
  await page.waitForFunction(() => window.ragfightPage.notices.some((n) => /cannot be saved/i.test(n)), null, { timeout: 5000 });
  assert.ok(await page.isVisible('#notice'));
  await screenshot(page, 'keep-refused-notice');
  // More failures, no more words.
  const tries = await page.evaluate(() => ragfightProbe.failed);
  await page.waitForFunction((n) => ragfightProbe.failed >= n + 2, tries, { timeout: 10000 });
  assert.equal((await notices(page)).filter((n) => /cannot be saved/i.test(n)).length, 1);
  await page.evaluate(() => { ragfightProbe.fail = 0; });
  await page.waitForFunction(() => ragfightSaves.failures === 0 && !ragfightSaves.running, null, { timeout: 20000 });
  assert.equal(await stored(page, '/save/refused.txt'), 'later');
  assert.match((await notices(page)).at(-1), /saved again/i);
  await context.close();
});

test('saved progress is read even when the disk takes no writes at start', async () => {
  const context = await harness.phoneContext();
  await seedSaves(context, harness.url, [{ key: '/save/prefs.json', kind: 'bytes', text: storeText({ gem: 77, TutorialDone: 1 }) }]);
  await probeSaves(context, { refuseWrites: true });
  const { page } = await openGame(context, harness.url);
  const state = await query(page);
  assert.equal(state.prefs.gem, 77);
  assert.equal(state.prefs.TutorialDone, 1);
  assert.equal(state.durable, false);
  assert.equal((await notices(page)).length, 1);
  await context.close();
});

test('records of another type are read as files, and one that cannot be is set aside untouched', async () => {
  const context = await harness.phoneContext();
  await seedSaves(context, harness.url, [
    { key: '/save/prefs.json', kind: 'string', text: storeText({ gem: 33 }) },
    { key: '/save/buffer.txt', kind: 'buffer', text: 'from a buffer' },
    { key: '/save/blob.txt', kind: 'blob', text: 'from a blob' },
    { key: '/save/odd.txt', kind: 'object', text: 'not a file' },
  ]);
  const { page, log } = await openGame(context, harness.url);
  assert.equal((await query(page)).prefs.gem, 33);
  const read = (p) => page.evaluate((f) => FS.readFile(f, { encoding: 'utf8' }), p);
  assert.equal(await read('/save/buffer.txt'), 'from a buffer');
  assert.equal(await read('/save/blob.txt'), 'from a blob');
  assert.equal(await page.evaluate(() => FS.analyzePath('/save/odd.txt').exists), false);
  assert.ok(log.some((l) => l.includes('/save/odd.txt') && l.includes('set aside')), log.join('\n'));
  // The odd record is kept under a key of its own, as it was; the others are written back as files.
  await savesIdle(page);
  const records = await page.evaluate(() => new Promise((resolve) => {
    const tx = ragfightSaves.db.transaction(ragfightSaves.storeName, 'readonly');
    const store = tx.objectStore(ragfightSaves.storeName);
    const keys = store.getAllKeys();
    const values = store.getAll();
    tx.oncomplete = () => resolve(keys.result.map((k, i) => [k, values.result[i] instanceof Uint8Array ? 'bytes' : JSON.stringify(values.result[i])]));
  }));
  const byKey = Object.fromEntries(records);
  assert.equal(byKey['/save/odd.txt'], undefined);
  const aside = records.filter(([k]) => String(k).includes('/save/odd.txt'));
  assert.deepEqual(aside.map(([, v]) => v), ['{"text":"not a file"}']);
  assert.equal(byKey['/save/buffer.txt'], 'bytes');
  assert.equal(byKey['/save/prefs.json'], 'bytes');
  await context.close();
});

test('persistent storage is asked for after the first tap, not before', async () => {
  const context = await harness.phoneContext();
  await context.addInitScript(() => {
    const asked = window.ragfightPersistAsked = [];
    let granted = false;
    navigator.storage.persisted = () => Promise.resolve(granted);
    navigator.storage.persist = () => { asked.push(performance.now()); granted = true; return Promise.resolve(true); };
  });
  const { page } = await openGame(context, harness.url);
  assert.equal((await query(page)).persistent, false);
  assert.deepEqual(await page.evaluate(() => window.ragfightPersistAsked), []);
  await tapToPlay(page);
  await untilState(page, (s) => s.persistent === true, 'storage to be persistent', 5000);
  assert.equal((await page.evaluate(() => window.ragfightPersistAsked)).length, 1);
  await context.close();
});
