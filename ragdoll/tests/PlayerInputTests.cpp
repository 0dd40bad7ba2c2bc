// The player's input of the active ragdoll where the scene lacks its pieces, and the stick's
// mapping to the ground. The input's timing on the real touch service is tested with the
// rumble scene.
#include <gtest/gtest.h>

#include "ragdoll/PlayerControlNew.h"
#include "ragdoll/tests/RagdollWorld.h"
#include "runtime/input/TouchFinger.h"

namespace rf::test {
namespace {

TEST(PlayerControlNew, TheStickMapsOntoTheGroundAlongTheCameraAndNeverPastFullSpeed) {
  struct Case {
    glm::vec3 cameraForward;
    float h, v;
    glm::vec3 move;
  } cases[] = {
      {{0, 0, 1}, 1, 0, {1, 0, 0}},
      {{0, 0, 1}, 0, -1, {0, 0, -1}},
      {{1, 0, 0}, 1, 0, {0, 0, -1}},
      {{0, -0.5f, 2}, 0, 1, {0, 0, 1}},  // a camera looking down: its heading on the ground
      {{0, 0, 1}, 1, 1, {0.70710678f, 0, 0.70710678f}},  // diagonal cut to length 1
      {{0, 0, 1}, 0.3f, 0.4f, {0.3f, 0, 0.4f}},
      {{0, -1, 0}, 1, 1, {0, 0, 0}},  // straight down: no heading, no move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "forward " << c.cameraForward.x << "," << c.cameraForward.y << ","
                                      << c.cameraForward.z << " stick " << c.h << "," << c.v);
    const glm::vec3 m = PlayerControlNew::StickMove(c.cameraForward, c.h, c.v);
    EXPECT_NEAR(glm::length(m - c.move), 0, 1e-5f);
  }
}

// No stick, no camera and no "Indicator": each is told once, naming the fighter, and fingers and
// steps still run the hands without a crash.
TEST(PlayerControlNew, AMissingStickCameraOrMarkerIsToldOnceAndNothingBreaks) {
  RagdollWorld w;
  LogCapture log;
  Fighter f = w.MakeFighter("Solo");
  auto* input = f.root->AddComponent<PlayerControlNew>();
  input->movementSpeed = 2;
  w.Steps(30);
  for (const char* piece : {"\"Fixed Joystick\"", "main camera", "\"Indicator\""}) {
    int told = 0;
    for (const std::string& line : log.Lines())
      told += line.find("Solo") != std::string::npos && line.find(piece) != std::string::npos;
    EXPECT_EQ(told, 1) << piece;
  }
  const glm::vec3 at = f.root->transform().Position();
  TouchFinger finger;
  finger.index = 2;
  finger.screenPosition = {10, 10};
  input->HandleFingerDown(finger);
  w.Steps(15);  // 0.3 s: a hold
  input->HandleFingerUpdate(finger);
  input->HandleFingerUp(finger);
  w.Steps(30);
  EXPECT_EQ(f.body->stamina, f.body->maxStamina - 1.5f * f.body->staminaConsum) << "a strong left punch";
  EXPECT_NEAR(glm::length(f.root->transform().Position() - at), 0, 0.5f);
}

}  // namespace
}  // namespace rf::test
