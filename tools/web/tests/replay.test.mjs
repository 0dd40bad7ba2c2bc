// Replays on the page: the session is recorded and kept with the saves, so
// after a reload `?replay=last` plays the same fight again.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilState, untilScene, tapControl, skipToDuel, setHidden, savesIdle, stored, screenshot,
  seedSaves, storeText,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

// The kept fights' numbers and scenes, oldest first.
const listed = (fights) => fights.map(({ number, scene }) => ({ number, scene }));

// A rumble that has begun is left by its BACK control for the menu, and the page is hidden so the
// fight is on disk.
async function leaveARumble(page, cdp) {
  await untilState(page, (s) => s.scene === 'Beta' && s.rumble.length === 3, 'the rumble', 30000);
  await page.waitForTimeout(500);
  await tapControl(page, cdp, 'Back');
  await untilScene(page, 'Menu');
  await setHidden(page, true);
  await savesIdle(page);
}

// A session up to the duel with some strikes, hidden so its replay is kept; its last state.
async function playSession(context) {
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await skipToDuel(page, cdp);
  await untilState(page, (s) => s.player !== null, 'the fighter');
  for (const button of ['RPunch', 'LPunch', 'RPunch']) {
    await tapControl(page, cdp, button);
    await page.waitForTimeout(400);
  }
  // Long enough in frames, however slowly the machine draws them, for a replay of it to be
  // paused and played at double speed before it ends.
  await untilState(page, (s) => s.frames >= 300, 'a session of 300 frames', 60000);
  await setHidden(page, true);
  const played = await query(page);
  await savesIdle(page);
  return { page, played };
}

test('the session is kept as a replay and plays the same fight again after a reload', async () => {
  const context = await harness.phoneContext();
  const { page, played } = await playSession(context);
  const kept = JSON.parse(await stored(page, '/save/replays/last.json'));
  assert.equal(kept.frames, played.frames);
  assert.equal(played.replaying, false);

  await page.goto(harness.url + '?replay=last');
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  const watched = await untilState(page, (s) => s.replaying && s.framesPlayed >= kept.frames,
    'the replay to end', 60000);
  await screenshot(page, 'replay-end');
  assert.deepEqual(watched.scenesShown, played.scenesShown);
  assert.deepEqual(watched.strikes, played.strikes);
  assert.deepEqual(watched.input, played.input);
  assert.deepEqual(watched.player.position, played.player.position);
  assert.ok((await page.evaluate(() => window.ragfightPage.notices)).some((n) => n.startsWith('The replay is over')));
  // Watching kept the recording as it was.
  assert.equal(JSON.parse(await stored(page, '/save/replays/last.json')).frames, kept.frames);
  await context.close();
});

test('"watch again" in the settings starts the page over on the session so far', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await skipToDuel(page, cdp);
  await tapControl(page, cdp, 'Pause');
  await tapControl(page, cdp, 'PauseSettings');
  await tapControl(page, cdp, 'WatchAgain');
  await page.waitForURL(/\?replay=last$/);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  const watched = await untilState(page, (s) => s.replaying && s.scene === 'Tes', 'the replay to reach the duel', 30000);
  assert.deepEqual(watched.scenesShown.slice(0, 3), ['Start', 'Menu', '1_Tutorial']);
  await context.close();
});

test('a replay on the page pauses and plays at double speed by touch', async () => {
  const context = await harness.phoneContext();
  const { page } = await playSession(context);

  await page.goto(harness.url + '?replay=last');
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.equal(await page.isVisible('#replay-controls'), true);
  await tapToPlay(page);
  await untilState(page, (s) => s.replaying && s.framesPlayed > 30, 'the replay to play');

  await page.tap('#replay-pause');
  const paused = await query(page);
  assert.equal(paused.replayPaused, true);
  // The page goes on drawing frames (waited for: a loaded machine draws few a second).
  const still = await untilState(page, (s) => s.frames > paused.frames + 5, 'the page to keep running');
  assert.equal(still.framesPlayed, paused.framesPlayed, 'a paused replay moved on');
  assert.equal(await page.getAttribute('#replay-pause', 'aria-pressed'), 'true');

  await page.tap('#replay-pause');
  await page.tap('#replay-speed');
  const fast = await query(page);
  assert.equal(fast.replayPaused, false);
  assert.equal(fast.replaySpeed, 2);
  const later = await untilState(page, (s) => s.frames > fast.frames + 5, 'the page to play on');
  // Two replay frames a page frame; the page frame under way when the speed changed may count
  // one of its two either side of the first reading.
  const played = later.framesPlayed - fast.framesPlayed;
  const pageFrames = later.frames - fast.frames;
  assert.ok(Math.abs(played - 2 * pageFrames) <= 1, `${played} replay frames in ${pageFrames} page frames`);
  await screenshot(page, 'replay-controls');

  await page.tap('#replay-speed');
  assert.equal((await query(page)).replaySpeed, 1);
  await context.close();
});

test('a fight that ended is kept through a reload and ?replay=fight-<n> plays it alone; other names are refused', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, `${harness.url}?scene=Beta`);
  await tapToPlay(page);
  await leaveARumble(page, await context.newCDPSession(page));
  const fight = JSON.parse(await stored(page, '/save/replays/fight-1.json'));
  assert.equal(fight.scene, 'Beta');

  await page.reload();
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  assert.deepEqual(listed(await query(page, 'fights')), [{ number: 1, scene: 'Beta' }]);

  await page.goto(harness.url + '?replay=fight-1');
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  const watched = await untilState(page, (s) => s.replaying && s.framesPlayed >= fight.frames, 'the fight to play again', 30000);
  // The fight's last frame is the one whose tap led back to the menu.
  assert.deepEqual(watched.scenesShown, ['Beta', 'Menu']);
  await screenshot(page, 'fight-replay-end');

  for (const asked of ['fight-01', '..%2Fprefs', 'fight-1%2F..']) {
    await page.goto(`${harness.url}?replay=${asked}`);
    await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
    assert.equal((await query(page)).replaying, false, asked);
    assert.ok((await page.evaluate(() => window.ragfightPage.notices)).some((n) => n.startsWith('That replay is not one')), asked);
  }
  await context.close();
});

test('"watch again" on the rumble\'s defeat panel plays the fight that just ended', async () => {
  const context = await harness.phoneContext();
  // The fourth level's three tall enemies beat a player who only stands sooner than the first
  // level's pair; a fixed frame time makes the fight the same on every run.
  await seedSaves(context, harness.url, [{ key: '/save/prefs.json', kind: 'bytes', text: storeText({ rumbleLevel: 3 }) }]);
  const { page } = await openGame(context, `${harness.url}?scene=Beta&dt=0.016666`);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await page.waitForFunction(() => JSON.parse(Module.ccall('ragfight_query', 'string', ['string'], ['control:WatchFight'])) !== null,
    null, { timeout: 240000 });  // game time is fixed, so a slow machine only takes longer
  await screenshot(page, 'rumble-watch-again');
  await tapControl(page, cdp, 'WatchFight');
  await page.waitForURL(/\?replay=fight-1$/);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  await untilState(page, (s) => s.replaying && s.scene === 'Beta' && s.rumble.length === 4, 'the fight to play again', 30000);
  const watched = await untilState(page, () => true);
  assert.deepEqual(listed(await query(page, 'fights')), [{ number: 1, scene: 'Beta' }]);
  assert.equal(watched.replaying, true);
  await context.close();
});

test('the menu lists the fights kept when the page loads again; a row plays its fight again, and its end goes back to the menu', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, harness.url);
  await tapToPlay(page);
  let cdp = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await tapControl(page, cdp, 'Fights');
  await page.waitForFunction(() => JSON.parse(Module.ccall('ragfight_query', 'string', ['string'], ['control:FightsBack'])) !== null);
  assert.equal(await query(page, 'control:Row0'), null, 'no fight yet, no row');
  await screenshot(page, 'fight-list-empty');
  await tapControl(page, cdp, 'FightsBack');

  // A rumble, left by its BACK control.
  await page.goto(`${harness.url}?scene=Beta`);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  await tapToPlay(page);
  await leaveARumble(page, await context.newCDPSession(page));

  // The page loaded again from its plain address: the menu's list shows the fight.
  await page.goto(harness.url);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  await tapToPlay(page);
  cdp = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await tapControl(page, cdp, 'Fights');
  await page.waitForFunction(() => JSON.parse(Module.ccall('ragfight_query', 'string', ['string'], ['control:Row0'])) !== null);
  assert.equal(await query(page, 'control:Row1'), null, 'one fight, one row');
  const [fight] = await query(page, 'fights');
  assert.equal(fight.number, 1);
  assert.equal(fight.mode, 'rumble');
  assert.equal(fight.outcome, 'left');
  assert.equal(fight.playable, true);
  assert.ok(fight.seconds > 0.5 && fight.playedAt > 1.7e9, JSON.stringify(fight));
  await screenshot(page, 'fight-list');

  await tapControl(page, cdp, 'Row0');
  await page.waitForURL(/\?replay=fight-1$/);
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  await untilState(page, (s) => s.replaying && s.scene === 'Beta', 'the fight to play again', 30000);
  // Played to its end, the page starts over at the menu.
  await page.waitForURL((url) => !url.search.includes('replay'), { timeout: 60000 });
  await page.waitForFunction(() => window.ragfightPage && window.ragfightPage.firstFrameAt !== null);
  const back = await untilScene(page, 'Menu');
  assert.equal(back.replaying, false);
  await context.close();
});
