// The sandbox reached from the menu with a finger, and played with real touch
// events: a thumb on the stick walks the character while another finger drags
// the camera round it.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openGame, tapToPlay, query, untilState, untilScene, controlCentre, tapControl, touch, screenshot, phone,
} from './harness.mjs';

let harness;
before(async () => { harness = await launch(); });
after(async () => { await harness?.close(); });
afterEach(async () => { await harness.closeContexts(); });

test('the menu\'s small control opens the sandbox, where the stick walks and a drag looks round', async () => {
  const context = await harness.phoneContext();
  const { page, log } = await openGame(context, `${harness.url}?scene=Menu`);
  await tapToPlay(page);
  const cdp = await context.newCDPSession(page);
  await untilScene(page, 'Menu');
  await tapControl(page, cdp, 'Sandbox');
  const start = await untilState(page, (s) => s.scene === 'Sandbox' && s.sandbox !== null, 'the sandbox', 30000)
    .catch((e) => { throw new Error(`${e.message}\npage log:\n${log.join('\n')}`); });
  assert.equal(start.sandbox.balanceMode, 'stabilizer joint');
  assert.ok(start.sandbox.headHeight > 1.4, `standing: head at ${start.sandbox.headHeight}`);
  await screenshot(page, 'sandbox-start');

  // The thumb pushes the stick forward: the character walks away from the camera.
  const stick = await controlCentre(page, 'Fixed Joystick');
  const thumb = { id: 1, x: stick.x, y: stick.y };
  await touch(cdp, 'touchStart', [thumb]);
  const pushed = { ...thumb, y: stick.y - stick.height * 0.45 };
  await touch(cdp, 'touchMove', [pushed]);
  const walking = await untilState(page, (s) => s.sandbox.moving && s.sandbox.onFloor, 'the stick to walk the character');
  const from = walking.sandbox.position;

  // Meanwhile a second finger drags across the right of the screen: the camera turns.
  const yaw = walking.sandbox.cameraYaw;
  const drag = { id: 2, x: phone.width * 0.7, y: phone.height * 0.4 };
  await touch(cdp, 'touchStart', [pushed, drag]);
  for (let i = 1; i <= 6; ++i) {
    await touch(cdp, 'touchMove', [pushed, { ...drag, x: drag.x + 12 * i }]);
    await page.waitForTimeout(30);
  }
  const turned = await untilState(page, (s) => s.sandbox.cameraYaw > yaw + 5, 'the drag to turn the camera');
  assert.equal(turned.fingers, 2);
  assert.ok(turned.sandbox.moving, 'the stick is still held');
  await touch(cdp, 'touchEnd', [drag]);

  const moved = await untilState(page, (s) => {
    const p = s.sandbox.position;
    return Math.hypot(p[0] - from[0], p[2] - from[2]) > 0.8;
  }, 'the character to walk', 30000);
  await screenshot(page, 'sandbox-walk');
  // It heads where the stick points from the camera: its target is the camera's ground forward.
  const heading = moved.sandbox.targetDirection;
  const a = (moved.sandbox.cameraYaw * Math.PI) / 180;
  assert.ok(heading[0] * Math.sin(a) + heading[2] * Math.cos(a) > 0.95, `heading ${heading} at camera yaw ${moved.sandbox.cameraYaw}`);

  await touch(cdp, 'touchEnd', []);
  await untilState(page, (s) => s.fingers === 0 && !s.sandbox.moving, 'the character to stop');
  await context.close();
});
