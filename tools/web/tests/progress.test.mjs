// The player's copy of their progress, from the settings: saved as a file,
// and loaded from one, checked as a store read from disk (a bad file changes
// nothing); the settings say whether the browser keeps storage for good.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import {
  launch, openGame, tapToPlay, query, untilScene, tapControl, controlCentre, savesIdle, stored, storeText, screenshot,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

async function openSettings(context) {
  const { page, log } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await tapControl(page, cdp, 'Settings');
  await controlCentre(page, 'SaveProgress');
  return { page, log, cdp };
}

const notices = (page) => page.evaluate(() => window.ragfightPage.notices);

test('progress is saved to a file and loaded from one; a bad file changes nothing', async () => {
  const context = await harness.phoneContext({ context: { acceptDownloads: true } });
  const { page, cdp } = await openSettings(context);
  await screenshot(page, 'progress-settings');

  const download = page.waitForEvent('download');
  await tapControl(page, cdp, 'SaveProgress');
  const file = await download;
  assert.equal(file.suggestedFilename(), 'ragfight-progress.json');
  const saved = JSON.parse(await readFile(await file.path(), 'utf8'));
  assert.equal(saved.version, 1);
  // The store as the game holds it (a new player's: nothing stored yet but what the menu wrote).
  assert.deepEqual(Object.keys(saved).sort(), ['ints', 'strings', 'version']);
  assert.equal(saved.ints.gem ?? 0, (await query(page)).prefs.gem);

  await savesIdle(page);
  const before = await stored(page, '/save/prefs.json');
  const offer = async (name, text) => {
    const chooser = page.waitForEvent('filechooser');
    await tapControl(page, cdp, 'LoadProgress');
    await (await chooser).setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  };
  await offer('bad.json', '{"version": 1, "ints": {"gem": "lots"}}');
  await page.waitForFunction(() => window.ragfightPage.notices.some((n) => /not a progress file/.test(n)));
  assert.match((await notices(page)).at(-1), /\/ints\/gem/);
  await savesIdle(page);
  assert.equal(await stored(page, '/save/prefs.json'), before);
  assert.equal((await query(page)).prefs.gem, 0);

  // A good file is loaded, kept, and the page starts again on it.
  await offer('mine.json', storeText({ gem: 250, TutorialDone: 1 }, { char: '0_Brenno' }));
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null &&
    window.ragfightPage.notices.includes('Progress loaded.') && performance.getEntriesByType('navigation')[0].type === 'reload',
  null, { timeout: 20000 });
  const state = await query(page);
  assert.equal(state.prefs.gem, 250);
  assert.equal(state.prefs.TutorialDone, 1);
  await context.close();
});

test('the settings say whether the browser keeps the progress for good', async () => {
  const context = await harness.phoneContext();
  await context.addInitScript(() => {
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => Promise.resolve(false);
  });
  const { page } = await openSettings(context);
  const line = await page.evaluate(() => Module.ccall('ragfight_query', 'string', ['string'], ['control:Storage']));
  assert.notEqual(JSON.parse(line), null);
  await screenshot(page, 'progress-storage-line');
  await context.close();
});
