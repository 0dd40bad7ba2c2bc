// The rumble played with real touch events on a phone-sized page: a thumb on
// the stick walks the player's fighter among its enemies while another finger
// punches on the right half of the screen, the pause control holds the fight
// still, and the back control returns to the menu.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, untilScene, untilState, controlCentre, touch, tapControl, screenshot, phone,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

const fighter = (s, name) => (s.rumble || []).find((f) => f.name === name);

test('a thumb on the stick walks the rumble fighter, a tap punches, pause holds it, back leads to the menu', async () => {
  const context = await harness.phoneContext();
  const { page, log } = await openGame(context, `${harness.url}?scene=Beta`);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  // The first level's two enemies are spawned around the player on the first frame.
  const ready = await untilState(page, (s) => s.scene === 'Beta' && fighter(s, 'PlayerFighter') && s.rumble.length === 3,
    'the rumble\'s fighters', 30000).catch((e) => { throw new Error(`${e.message}\npage log:\n${log.join('\n')}`); });
  const start = fighter(ready, 'PlayerFighter');
  assert.ok(ready.rumble.every((f) => f.alive));

  // The thumb goes down on the stick and pushes it right: the camera looks along
  // +z, so its right is +x, toward the enemy.
  const stick = await controlCentre(page, 'Fixed Joystick');
  const thumb = { id: 1, x: stick.x, y: stick.y };
  await touch(cdp, 'touchStart', [thumb]);
  const pushed = { ...thumb, x: stick.x + stick.width * 0.45 };
  await touch(cdp, 'touchMove', [pushed]);
  await untilState(page, (s) => fighter(s, 'PlayerFighter').position[0] > start.position[0] + 0.3,
    'the stick to walk the fighter right');

  // A second finger taps the right half of the screen, away from the controls,
  // while the thumb holds the stick: a straight right punch costs its stamina.
  const beforeState = await untilState(page, () => true);
  const before = fighter(beforeState, 'PlayerFighter');
  const finger = { id: 2, x: phone.width * 0.75, y: phone.height * 0.4 };
  await touch(cdp, 'touchStart', [pushed, finger]);
  await untilState(page, (s) => s.fingers === 2, 'two fingers on the screen');
  await touch(cdp, 'touchEnd', [finger]);
  const punched = await untilState(page, (s) => fighter(s, 'PlayerFighter').stamina < before.stamina,
    'the fighter to punch');
  // The bars regenerate 12 stamina a second meanwhile.
  const regained = 12 * (punched.gameTime - beforeState.gameTime);
  assert.ok(fighter(punched, 'PlayerFighter').stamina <= before.stamina - 10 + regained + 0.5);
  await screenshot(page, 'rumble-stick-and-punch');
  await touch(cdp, 'touchEnd', []);
  await untilState(page, (s) => s.fingers === 0, 'the thumb to lift');

  // The pause control in the corner holds the fight still; resume lets it run on.
  await tapControl(page, cdp, 'Pause');
  const paused = await untilState(page, (s) => s.timePaused, 'the pause');
  await page.waitForTimeout(300);
  assert.equal((await untilState(page, () => true)).gameTime, paused.gameTime, 'game time stood still');
  await screenshot(page, 'rumble-paused');
  await tapControl(page, cdp, 'Resume');
  await untilState(page, (s) => !s.timePaused && s.gameTime > paused.gameTime, 'the fight to run on');

  await tapControl(page, cdp, 'Back');
  await untilScene(page, 'Menu');
  await context.close();
});
