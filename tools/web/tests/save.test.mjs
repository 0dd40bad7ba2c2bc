// Saves: progress the game writes is on disk before the page goes away, a
// change is flushed when the page is hidden, every write is strict and a failed
// one is tried again, and without storage the game runs on and says once that
// progress will not be kept.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilScene, untilState, tapControl, screenshot, savesIdle,
  setHidden, probeSaves, stored, buildScenes, skipToDuel,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
// A failed test leaves no page running to slow the next ones.
afterEach(async () => { await harness.closeContexts(); });

const routed = ['Menu', '1_Tutorial', 'Tes'].every((s) => buildScenes.includes(s));

test('the tutorial passed stays passed after a reload', { skip: !routed && 'the build has no menu and tutorial yet' }, async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  assert.equal((await query(page)).durable, true);
  assert.equal((await query(page)).prefs.TutorialDone, 0);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  // A new player's duel starts with the tutorial; skipping it marks it passed
  // (and saves) on the way to the duel.
  const duel = await skipToDuel(page, cdp);
  assert.equal(duel.prefs.TutorialDone, 1);
  await savesIdle(page);

  await page.reload();
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.equal((await query(page)).prefs.TutorialDone, 1);
  assert.deepEqual(await page.evaluate(() => window.ragfightPage.notices), []);
  // Now the menu's duel goes straight to the fight.
  await tapToPlay(page);
  const again = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await tapControl(page, again, 'Duel');
  const fight = await untilScene(page, 'Tes');
  assert.ok(!fight.scenesShown.includes('1_Tutorial'), fight.scenesShown.join(', '));
  await context.close();
});

test('a change made just before the page is hidden is flushed by hiding', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  // What the game wrote at start-up is on disk first.
  await savesIdle(page);
  const flushed = await page.evaluate(() => ragfightSaves.flushed);
  // Written and hidden in one go, with no frame between: only the pause flushes.
  await page.evaluate(() => {
    FS.writeFile('/save/last-words.txt', 'kept');
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.equal((await query(page)).paused, true);
  await page.waitForFunction((n) => ragfightSaves.flushed > n, flushed);
  // A new page in the same profile, as after the browser dropped the tab.
  await page.close();
  const again = await openGame(context, harness.url);
  assert.equal(await again.page.evaluate(() => FS.readFile('/save/last-words.txt', { encoding: 'utf8' })), 'kept');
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
  assert.equal((await query(page)).durable, false);
  const notices = await page.evaluate(() => window.ragfightPage.notices);
  assert.equal(notices.length, 1);
  assert.match(notices[0], /progress will not be kept/i);
  assert.ok(await page.isVisible('#notice'));
  await screenshot(page, 'save-unavailable-notice');
  // The game goes on, and says it only once.
  await tapToPlay(page);
  const frames = (await query(page)).frames;
  await untilState(page, (s) => s.frames > frames + 10, 'ten more frames');
  if (buildScenes.includes('Menu')) await untilScene(page, 'Menu');
  assert.equal((await page.evaluate(() => window.ragfightPage.notices)).length, 1);
  await context.close();
});

test('a database that refuses writes is treated as no storage', async () => {
  const context = await harness.phoneContext();
  await probeSaves(context, { refuseWrites: true });
  const { page } = await openGame(context, harness.url);
  assert.equal((await query(page)).durable, false);
  assert.equal((await page.evaluate(() => window.ragfightPage.notices)).length, 1);
  await context.close();
});

// Opens the game with its database writes probed, once the start-up saves are
// on disk.
async function probedGame() {
  const context = await harness.phoneContext();
  await probeSaves(context);
  const game = await openGame(context, harness.url);
  await savesIdle(game.page);
  return { context, ...game };
}

test('every save is committed with strict durability', async () => {
  const { context, page } = await probedGame();
  const flushed = await page.evaluate(() => ragfightSaves.flushed);
  await page.evaluate(() => FS.writeFile('/save/strict.txt', 'on disk'));
  await page.waitForFunction((n) => ragfightSaves.flushed > n, flushed);
  assert.equal(await stored(page, '/save/strict.txt'), 'on disk');
  // The check that the database takes writes, and the flush.
  const durability = await page.evaluate(() => ragfightProbe.durability);
  assert.ok(durability.length >= 2, durability.join(', '));
  assert.deepEqual(durability.filter((d) => d !== 'strict'), [], durability.join(', '));
  await context.close();
});

test('a flush that fails to commit is written again and lands', async () => {
  const { context, page, log } = await probedGame();
  const writes = await page.evaluate(() => {
    ragfightProbe.fail = 1;
    FS.writeFile('/save/retry.txt', 'landed');
    return ragfightProbe.durability.length;
  });
  // The frame loop's flush aborts; a later frame finds the file still changed.
  await page.waitForFunction(() => ragfightProbe.failed === 1 && !ragfightSaves.running);
  await page.waitForFunction((n) => ragfightProbe.durability.length > n + 1, writes, { timeout: 5000 })
    .catch(() => assert.fail(`the failed flush was not tried again\npage log:\n${log.join('\n')}`));
  await savesIdle(page);
  assert.equal(await stored(page, '/save/retry.txt'), 'landed');
  assert.ok(log.some((l) => l.includes('save flush failed')), log.join('\n'));
  await context.close();
});

test('a flush that keeps failing backs off, and lands on its timer once writes work, hidden or not', async () => {
  const { context, page, log } = await probedGame();
  const before = await page.evaluate(() => {
    ragfightProbe.fail = Number.MAX_SAFE_INTEGER;
    FS.writeFile('/save/full.txt', 'kept');
    return ragfightProbe.durability.length;
  });
  await page.waitForTimeout(1500);
  // Tried at once, then after 0.25, 0.5 and 1 s: a handful of tries, not one every frame.
  const tries = await page.evaluate((n) => ragfightProbe.durability.length - n, before);
  assert.ok(tries >= 2 && tries <= 5, `${tries} writes in 1.5 s\npage log:\n${log.join('\n')}`);
  // Hidden pages run no frames: only the back-off's timer can write it now.
  await setHidden(page, true);
  await page.evaluate(() => { ragfightProbe.fail = 0; });
  await page.waitForFunction(() => ragfightSaves.failures === 0 && !ragfightSaves.running, null, { timeout: 15000 })
    .catch(() => assert.fail(`the failed flush was not tried again while hidden\npage log:\n${log.join('\n')}`));
  assert.equal(await stored(page, '/save/full.txt'), 'kept');
  await context.close();
});

test('a change made while a flush is in flight lands when the page is then hidden', async () => {
  const { context, page } = await probedGame();
  await page.evaluate(() => {
    ragfightProbe.holding = true;
    FS.writeFile('/save/turn.txt', 'first');
  });
  await page.waitForFunction(() => ragfightSaves.running);
  // Changed before the first write has committed; hidden pages run no frames,
  // so only the flush that hiding asks for can write it.
  await page.evaluate(() => FS.writeFile('/save/turn.txt', 'second'));
  await setHidden(page, true);
  assert.equal((await query(page)).paused, true);
  await page.evaluate(() => { ragfightProbe.holding = false; });
  await savesIdle(page);
  assert.equal(await stored(page, '/save/turn.txt'), 'second');
  await context.close();
});
