#pragma once
// The menu's list of the last fights kept: up to ten rows, newest first, each saying the mode and
// level, how it ended, how long it lasted and when it was played. Tapping a row plays that fight
// again, the way an end panel's "watch again" does; a fight whose file would be refused stays in
// the list as not playable, with the reason. The list's opener hides itself where the platform
// keeps no fights.
//
// The scene gives the rows as children "Row0".."Row9" of `rows`, each with the Text children
// "Title" and "Detail", and a text `empty` shown when no fight is kept yet.
#include <ctime>
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/WatchAgain.h"

namespace rf {

class FightList : public Component {
  RF_COMPONENT(FightList)
 public:
  static constexpr int kRows = 10;

  Ref<Object> opener;  // the menu's control that opens the list
  Ref<Object> panel;   // the list's panel, hidden until opened
  Ref<Object> rows;    // the holder of the rows
  Ref<Object> empty;   // the text shown when no fight is kept

  static void Describe(TypeBuilder<FightList>& t);

  void OnStart() override;
  // Reads the kept fights and shows the list.
  void Open();
  void Close();
  // Plays the fight of row `code` again (0 is the newest); nothing for an empty or refused row.
  void Play(int code);

  // A row's two lines: "RUMBLE - LEVEL 4" and "LOST   0:23   TODAY 14:05", or why it cannot
  // be played. `now` is the time the list is read, in seconds since 1970.
  static std::string TitleLine(const KeptFight& fight);
  static std::string DetailLine(const KeptFight& fight, std::time_t now);

 private:
  std::vector<KeptFight> shown_;
};

}  // namespace rf
