/*
 * Tests the two lists of preparation ids kept in the settings. History keeps each id once, newest
 * first, with its visit time, and steps Back and Forward through the list. Favourites toggles ids
 * in the order they were added and lets them be moved. Both lists encode to comma-separated text,
 * and Decode rejects a malformed value as a whole. The last test saves both lists through
 * SettingsStore, deletes a row, reopens the database and drops the ids whose rows are gone.
 */
#include <gtest/gtest.h>

#include "db/database.h"
#include "settings/bookmarks.h"
#include "support/fixture_reference.h"

using namespace orv;
using orv::test::FixtureReference;

namespace {
// Flattens the entries into their ids in list order, so one vector comparison checks both order
// and membership.
std::vector<std::int64_t> Ids(const History& h) {
    std::vector<std::int64_t> out;
    for (const HistoryEntry& e : h.Entries())
        out.push_back(e.id);
    return out;
}
}  // namespace

TEST(History, OrderLimitAndEachPreparationOnce) {
    History h;
    EXPECT_TRUE(h.Add(1, 100));
    EXPECT_TRUE(h.Add(2, 101));
    EXPECT_TRUE(h.Add(2, 102));  // the same again: only its time
    // The same id with the same time changes nothing, so Add reports false.
    EXPECT_FALSE(h.Add(2, 102));
    EXPECT_TRUE(h.Add(3, 103));
    EXPECT_TRUE(h.Add(1, 104));  // seen before: moves to the top, its old entry goes
    EXPECT_EQ(Ids(h), (std::vector<std::int64_t>{1, 3, 2}));
    EXPECT_EQ(h.Entries()[0].when, 104);
    EXPECT_EQ(h.Entries()[2].when, 102);
    // Going back and forth between two preparations keeps two entries, not a long trail.
    for (int i = 0; i < 7; ++i) {
        h.Add(7, 200 + 2 * i);
        h.Add(8, 201 + 2 * i);
    }
    // Eight was added last (time 213) and seven just before (212); the earlier entries 1, 3, 2
    // keep their order below them.
    EXPECT_EQ(Ids(h), (std::vector<std::int64_t>{8, 7, 1, 3, 2}));

    for (int id = 10; id < 10 + 150; ++id)
        h.Add(id, 200 + id);
    // The front and back asserts hold only with a limit of 100: ids 60 to 159 stay, and everything
    // older, the first five included, falls off the end.
    ASSERT_EQ(h.Entries().size(), History::kLimit);
    EXPECT_EQ(h.Entries().front().id, 159);
    EXPECT_EQ(h.Entries().back().id, 60);
}

TEST(History, BackAndForwardLikeABrowser) {
    History h;
    for (int id : {1, 2, 3})
        h.Add(id, id);
    // Nothing has been stepped back yet, so Forward has nowhere to go.
    EXPECT_EQ(h.Forward(), std::nullopt);
    EXPECT_EQ(h.Back(), 2);
    EXPECT_FALSE(h.Add(2, 50));  // the page the step opened is no new visit
    EXPECT_EQ(h.Back(), 1);
    EXPECT_EQ(h.Back(), std::nullopt);
    EXPECT_EQ(h.Forward(), 2);
    EXPECT_EQ(h.Forward(), 3);
    EXPECT_EQ(h.Forward(), std::nullopt);
    h.Back();
    EXPECT_TRUE(h.Add(7, 60));  // a new page after a step back starts from the top again
    // The new id goes on top and nothing below it is cut. Back then lands on 3, so stepping starts
    // again from the new top.
    EXPECT_EQ(Ids(h), (std::vector<std::int64_t>{7, 3, 2, 1}));
    EXPECT_EQ(h.Back(), 3);
}

TEST(History, EncodingAndCorruptValues) {
    History h;
    h.Add(5, 1000);
    h.Add(9, 2000);
    // Each entry is written as id:time, newest first, with commas between entries.
    EXPECT_EQ(h.Encode(), "9:2000,5:1000");
    ASSERT_TRUE(History::Decode(h.Encode()));
    EXPECT_EQ(History::Decode(h.Encode())->Entries(), h.Entries());
    // A list saved by an older build with repeats keeps each preparation's latest visit.
    EXPECT_EQ(History::Decode("7:50,6:40,7:30,6:20,5:10")->Encode(), "7:50,6:40,5:10");
    // Any malformed entry makes Decode return an empty optional, never a partial list: text, a
    // missing part, a negative id, an empty item, a trailing space or non-ASCII.
    for (const char* bad : {"9:2000,x", "9", "9:", ":5", "-3:5", "9:2000,,5:1", "1:2 ", "абв"})
        EXPECT_FALSE(History::Decode(bad)) << bad;
    // Builds "1:1,2:1,…,101:1", one entry past the limit, which Decode refuses.
    std::string tooLong;
    for (int i = 1; i <= 101; ++i)
        tooLong += (i > 1 ? "," : "") + std::to_string(i) + ":1";
    EXPECT_FALSE(History::Decode(tooLong));
}

TEST(Favourites, ToggleMoveRemoveAndEncoding) {
    Favourites f;
    // Toggle returns true when it adds the id and false when it removes it.
    EXPECT_TRUE(f.Toggle(3));
    EXPECT_TRUE(f.Toggle(1));
    EXPECT_TRUE(f.Toggle(2));
    EXPECT_FALSE(f.Toggle(1));  // removed
    EXPECT_TRUE(f.Toggle(1));   // back, at the end
    EXPECT_EQ(f.Encode(), "3,2,1");
    // Move shifts the entry at an index by the given step. Moving the first entry up or the last
    // one down leaves the range, returns false and changes nothing.
    EXPECT_TRUE(f.Move(2, -1));
    EXPECT_FALSE(f.Move(0, -1));
    EXPECT_FALSE(f.Move(2, 1));
    EXPECT_EQ(f.Encode(), "3,1,2");
    f.RemoveAt(0);
    EXPECT_EQ(f.Encode(), "1,2");
    // Repeated ids keep their first place; empty items, other separators, zero and text fail.
    EXPECT_EQ(Favourites::Decode("4,4,7")->Encode(), "4,7");
    for (const char* bad : {"4,,7", "4;7", "0", "x"})
        EXPECT_FALSE(Favourites::Decode(bad)) << bad;
}

TEST(Bookmarks, PersistInTheSettingsAndDropDeletedRows) {
    FixtureReference fx;
    fx.Add({{1, "Аспирин", ""}, {2, "Нурофен", ""}, {3, "Но-шпа", ""}});
    {
        Database db(fx.path());
        SettingsStore store(db);
        History h = LoadHistory(store);
        EXPECT_TRUE(h.Entries().empty());
        for (int id : {1, 2, 3})
            h.Add(id, 100 + id);
        SaveHistory(store, h);
        Favourites f;
        f.Toggle(3);
        f.Toggle(1);
        SaveFavourites(store, f);
    }
    fx.Exec("delete from b where id = 3");
    Database db(fx.path());
    SettingsStore store(db);
    History h = LoadHistory(store);
    EXPECT_EQ(Ids(h), (std::vector<std::int64_t>{3, 2, 1}));
    // DropMissing returns true when it removed ids that no longer have a row in b.
    EXPECT_TRUE(h.DropMissing(db));
    EXPECT_EQ(Ids(h), (std::vector<std::int64_t>{2, 1}));
    Favourites f = LoadFavourites(store);
    EXPECT_EQ(f.Encode(), "3,1");
    EXPECT_TRUE(f.DropMissing(db));
    EXPECT_EQ(f.Encode(), "1");
    // Names come back in the order asked for, with an empty string for the deleted id 3.
    EXPECT_EQ(PreparationNames(db, {2, 3, 1}, "pname"),
              (std::vector<std::string>{"Нурофен", "", "Аспирин"}));

    // A damaged value reads as the empty list.
    store.SetKey(kHistoryKey, "2:1,oops");
    store.SetKey(kFavouritesKey, "1,,");
    // A value that fails to decode loads as an empty list, not as an error.
    EXPECT_TRUE(LoadHistory(store).Entries().empty());
    EXPECT_TRUE(LoadFavourites(store).Ids().empty());
}
