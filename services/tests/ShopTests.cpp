// The character shop headless: a fresh install's defaults, purchases with enough and too few
// gems, a purchase whose save fails, choosing by tapping cards, rebuilding the card list, and
// the shop's small labels and skins.
#include <sys/stat.h>

#include <cerrno>

#include "data/ItemCard.h"
#include "runtime/core/Content.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/SyncCalls.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "services/tests/FrontEndWorld.h"
#include "services/ItemManager.h"
#include "services/GridLayout.h"

namespace rf::test {
namespace {

// The accessors look objects up by path on every call, because models and card tiles are replaced
// while a test runs and a kept pointer could go stale. They dereference the result unchecked, so
// the shop scene must be open first.
struct ShopWorld : FrontEndWorld {
  ItemManager& Shop() { return *At("Shop")->GetComponent<ItemManager>(); }
  std::string GemText() { return At("Canvas/Gems")->GetComponent<Text>()->text; }
  std::shared_ptr<const ItemCard> Card(const char* name) { return Resources::Load<ItemCard>(std::string("Item/") + name); }
  Object* Content() { return At("Canvas/Purchase/Content"); }
  // The card tile of a character in the list, by its shown name.
  Object* Tile(const std::string& name) {
    Object* list = Content();
    for (size_t i = 0; i < list->ChildCount(); ++i) {
      Object* tile = list->GetChild(i);
      // A tile being destroyed can still be listed among the children, so it is passed over;
      // otherwise a rebuilt list could hand back the old tile. Child 0 of a tile is its name label
      // and child 1 its buy button, an order the tests below rely on.
      if (!tile->IsDestroying() && tile->GetChild(0)->GetComponent<Text>()->text == name) return tile;
    }
    return nullptr;
  }
  size_t LiveTiles() {
    size_t n = 0;
    for (size_t i = 0; i < Content()->ChildCount(); ++i) n += Content()->GetChild(i)->IsDestroying() ? 0 : 1;
    return n;
  }
  // Set the stored choice and skin index before calling this, because they are read while the
  // scene opens.
  void OpenShop() {
    Load("purchase");
    Frames(1);
  }
};

TEST(Shop, AFreshInstallGivesAndChoosesTheDefaultCharacter) {
  ShopWorld w;
  w.OpenShop();
  // Two kinds of key are in play: the choice is stored as the card's asset name, "0_Brenno", while
  // ownership is stored under the shown name, "Brenno".
  EXPECT_EQ(Prefs().GetString("char", "-"), "0_Brenno");
  EXPECT_EQ(Prefs().GetInt("Brenno", 0), 1);
  EXPECT_EQ(w.GemText(), "0");

  Object* model = w.Shop().LoadedChar();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name, "Hero");
  EXPECT_EQ(model->transform().Position(), Vec3(1, 0, 2)) << "stands where the shop object is";
  EXPECT_LT(glm::length(glm::eulerAngles(model->transform().Rotation()) -
                        glm::eulerAngles(w.At("Shop")->transform().Rotation())), 1e-4f);
  auto* controller = model->GetComponent<ActorControl>();
  EXPECT_FALSE(controller->enabled());
  EXPECT_FALSE(controller->started) << "the standing model never starts fighting";

  EXPECT_EQ(w.Shop().Cards().size(), 3u);
  EXPECT_EQ(w.Shop().Cards()[0]->assetName, "0_Brenno");
}

TEST(Shop, AStoredChoiceIsShownAndAStrayOneFallsBackToTheDefault) {
  struct Case {
    const char* stored;
    const char* shown;
    const char* charAfter;
  };
  const Case cases[] = {
      {"1_Kilat", "Rival", "1_Kilat"},
      // The default counts as owned, so it becomes the choice.
      {"9_Nobody", "Hero", "0_Brenno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ShopWorld w;
    Prefs().SetString("char", c.stored);
    // Marks the default as owned, so this is not a fresh install and the fallback is tested apart
    // from the first-visit gift.
    Prefs().SetInt("Brenno", 1);
    w.OpenShop();
    ASSERT_NE(w.Shop().LoadedChar(), nullptr);
    EXPECT_EQ(w.Shop().LoadedChar()->name, c.shown);
    EXPECT_EQ(Prefs().GetString("char", "-"), c.charAfter);
  }
}

TEST(Shop, APurchaseNeedsTheWholePriceAndChangesNothingOtherwise) {
  struct Case {
    int balance;
    bool bought;
  };
  // The price is 50, so the two balances sit on either side of the limit: an exact match is
  // enough, and one gem less is not.
  for (const Case& c : {Case{50, true}, Case{49, false}}) {
    SCOPED_TRACE(c.balance);
    ShopWorld w;
    Prefs().SetInt("gem", c.balance);
    // Puts the starting balance on disk, so the refused purchase has a stored value to be compared
    // with later.
    Prefs().Save();
    w.OpenShop();
    ASSERT_EQ(w.GemText(), std::to_string(c.balance));
    // Both captures start after the shop has opened, so anything saved or logged during opening is
    // not counted as part of the purchase.
    LogCapture log;
    TraceCapture trace;
    w.Shop().buyChar(w.Card("1_Kilat"));
    const int gemAfter = c.bought ? 0 : c.balance;
    EXPECT_EQ(Prefs().GetInt("gem", -1), gemAfter);
    EXPECT_EQ(Prefs().GetInt("Kilat", 0), c.bought ? 1 : 0);
    EXPECT_EQ(w.GemText(), std::to_string(gemAfter));
    EXPECT_EQ(log.Contains("Ok!"), c.bought);
    EXPECT_EQ(log.Contains("gem not enought"), !c.bought);
    EXPECT_EQ(trace.OfType("prefSave").size(), c.bought ? 1u : 0u) << "balance and ownership go in one save";
    // Reads the file into a separate store, which shows what was really written and not just what
    // is held in memory.
    PreferenceStore disk = w.OnDisk();
    EXPECT_EQ(disk.GetInt("gem", -1), gemAfter);
    EXPECT_EQ(disk.GetInt("Kilat", 0), c.bought ? 1 : 0);
    EXPECT_EQ(Prefs().GetString("char", "-"), "0_Brenno") << "a purchase does not choose";
  }
}

// Saves whose folder cannot be flushed after the new file went into place.
struct UnflushableFolder : SyncCalls {
  // Tells folders from files by their descriptor. File contents are flushed as usual and only the
  // folder flush fails, so the save breaks at its last step, when the new file is already in
  // place. errno is set because callers of fsync look there for the reason.
  int Fsync(int fd) override {
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EIO;
      return -1;
    }
    return SyncCalls::Fsync(fd);
  }
};

TEST(Shop, APurchaseThatStandsOnDiskIsKeptEvenIfItsFolderCannotBeFlushed) {
  ShopWorld w;
  Prefs().SetInt("gem", 200);
  Prefs().Save();
  w.OpenShop();
  UnflushableFolder calls;
  // The store keeps a pointer to a local object, so it is reset right after the purchase; left in
  // place, it would dangle once the test returns.
  Prefs().SetSyncCallsForTesting(&calls);
  LogCapture log;
  TraceCapture trace;
  w.Shop().buyChar(w.Card("1_Kilat"));
  Prefs().SetSyncCallsForTesting(nullptr);
  EXPECT_TRUE(log.Contains("Ok!"));
  EXPECT_TRUE(log.Contains("may not survive a power cut"));
  EXPECT_FALSE(log.Contains("the previous file is kept"));
  // The new file already holds 150 gems and the character. Rolling memory back to 200 here would
  // make it disagree with the disk, so this failure counts as a purchase with a warning.
  EXPECT_EQ(Prefs().GetInt("gem", -1), 150);
  EXPECT_EQ(Prefs().GetInt("Kilat", 0), 1);
  EXPECT_EQ(w.GemText(), "150");
  EXPECT_EQ(w.OnDisk().GetInt("gem", -1), 150);
  EXPECT_EQ(w.OnDisk().GetInt("Kilat", 0), 1);
  EXPECT_TRUE(trace.OfType("notice").empty()) << "the progress was saved";
}

TEST(Shop, APurchaseWhoseSaveFailsLeavesBalanceAndOwnershipAsTheyWere) {
  ShopWorld w;
  Prefs().SetInt("gem", 200);
  Prefs().Save();
  w.OpenShop();
  w.Shop().showPurchase();
  Prefs().SetFailSavesForTesting(true);
  LogCapture log;
  // Goes through the card's buy button, as a player would, which is why the list had to be opened
  // first.
  w.Tile("Kilat")->GetChild(1)->GetComponent<Button>()->Click();
  EXPECT_FALSE(log.Contains("Ok!"));
  EXPECT_EQ(Prefs().GetInt("gem", -1), 200);
  EXPECT_EQ(Prefs().GetInt("Kilat", 0), 0);
  EXPECT_EQ(w.GemText(), "200");
  // Undoing the purchase must restore just the balance and the ownership. Reloading everything
  // from disk would also lose the default choice, which so far exists only in memory.
  EXPECT_EQ(Prefs().GetString("char", "-"), "0_Brenno") << "the unsaved first-visit defaults stay";
  PreferenceStore disk = w.OnDisk();
  EXPECT_EQ(disk.GetInt("gem", -1), 200);
  // The key must be absent from the file, not merely stored as 0.
  EXPECT_FALSE(disk.HasKey("Kilat"));
  EXPECT_TRUE(log.Contains("progress could not be saved"));
  EXPECT_NE(Object::Find("SaveNotice"), nullptr) << "the player is told on screen";

  // Once saves work again the same card buys it.
  Prefs().SetFailSavesForTesting(false);
  w.Tile("Kilat")->GetChild(1)->GetComponent<Button>()->Click();
  EXPECT_EQ(w.OnDisk().GetInt("gem", -1), 150);
  EXPECT_EQ(w.OnDisk().GetInt("Kilat", 0), 1);
  EXPECT_EQ(w.GemText(), "150");
}

TEST(Shop, TappingACardShowsItsCharacterAndChoosesItOnlyWhenOwned) {
  ShopWorld w;
  w.OpenShop();
  w.Shop().showPurchase();
  // This is the button on the tile itself, which shows and chooses; buying is on the tile's child
  // button. "Sora" shares the model "Rival" with "Kilat", so the name checked below is not the
  // card's.
  w.Tile("Sora")->GetComponent<Button>()->Click();
  w.Frames(1);
  EXPECT_EQ(w.Shop().LoadedChar()->name, "Rival");
  EXPECT_EQ(Prefs().GetString("char", "-"), "0_Brenno");
  EXPECT_EQ(w.At("Hero"), nullptr) << "the previous model is gone";

  // Changes ownership behind the shop's back without reopening it, so the tap must read the stored
  // value and not one remembered from when the list was built.
  Prefs().SetInt("Sora", 1);
  w.Tile("Sora")->GetComponent<Button>()->Click();
  EXPECT_EQ(Prefs().GetString("char", "-"), "2_Sora");
  EXPECT_EQ(w.OnDisk().GetString("char", "-"), "2_Sora") << "a choice is saved at once";
}

TEST(Shop, TheCardListIsBuiltOncePerOpeningAndShowsOwnedChosenAndAffordable) {
  ShopWorld w;
  // 60 lies between the prices 50 and 120, so one card can be paid for and the other cannot. After
  // buying "Kilat" 10 gems are left, and "Sora" is then 110 short.
  Prefs().SetInt("gem", 60);
  w.OpenShop();
  EXPECT_FALSE(w.At("Canvas/Menu") == nullptr);
  w.Shop().showPurchase();
  EXPECT_FALSE(w.At("Canvas/Menu")->activeSelf());
  EXPECT_TRUE(w.At("Canvas/Purchase")->activeSelf());
  ASSERT_EQ(w.LiveTiles(), 3u);
  // What each tile shows: its price button and whether it is greyed, its mark and the gold frame.
  auto state = [&](const char* name) {
    // Finds the tile anew on each call, so the same helper works after the list is rebuilt. The
    // parts are joined in a fixed order, giving for example "buy 120 grey" or "no buy SELECTED
    // framed".
    Object* tile = w.Tile(name);
    Object* buy = tile->GetChild(1);
    std::string s = buy->activeSelf() ? "buy " + buy->GetChild(0)->GetComponent<Text>()->text : "no buy";
    if (buy->activeSelf() && buy->GetComponent<PictureWidget>()->color == ItemManager::kUnaffordableTop) s += " grey";
    if (tile->FindChild("Owned")->activeSelf()) s += " " + tile->FindChild("Owned/Label")->GetComponent<Text>()->text;
    if (tile->FindChild("Selected")->activeSelf()) s += " framed";
    return s;
  };
  EXPECT_EQ(state("Brenno"), "no buy SELECTED framed");
  EXPECT_EQ(state("Kilat"), "buy 50");
  EXPECT_EQ(state("Sora"), "buy 120 grey") << "the balance cannot pay it";

  // A purchase shows at once; a second tap on the same card never charges again.
  Button* buyKilat = w.Tile("Kilat")->GetChild(1)->GetComponent<Button>();
  buyKilat->Click();
  EXPECT_EQ(Prefs().GetInt("Kilat", 0), 1);
  EXPECT_EQ(Prefs().GetInt("gem", 0), 10);
  // No frame runs between the two clicks, so this one reaches the same button although its tile
  // already shows the character as owned.
  buyKilat->Click();
  w.Shop().buyChar(w.Card("1_Kilat"));
  EXPECT_EQ(Prefs().GetInt("gem", 0), 10) << "bought once";
  EXPECT_EQ(state("Kilat"), "no buy OWNED");
  w.Tile("Kilat")->GetComponent<Button>()->Click();
  EXPECT_EQ(state("Kilat"), "no buy SELECTED framed") << "chosen by a tap";
  EXPECT_EQ(state("Brenno"), "no buy OWNED");

  // Too few gems: the log line, and the player is told how many are missing.
  LogCapture log;
  TraceCapture trace;
  // The grey look is only a colour: the button still takes clicks, and that is how the player gets
  // to see the message.
  w.Tile("Sora")->GetChild(1)->GetComponent<Button>()->Click();
  EXPECT_TRUE(log.Contains("gem not enought"));
  ASSERT_EQ(trace.OfType("notice").size(), 1u);
  EXPECT_EQ(trace.OfType("notice")[0]["text"], "not enough gems: 110 more needed");
  EXPECT_EQ(Prefs().GetInt("gem", 0), 10);

  w.Shop().showMenu();
  w.Frames(1);
  EXPECT_TRUE(w.At("Canvas/Menu")->activeSelf());
  EXPECT_FALSE(w.At("Canvas/Purchase")->activeSelf());
  // Going back to the menu empties the list. If the old cards stayed, the next opening would show
  // six instead of three.
  EXPECT_EQ(w.LiveTiles(), 0u);
  w.Shop().showPurchase();
  w.Frames(1);
  EXPECT_EQ(w.LiveTiles(), 3u) << "one card per character";
  EXPECT_EQ(state("Kilat"), "no buy SELECTED framed");

  // The grid lays the cards out two to a row; the short last row keeps the first column.
  w.Content()->GetComponent<GridLayout>()->Arrange();
  // Tiles being destroyed are left out, so the positions are those of the three live cards in
  // order. Columns are 220 apart and rows 270, centred on zero: the first two cards share y 135,
  // and the third starts the next row at x -110.
  std::vector<Vec2> at;
  for (size_t i = 0; i < w.Content()->ChildCount(); ++i)
    if (!w.Content()->GetChild(i)->IsDestroying())
      at.push_back(w.Content()->GetChild(i)->GetComponent<RectTransform>()->anchoredPosition);
  EXPECT_EQ(at, (std::vector<Vec2>{{-110, 135}, {110, 135}, {-110, -135}}));
}

TEST(Shop, PlayStartsTheDuel) {
  ShopWorld w;
  w.OpenShop();
  w.Shop().playGame();
  w.Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Tes") << "\"tes\" reaches the duel scene";
}

TEST(Shop, LabelsShowStoredIntsAndSkinsFollowTheStoredIndex) {
  {
    // The inner block ends this world before the cases below build their own.
    ShopWorld w;
    Prefs().SetInt("gem", 35);
    w.Load("Menu");
    w.Frames(1);
    EXPECT_EQ(w.At("Canvas/Gems")->GetComponent<Text>()->text, "35");
    EXPECT_EQ(w.At("Canvas/Never")->GetComponent<Text>()->text, "0") << "a key never stored shows 0";
    // The scene is not reloaded, so the label must read the stored value again while it is
    // showing.
    Prefs().SetInt("gem", 45);  // gems paid while the label is up
    w.Frames(1);
    EXPECT_EQ(w.At("Canvas/Gems")->GetComponent<Text>()->text, "45");
  }
  struct Case {
    int stored;  // -1: never stored
    bool plain, striped;
    bool reported;
  };
  // There are two skins, at index 0 and 1, and a missing key counts as 0. Index 2 is one past the
  // end and -3 is below the start: both must hide the two skins and be reported. -1 serves as the
  // marker for "never stored", so it cannot be tried as a stored value.
  const Case cases[] = {{-1, true, false, false}, {1, false, true, false}, {2, false, false, true}, {-3, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ShopWorld w;
    if (c.stored != -1) Prefs().SetInt("curSkin", c.stored);
    // Opened before the shop, because the skin is picked, and a bad index logged, while the scene
    // opens.
    LogCapture log;
    w.OpenShop();
    EXPECT_EQ(w.At("Model/Plain")->activeSelf(), c.plain);
    EXPECT_EQ(w.At("Model/Striped")->activeSelf(), c.striped);
    EXPECT_EQ(log.Contains("out of range"), c.reported);
  }
}

}  // namespace
}  // namespace rf::test
