/*
 * Turns the kept fights into rows of text and plays one again on a tap. Open copies the list into
 * shown_, fills the row widgets from it and shows the panel. Play looks its index up in that same
 * copy, so a tap means the fight that was on screen even if the kept list has changed since. Until
 * the first Open the copy is empty and Play does nothing.
 */
#include "services/FightList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "runtime/core/Trace.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/Text.h"

namespace rf {
namespace {

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void SetText(Object* row, const char* child, const std::string& line) {
  if (Object* o = row->FindChild(child))
    if (auto* t = o->GetComponent<Text>()) t->text = line;
}

// When it was played, in the player's own time zone: the time alone today, else the day too.
std::string When(long long playedAt, std::time_t now) {
  // No time recorded: the empty text makes DetailLine leave out this part and its spacing.
  if (playedAt <= 0) return "";
  const std::time_t at = static_cast<std::time_t>(playedAt);
  std::tm then{};
  std::tm today{};
  localtime_r(&at, &then);
  localtime_r(&now, &today);
  char text[32];
  // The day of the year repeats every year, so the year must match too.
  if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday)
    std::strftime(text, sizeof text, "TODAY %H:%M", &then);
  else
    std::strftime(text, sizeof text, "%d %b %H:%M", &then);
  return Upper(text);
}

}  // namespace

void FightList::Describe(TypeBuilder<FightList>& t) {
  t.Field("opener", &FightList::opener)
      .Field("panel", &FightList::panel)
      .Field("rows", &FightList::rows)
      .Field("empty", &FightList::empty);
  t.Method("Open", &FightList::Open).Method("Close", &FightList::Close).Method("Play", &FightList::Play);
}

void FightList::OnStart() {
  if (Object* o = opener.Get()) o->SetActive(WatchAgain::ShelfAvailable());
  if (Object* p = panel.Get()) p->SetActive(false);
}

std::string FightList::TitleLine(const KeptFight& fight) {
  // A fight without a mode goes by its number: number 7 at level 0 reads "FIGHT 7".
  std::string line = fight.mode.empty() ? "FIGHT " + std::to_string(fight.number) : Upper(fight.mode);
  if (fight.level > 0) line += " - LEVEL " + std::to_string(fight.level);
  return line;
}

std::string FightList::DetailLine(const KeptFight& fight, std::time_t now) {
  // The reason takes the whole line.
  if (!fight.playable) return "NOT PLAYABLE: " + fight.refused;
  std::string line = fight.outcome.empty() ? "" : Upper(fight.outcome) + "   ";
  // Rounded down, and never below zero: 83.9 seconds becomes 83, shown as "1:23".
  const long long whole = static_cast<long long>(std::floor(std::max(0.0, fight.seconds)));
  char length[32];
  std::snprintf(length, sizeof length, "%lld:%02lld", whole / 60, whole % 60);
  line += length;
  if (const std::string when = When(fight.playedAt, now); !when.empty()) line += "   " + when;
  return line;
}

void FightList::Open() {
  shown_ = WatchAgain::KeptFights();
  // Cut to the rows there are, so Play cannot reach a fight that has no row.
  if (shown_.size() > kRows) shown_.resize(kRows);
  const std::time_t now = std::time(nullptr);
  Object* holder = rows.Get();
  for (int i = 0; holder && i < kRows; ++i) {
    Object* row = holder->FindChild("Row" + std::to_string(i));
    if (!row) continue;
    const bool used = i < static_cast<int>(shown_.size());
    // Rows are reused between openings, so those past the end of the list must be hidden again.
    row->SetActive(used);
    if (!used) continue;
    const KeptFight& fight = shown_[static_cast<size_t>(i)];
    SetText(row, "Title", TitleLine(fight));
    SetText(row, "Detail", DetailLine(fight, now));
    // A row that cannot be played is greyed out.
    if (auto* back = row->GetComponent<PictureWidget>())
      back->color = fight.playable ? Color{0.22f, 0.2f, 0.36f, 0.95f} : Color{0.2f, 0.2f, 0.22f, 0.8f};
  }
  if (Object* e = empty.Get()) e->SetActive(shown_.empty());
  if (Object* p = panel.Get()) p->SetActive(true);
  Trace::Emit("panel", {{"name", "FightList"}, {"alpha", 1}});
}

void FightList::Close() {
  if (Object* p = panel.Get()) p->SetActive(false);
  Trace::Emit("panel", {{"name", "FightList"}, {"alpha", 0}});
}

void FightList::Play(int code) {
  if (code < 0 || code >= static_cast<int>(shown_.size())) return;
  const KeptFight& fight = shown_[static_cast<size_t>(code)];
  // A greyed row still has its index, so the refusal is checked here as well.
  if (!fight.playable) return;
  WatchAgain::WatchKept(fight.number);
}

}  // namespace rf
