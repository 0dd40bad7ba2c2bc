// What a duel frame costs the browser's main thread, at the desktop game's
// fixed frame time (1/60 s of game time per frame, as `ragfight --headless
// --scene Tes` plays it), so the two can be set side by side. Recorded in
// figures.json; software WebGL's own drawing time is not in it.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, tapToPlay, untilState, record } from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

test('a duel frame at 1/60 s of game time', async () => {
  const context = await harness.phoneContext();
  const { page } = await openGame(context, `${harness.url}?scene=Tes&dt=${1 / 60}`);
  await tapToPlay(page);
  const ready = await untilState(page, (s) => s.player !== null, 'the player\'s fighter', 30000);
  // 120 frames once the fighters stand.
  const cost = () => page.evaluate(() => [Module._ragfight_frames(), Module._ragfight_frame_ms_total()]);
  await untilState(page, (s) => s.frames >= ready.frames + 10, 'the fighters to settle');
  const [framesBefore, msBefore] = await cost();
  const done = await untilState(page, (s) => s.frames >= framesBefore + 120, '120 duel frames', 90000);
  const [framesAfter, msAfter] = await cost();
  // Every frame played the fixed time, however slowly the page drew.
  assert.ok(Math.abs(done.gameTime - done.frames / 60) < 0.05, `${done.gameTime} s in ${done.frames} frames`);
  assert.equal(done.scene, 'Tes');
  const ms = (msAfter - msBefore) / (framesAfter - framesBefore);
  await record({ 'duel frame at 1/60 s (ms, main thread)': Number(ms.toFixed(3)),
                 'duel frames measured': framesAfter - framesBefore });
  await context.close();
});
