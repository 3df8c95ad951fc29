/*
 * Keeps a query result in memory as a cursor that can move, look up, read and edit rows, and
 * writes changes back to one base table by key. Rows come either all at once on the program's
 * connection, or in batches from a ListLoader on its own connection; Pull and Absorb take those
 * batches as callers reach further. A keyed set reads only its light columns and fetches the whole
 * row by key on demand, caching the last one. LastAhead can show the final rows, read in reverse
 * order, as tail_ before loading ends. While inTail_ holds, pos_ indexes tail_ rather than rows_,
 * and MergeTail or LeaveTail return to rows_, each bumping generation_. Edits run Insert or Edit,
 * then SetField, then Post or Cancel.
 */
#include "db/dataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "db/jet_like.h"
#include "db/reversed_order.h"
#include "db/russian_collation.h"
#include "util/cp1251.h"
#include "util/error.h"
#include "util/text.h"

namespace orv {
namespace {

// The identifier is placed between double quotes exactly as given.
std::string Quote(const std::string& ident) {
    return "\"" + ident + "\"";
}

bool SameName(const std::string& a, const std::string& b) {
    // Strings of different lengths never match. Otherwise bytes are compared after std::tolower,
    // so "Name" equals "NAME".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "... from <name> ..." -> name; the data sets edit one table each.
std::string TableFromSql(const std::string& sql) {
    // Only " from " with a space on each side is found; lowering the text makes FROM match too.
    // The name ends at the first character that is not a letter, digit or underscore. Example:
    // "select * from  Drugs where x" gives "Drugs". A quoted name, or a line break before from,
    // gives an empty string.
    std::string lower = LowerText(sql);
    size_t at = lower.find(" from ");
    if (at == std::string::npos)
        return {};
    size_t b = at + 6;
    while (b < sql.size() && sql[b] == ' ')
        ++b;
    size_t e = b;
    while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_'))
        ++e;
    return sql.substr(b, e - b);
}

bool PrefixEquals(std::string_view value, std::string_view prefix, bool ci) {
    if (!ci)
        return value.substr(0, prefix.size()) == prefix;
    // DecodeUtf8 advances i and j by one code point each, so prefixes of different byte lengths
    // compare correctly. Example: "Аспирин" with the prefix "асп" matches.
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= value.size())
            return false;
        if (FoldCase(DecodeUtf8(value, i)) != FoldCase(DecodeUtf8(prefix, j)))
            return false;
    }
    return true;
}

bool TextEquals(std::string_view a, std::string_view b, bool ci) {
    if (!ci)
        return a == b;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (FoldCase(DecodeUtf8(a, i)) != FoldCase(DecodeUtf8(b, j)))
            return false;
    }
    // Equal only if both strings run out together; a shorter one that is a prefix of the other is
    // unequal.
    return i == a.size() && j == b.size();
}

bool ValuesEqual(const Value& a, const Value& b) {
    // NULL equals only NULL.
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    auto num = [](const Value& v, double& out) {
        if (auto* i = std::get_if<std::int64_t>(&v)) {
            out = static_cast<double>(*i);
            return true;
        }
        if (auto* d = std::get_if<double>(&v)) {
            out = *d;
            return true;
        }
        return false;
    };
    double x, y;
    // Numbers compare as double, so 3 and 3.0 are equal. Any other pair compares by its text, so
    // the integer 3 and the string "3" match too.
    if (num(a, x) && num(b, y))
        return x == y;
    return ValueToText(a) == ValueToText(b);
}

// The current row of a stepped statement, its first `columns` columns.
std::vector<Value> RowOf(Statement& st, std::size_t columns) {
    std::vector<Value> row;
    row.reserve(columns);
    for (int i = 0; i < static_cast<int>(columns); ++i)
        row.push_back(st.Column(i));
    return row;
}

}  // namespace

DataSet::~DataSet() = default;

void DataSet::SetBatchRows(int first, int batch) {
    // Negative first-batch sizes become 0 and batch sizes below 1 become 1. Example: (-5, 0) gives
    // 0 and 1.
    firstRows_ = std::max(0, first);
    batchRows_ = std::max(1, batch);
}

void DataSet::Absorb(bool wait) const {
    try {
        // Take returns true once the loader has finished. On a failure, loading is marked over and
        // the tail dropped before the error is rethrown, so pos_ indexes rows_ again.
        loading_ = !loader_->Take(rows_, wait);
    } catch (...) {
        loading_ = false;
        LeaveTail();
        throw;
    }
    if (!loading_)
        MergeTail();
}

void DataSet::MergeTail() const {
    if (!inTail_)
        return;
    const int keyCol = ColumnIndex(key_);
    const auto size = static_cast<int>(rows_.size());
    int at = -1;
    if (keyCol >= 0) {
        const Value key = tail_[static_cast<size_t>(pos_)][static_cast<size_t>(keyCol)];
        auto keyAt = [&](int r) {
            return ValuesEqual(rows_[static_cast<size_t>(r)][static_cast<size_t>(keyCol)], key);
        };
        // Where it stands when the tail is the end of the list; else wherever the key is.
        const int expected = size - static_cast<int>(tail_.size()) + pos_;
        if (expected >= 0 && expected < size && keyAt(expected))
            at = expected;
        for (int r = size - 1; at < 0 && r >= 0; --r) {
            if (keyAt(r))
                at = r;
        }
    }
    inTail_ = false;
    tail_.clear();
    ++generation_;
    pos_ = at >= 0 ? at : std::max(0, size - 1);  // a row gone meanwhile: the last one
}

void DataSet::LeaveTail() const {
    if (!inTail_)
        return;
    inTail_ = false;
    tail_.clear();
    ++generation_;
    // Unlike MergeTail, the position is not kept; it goes to the first row.
    pos_ = 0;
}

const std::vector<Value>& DataSet::CurrentRow() const {
    return inTail_ ? tail_[static_cast<size_t>(pos_)] : rows_[static_cast<size_t>(pos_)];
}

void DataSet::Pull(int rows) const {
    // A negative count means every row. The call blocks until enough rows have arrived or loading
    // ends.
    while (loading_ && (rows < 0 || static_cast<int>(rows_.size()) < rows))
        Absorb(true);
    if (rows < 0)
        MergeTail();  // a tail shown after the last rows came
}

int DataSet::RecordCount() const {
    Pull(-1);
    return static_cast<int>(rows_.size());
}

int DataSet::LoadedCount() const {
    // Takes only what has already arrived, without waiting.
    if (loading_)
        Absorb(false);
    return static_cast<int>(inTail_ ? tail_.size() : rows_.size());
}

bool DataSet::Loading() const {
    // Called for its side effect: taking finished batches updates loading_.
    LoadedCount();
    return loading_;
}

// Takes effect at the next Open.
void DataSet::SetKeyed(std::vector<std::string> lightColumns, std::string table, std::string key) {
    keyed_ = true;
    lightColumns_ = std::move(lightColumns);
    table_ = std::move(table);
    key_ = std::move(key);
}

void DataSet::SetTable(std::string table, std::string key) {
    table_ = std::move(table);
    key_ = std::move(key);
}

void DataSet::SetSql(std::string sql) {
    Close();
    sql_ = std::move(sql);
}

void DataSet::Close() {
    // The loader is stopped but kept, so the next Open reuses it.
    if (loader_)
        loader_->Stop();
    loading_ = false;
    active_ = false;
    inTail_ = false;
    tail_.clear();
    ++generation_;
    columns_.clear();
    rows_.clear();
    pos_ = 0;
    eof_ = bof_ = true;
    state_ = EditState::Browse;
    pending_.clear();
    cachedKey_.reset();
    cachedRow_.clear();
}

void DataSet::Open() {
    Close();
    std::string sql = sql_;
    if (keyed_) {
        std::string cols;
        for (const auto& c : lightColumns_)
            cols += (cols.empty() ? "" : ", ") + Quote(c);
        // Example: light columns a and b give select "a", "b" from (…). The prefix is kept for
        // LastAhead.
        lightSelect_ = "select " + cols + " from (";
        sql = lightSelect_ + sql_ + ")";
    }
    // A connection of its own sees only what is committed: inside a transaction of ours the
    // rows are read here, as they stand in it.
    const std::string& path = db_->Path();
    if ((keyed_ || background_) && !path.empty() && path != ":memory:" &&
        sqlite3_get_autocommit(db_->Handle())) {
        if (!loader_)
            loader_ = std::make_unique<ListLoader>(path);
        loader_->Start(sql, static_cast<size_t>(firstRows_), static_cast<size_t>(batchRows_));
        columns_ = loader_->Columns();
        active_ = true;
        // Takes whatever rows are ready without waiting, then positions on the first.
        Absorb(false);
        First();
        return;
    }
    // A set that is neither keyed nor background, an in-memory database, or an open transaction
    // reads every row here at once.
    Statement st = db_->Prepare(sql);
    std::vector<std::string> names;
    for (int i = 0; i < st.ColumnCount(); ++i)
        names.push_back(st.ColumnName(i));
    std::vector<std::vector<Value>> rows;
    while (st.Step())
        rows.push_back(RowOf(st, names.size()));
    columns_ = std::move(names);
    rows_ = std::move(rows);
    active_ = true;
    First();
}

void DataSet::SetRecNo(int row) {
    if (inTail_) {
        pos_ = std::clamp(row, 0, static_cast<int>(tail_.size()) - 1);
        eof_ = bof_ = false;
        return;
    }
    Pull(row + 1);
    // With no rows, the position and the eof/bof flags are left as they were.
    if (rows_.empty())
        return;
    pos_ = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    eof_ = bof_ = false;
}

void DataSet::First() {
    LeaveTail();
    pos_ = 0;
    bof_ = true;
    // On an empty set, bof and eof are both true.
    eof_ = rows_.empty();
}

void DataSet::Last() {
    Pull(-1);
    pos_ = rows_.empty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

void DataSet::LastAhead() {
    if (!inTail_ && loading_)
        Absorb(false);
    if (inTail_) {
        pos_ = static_cast<int>(tail_.size()) - 1;
        eof_ = true;
        bof_ = false;
        return;
    }
    // ReversedOrderSql returns empty when it cannot reverse the query; Last then waits for the
    // whole list instead.
    const std::string reversed = loading_ && keyed_ ? ReversedOrderSql(sql_) : std::string();
    if (reversed.empty()) {
        Last();
        return;
    }
    // The program's connection sees what the reader's saw unless a packet came in between;
    // merging goes by key, so such a row costs only its place.
    Statement st = db_->Prepare(lightSelect_ + reversed + ") limit " +
                                std::to_string(std::max(firstRows_, 1)));
    // The limit is the first-batch size, with at least one row.
    std::vector<std::vector<Value>> tail;
    while (st.Step())
        tail.push_back(RowOf(st, columns_.size()));
    if (tail.empty()) {
        Last();
        return;
    }
    // Rows read in reverse are turned back to list order, and the cursor goes to the last of them.
    std::reverse(tail.begin(), tail.end());
    tail_ = std::move(tail);
    inTail_ = true;
    ++generation_;
    pos_ = static_cast<int>(tail_.size()) - 1;
    eof_ = true;
    bof_ = false;
    if (!loading_)
        MergeTail();  // the rest came while the tail was read
}

void DataSet::Next() {
    bof_ = false;
    // Loads until the row after the current one exists, if it does. Example: pos_ 9 needs 11 rows,
    // indexes 0 to 10. Inside the tail nothing is loaded, and its last row sets eof.
    if (!inTail_)
        Pull(pos_ + 2);
    const auto size = static_cast<int>(inTail_ ? tail_.size() : rows_.size());
    if (pos_ + 1 < size) {
        ++pos_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void DataSet::Prior() {
    if (inTail_ && pos_ == 0)
        Pull(-1);  // the rows before the tail
    eof_ = false;
    if (pos_ > 0) {
        --pos_;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

int DataSet::ColumnIndex(const std::string& column) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (SameName(columns_[i], column))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> DataSet::ColumnNames() const {
    if (!keyed_ || rows_.empty())
        return keyed_ && !table_.empty() ? db_->TableColumns(table_) : columns_;
    std::vector<std::string> names;
    for (const auto& [k, v] : FullRow())
        names.push_back(k);
    return names;
}

bool DataSet::HasColumn(const std::string& column) const {
    if (ColumnIndex(column) >= 0)
        return true;
    if (!keyed_)
        return false;
    for (const auto& c : db_->TableColumns(table_)) {
        if (SameName(c, column))
            return true;
    }
    return false;
}

bool DataSet::Locate(const std::string& column, const Value& value, LocateOptions options) {
    int col = ColumnIndex(column);
    if (col < 0)
        throw Error("Поле «" + column + "» не найдено");
    const bool textual = std::holds_alternative<std::string>(value);
    const std::string text = textual ? std::get<std::string>(value) : std::string();
    // Scans from the first row and loads further rows as it goes, so a miss waits for the whole
    // list.
    for (int r = 0;; ++r) {
        if (r >= static_cast<int>(rows_.size())) {
            Pull(r + 1);  // the rows further on, while they are being read
            if (r >= static_cast<int>(rows_.size()))
                break;
        }
        const Value& v = rows_[static_cast<size_t>(r)][static_cast<size_t>(col)];
        bool hit;
        // Text against text compares whole or, with partialKey, as a prefix, both optionally
        // case-insensitive. Text against a number matches only when the text is an integer: "42"
        // finds 42 and 42.0, but "4.2" finds nothing. Other values go through ValuesEqual.
        if (options.partialKey && textual) {
            hit = !IsNull(v) && PrefixEquals(ValueToText(v), text, options.caseInsensitive);
        } else if (textual && !std::holds_alternative<std::int64_t>(v) &&
                   !std::holds_alternative<double>(v)) {
            hit = !IsNull(v) && TextEquals(ValueToText(v), text, options.caseInsensitive);
        } else if (textual) {
            int n;
            hit = IsIntegerText(text) &&
                  (n = ValueToIntDef(text, 0), ValuesEqual(v, static_cast<std::int64_t>(n)));
        } else {
            hit = ValuesEqual(v, value);
        }
        if (hit) {
            LeaveTail();
            SetRecNo(r);
            return true;
        }
    }
    return false;
}

void DataSet::RequireRow() const {
    // Only rows_ is checked, not tail_.
    if (!active_)
        throw Error("Набор данных закрыт");
    if (rows_.empty())
        throw Error("Нет текущей записи");
}

const std::map<std::string, Value>& DataSet::FullRow() const {
    int keyCol = ColumnIndex(key_);
    const Value& key = CurrentRow()[static_cast<size_t>(keyCol)];
    // The row is fetched again only when the current key differs from the cached one. A key with
    // no table row caches an empty map.
    if (!cachedKey_ || !ValuesEqual(*cachedKey_, key)) {
        cachedRow_.clear();
        Statement st =
            db_->Prepare("select * from " + Quote(table_) + " where " + Quote(key_) + " = ?");
        st.Bind(1, key);
        if (st.Step()) {
            for (int i = 0; i < st.ColumnCount(); ++i)
                cachedRow_[st.ColumnName(i)] = st.Column(i);
        }
        cachedKey_ = key;
    }
    return cachedRow_;
}

Value DataSet::Field(const std::string& column) const {
    RequireRow();
    // A loaded column is read first; otherwise a keyed set falls back to the full row, matching
    // names without regard to case.
    int col = ColumnIndex(column);
    if (col >= 0)
        return CurrentRow()[static_cast<size_t>(col)];
    if (keyed_ && ColumnIndex(key_) >= 0) {
        for (const auto& [name, v] : FullRow()) {
            if (SameName(name, column))
                return v;
        }
    }
    throw Error("Поле «" + column + "» не найдено");
}

std::string DataSet::TextAt(int row, const std::string& column) const {
    int col = ColumnIndex(column);
    if (inTail_) {
        if (col < 0 || row < 0 || row >= static_cast<int>(tail_.size()))
            return {};
        return ValueToText(tail_[static_cast<size_t>(row)][static_cast<size_t>(col)]);
    }
    // Loads up to the requested row; an unknown column or a row out of range gives empty text.
    if (row >= 0)
        Pull(row + 1);
    if (col < 0 || row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    return ValueToText(rows_[static_cast<size_t>(row)][static_cast<size_t>(col)]);
}

std::string DataSet::AsText(const std::string& column) const {
    return ValueToText(Field(column));
}

std::int64_t DataSet::AsInteger(const std::string& column) const {
    Value v = Field(column);
    if (auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    // Any other type goes through ValueToIntDef with 0 as the fallback.
    return ValueToIntDef(v, 0);
}

double DataSet::AsDate(const std::string& column) const {
    Value v = Field(column);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    // Only numbers convert; text or NULL gives 0.0.
    return 0.0;
}

std::string DataSet::BaseTable() const {
    // An explicit table wins over the name found in the SQL.
    std::string t = table_.empty() ? TableFromSql(sql_) : table_;
    if (t.empty())
        throw Error("Набор данных нельзя изменять: не известна таблица");
    return t;
}

void DataSet::Insert() {
    if (!active_)
        throw Error("Набор данных закрыт");
    // Loading first makes the row appended by Post come after every loaded row.
    Pull(-1);  // the new row goes after the last one
    state_ = EditState::Insert;
    pending_.clear();
}

void DataSet::Edit() {
    RequireRow();
    if (inTail_)
        Pull(-1);  // the edit is made to the row of the whole list
    state_ = EditState::Edit;
    pending_.clear();
}

void DataSet::SetField(const std::string& column, const Value& v) {
    if (state_ == EditState::Browse)
        throw Error("Набор данных не в режиме правки");
    // Names are not checked until Post; setting a column again replaces the earlier value.
    pending_[column] = v;
}

void DataSet::Cancel() {
    state_ = EditState::Browse;
    pending_.clear();
}

void DataSet::Post() {
    if (state_ == EditState::Browse)
        return;
    const std::string table = BaseTable();
    std::vector<Value> binds;
    std::string sql;
    if (state_ == EditState::Insert) {
        std::string cols, marks;
        // pending_ is a map, so columns follow its order. An insert with no fields uses default
        // values.
        for (const auto& [c, v] : pending_) {
            cols += (cols.empty() ? "" : ", ") + Quote(c);
            marks += marks.empty() ? "?" : ", ?";
            binds.push_back(v);
        }
        sql = cols.empty()
                  ? "insert into " + Quote(table) + " default values"
                  : "insert into " + Quote(table) + " (" + cols + ") values (" + marks + ")";
    } else {
        // An edit that set nothing writes nothing and returns to browsing.
        if (pending_.empty()) {
            Cancel();
            return;
        }
        std::string sets;
        for (const auto& [c, v] : pending_) {
            sets += (sets.empty() ? "" : ", ") + Quote(c) + " = ?";
            binds.push_back(v);
        }
        int keyCol = ColumnIndex(key_);
        if (keyCol < 0)
            throw Error("Набор данных нельзя изменять: нет ключевого поля " + key_);
        // The key comes from the loaded row, so the update finds the row as it was read.
        binds.push_back(rows_[static_cast<size_t>(pos_)][static_cast<size_t>(keyCol)]);
        sql = "update " + Quote(table) + " set " + sets + " where " + Quote(key_) + " = ?";
    }
    Statement st = db_->Prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i)
        st.Bind(static_cast<int>(i) + 1, binds[i]);
    // If the write throws, the state and pending values stay as they were, so the edit can be
    // retried or cancelled.
    st.Step();

    // Reflect the change in the loaded result.
    auto apply = [this](std::vector<Value>& row) {
        for (const auto& [c, v] : pending_) {
            int col = ColumnIndex(c);
            if (col >= 0)
                row[static_cast<size_t>(col)] = v;
        }
    };
    if (state_ == EditState::Insert) {
        // Columns not set stay Null in the loaded row, even when the table fills them in, for
        // example a generated key.
        std::vector<Value> row(columns_.size(), Value{Null{}});
        apply(row);
        rows_.push_back(std::move(row));
        SetRecNo(RecordCount() - 1);
    } else {
        apply(rows_[static_cast<size_t>(pos_)]);
    }
    // Dropping the cache makes the next FullRow read the changed row again.
    cachedKey_.reset();
    state_ = EditState::Browse;
    pending_.clear();
}

void DataSet::Delete() {
    RequireRow();
    // Loading first merges any tail, so pos_ indexes rows_ and the key below comes from the whole
    // list.
    Pull(-1);
    const std::string table = BaseTable();
    int keyCol = ColumnIndex(key_);
    if (keyCol < 0)
        throw Error("Набор данных нельзя изменять: нет ключевого поля " + key_);
    Statement st = db_->Prepare("delete from " + Quote(table) + " where " + Quote(key_) + " = ?");
    st.Bind(1, rows_[static_cast<size_t>(pos_)][static_cast<size_t>(keyCol)]);
    st.Step();
    rows_.erase(rows_.begin() + pos_);
    cachedKey_.reset();
    if (rows_.empty()) {
        pos_ = 0;
        eof_ = bof_ = true;
    } else {
        // The cursor keeps its index, landing on the next row, or on the new last row when the
        // last was deleted.
        pos_ = std::min(pos_, RecordCount() - 1);
    }
}

}  // namespace orv
