#pragma once
// The player's settings that are not sound volumes: vibration on hits and the left-handed
// layout of the on-screen controls. Kept in the preference store; each change is saved at once.
namespace rf {

class PlayerSettings {
 public:
  // Preference keys, 1 for on.
  static constexpr const char* kVibrationKey = "vibration";    // default on
  static constexpr const char* kLeftHandedKey = "leftHanded";  // default off

  static bool Vibration();
  // Stores and saves; false when the save failed (the value stays in memory).
  static bool SetVibration(bool on);
  static bool LeftHanded();
  static bool SetLeftHanded(bool on);
  // Counts changes made through this class, so a layout can notice one without polling the store.
  static int Changes();

  // Vibration lengths, in milliseconds.
  static constexpr int kHitTakenPulse = 40;
  static constexpr int kFinishingBlowPulse = 120;
  // Vibrates the device for `milliseconds` if the player left vibration on.
  static void Buzz(int milliseconds);
};

}  // namespace rf
