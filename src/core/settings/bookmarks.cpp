/*
 * Keeps the history of viewed preparations and the favourites as vectors of ids, stores them as
 * comma-separated text in the settings store and checks them against table b. History keeps the
 * most recent visit first, with a cursor that Back, Forward and StepTo move and Add resets to 0.
 * Favourites keeps the user's order. Decode refuses a whole value when any item fails, and the
 * Load functions turn that refusal into an empty list.
 */
#include "settings/bookmarks.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace orv {

namespace {

// Accepts only the whole text as a decimal integer: "12" passes, while "", " 12", "12x" and "+12"
// fail. A leading minus parses, and the callers reject ids below 1.
bool ParseInt64(std::string_view s, std::int64_t& out) {
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Every separator splits, so empty items stay: "1,,2" gives "1", "", "2", and "1," ends with an
// empty item. Either Decode refuses such an item.
std::vector<std::string_view> Items(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return out;
}

// The ids among `ids` that still have a row in b.
std::set<std::int64_t> Existing(Database& db, const std::vector<std::int64_t>& ids) {
    std::set<std::int64_t> out;
    // One statement, reset and rebound for each id.
    Statement st = db.Prepare("select 1 from b where id = ?1");
    for (std::int64_t id : ids) {
        st.Reset();
        st.Bind(1, id);
        if (st.Step())
            out.insert(id);
    }
    return out;
}

}  // namespace

bool History::Add(std::int64_t id, std::int64_t when) {
    // cursor_ > 0 marks the entry a Back or Forward step reached, so opening it is not a visit and
    // the cursor stays for the next step. Example: with entries 5,3,7 and the cursor on 3, Add(3)
    // returns false, while Add(9) gives 9,5,3,7 with the cursor at 0.
    if (cursor_ < entries_.size() && entries_[cursor_].id == id && cursor_ > 0)
        return false;  // the page a back/forward step opened
    // Every other call restarts back/forward from the newest entry, even when the refresh below
    // changes nothing.
    cursor_ = 0;
    if (!entries_.empty() && entries_.front().id == id) {
        if (entries_.front().when == when)
            return false;
        entries_.front().when = when;
        return true;
    }
    // Each preparation once: its earlier visit gives way to this one.
    std::erase_if(entries_, [id](const HistoryEntry& e) { return e.id == id; });
    entries_.insert(entries_.begin(), HistoryEntry{id, when});
    // Trimming drops the oldest entries, which sit at the end.
    if (entries_.size() > kLimit)
        entries_.resize(kLimit);
    return true;
}

std::optional<std::int64_t> History::Back() {
    // A higher index is an older entry. On an empty list cursor_+1 is 1, which is not below a size
    // of 0, so the result is nullopt.
    if (cursor_ + 1 >= entries_.size())
        return std::nullopt;
    return entries_[++cursor_].id;
}

std::optional<std::int64_t> History::Forward() {
    if (cursor_ == 0 || entries_.empty())
        return std::nullopt;
    return entries_[--cursor_].id;
}

// An index past the end is ignored.
void History::StepTo(size_t index) {
    if (index < entries_.size())
        cursor_ = index;
}

bool History::DropMissing(Database& db) {
    std::vector<std::int64_t> ids;
    for (const HistoryEntry& e : entries_)
        ids.push_back(e.id);
    const std::set<std::int64_t> alive = Existing(db, ids);
    std::vector<HistoryEntry> kept;
    size_t cursor = 0;
    // The new cursor is the kept position of the last surviving entry at or before the old cursor:
    // the old entry itself or the nearest newer one, and 0 when there is none. Example: a,b,c,d
    // with the cursor on c, with b and c gone, keeps a,d with the cursor 0, on a.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!alive.count(entries_[i].id))
            continue;
        if (i <= cursor_)
            cursor = kept.size();
        kept.push_back(entries_[i]);
    }
    const bool changed = kept.size() != entries_.size();
    entries_ = std::move(kept);
    // The min keeps the cursor inside the list; an emptied list goes back to 0.
    cursor_ = entries_.empty() ? 0 : std::min(cursor, entries_.size() - 1);
    return changed;
}

std::string History::Encode() const {
    std::string out;
    for (const HistoryEntry& e : entries_) {
        if (!out.empty())
            out += ',';
        // Example: entry 42 at 100, then entry 7 at 90, gives "42:100,7:90".
        out += std::to_string(e.id) + ':' + std::to_string(e.when);
    }
    return out;
}

std::optional<History> History::Decode(std::string_view text) {
    History h;
    if (text.empty())
        return h;
    for (std::string_view item : Items(text, ',')) {
        const size_t colon = item.find(':');
        HistoryEntry e;
        // A malformed item, a non-positive id, or any item arriving once kLimit entries are stored
        // refuses the whole value. The time may be any integer.
        if (colon == std::string_view::npos || !ParseInt64(item.substr(0, colon), e.id) ||
            !ParseInt64(item.substr(colon + 1), e.when) || e.id <= 0 || h.entries_.size() >= kLimit)
            return std::nullopt;
        // A list kept by an older build may hold a preparation several times: the most recent
        // visit stays.
        if (std::any_of(h.entries_.begin(), h.entries_.end(),
                        [&e](const HistoryEntry& seen) { return seen.id == e.id; }))
            continue;
        h.entries_.push_back(e);
    }
    return h;
}

bool Favourites::Toggle(std::int64_t id) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it != ids_.end()) {
        ids_.erase(it);
        return false;
    }
    // A full list drops its first id, the top of the user's order, to make room.
    if (ids_.size() >= kLimit)
        ids_.erase(ids_.begin());
    ids_.push_back(id);
    return true;
}

bool Favourites::Contains(std::int64_t id) const {
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void Favourites::RemoveAt(size_t index) {
    if (index < ids_.size())
        ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool Favourites::Move(size_t index, int delta) {
    if (index >= ids_.size())
        return false;
    // delta is added as it is and the two entries swap: a delta of 2 exchanges with the entry two
    // places away and does not shift the ones between.
    const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(index) + delta;
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(ids_.size()))
        return false;
    std::swap(ids_[index], ids_[static_cast<size_t>(to)]);
    return true;
}

bool Favourites::DropMissing(Database& db) {
    const std::set<std::int64_t> alive = Existing(db, ids_);
    const size_t before = ids_.size();
    // The remaining ids keep their order.
    std::erase_if(ids_, [&](std::int64_t id) { return !alive.count(id); });
    return ids_.size() != before;
}

std::string Favourites::Encode() const {
    std::string out;
    for (std::int64_t id : ids_) {
        if (!out.empty())
            out += ',';
        out += std::to_string(id);
    }
    return out;
}

std::optional<Favourites> Favourites::Decode(std::string_view text) {
    Favourites f;
    if (text.empty())
        return f;
    for (std::string_view item : Items(text, ',')) {
        std::int64_t id = 0;
        // As in History::Decode, one bad item, a non-positive id, or an item after kLimit distinct
        // ids refuses the whole value; repeated ids are skipped.
        if (!ParseInt64(item, id) || id <= 0 || f.ids_.size() >= kLimit)
            return std::nullopt;
        if (!f.Contains(id))
            f.ids_.push_back(id);
    }
    return f;
}

History LoadHistory(SettingsStore& store) {
    // A missing key reads as "", which decodes to an empty history, and a value Decode refuses
    // gives an empty one too; either way the cursor starts at 0.
    return History::Decode(store.GetKey(kHistoryKey, "")).value_or(History{});
}

void SaveHistory(SettingsStore& store, const History& history) {
    store.SetKey(kHistoryKey, history.Encode());
}

Favourites LoadFavourites(SettingsStore& store) {
    return Favourites::Decode(store.GetKey(kFavouritesKey, "")).value_or(Favourites{});
}

void SaveFavourites(SettingsStore& store, const Favourites& favourites) {
    store.SetKey(kFavouritesKey, favourites.Encode());
}

std::vector<std::string> PreparationNames(Database& db, const std::vector<std::int64_t>& ids,
                                          const std::string& nameColumn) {
    std::map<std::int64_t, std::string> names;
    Statement st = db.Prepare("select " + nameColumn + " from b where id = ?1");
    for (std::int64_t id : ids) {
        // Each distinct id is looked up once. Repeats in ids reuse the stored name and still get
        // their own place in the result.
        if (names.count(id))
            continue;
        st.Reset();
        st.Bind(1, id);
        // An id with no row in b gets "".
        names[id] = st.Step() ? st.ColumnText(0) : std::string();
    }
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (std::int64_t id : ids)
        out.push_back(names[id]);
    return out;
}

}  // namespace orv
