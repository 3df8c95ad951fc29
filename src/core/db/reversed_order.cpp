/*
 * Reverses the direction of a statement's final order by by scanning its text rather than parsing
 * it. TopLevel marks the bytes outside quotes and parentheses, and WordAt uses that map with a
 * lowercase copy to find whole keywords. ReversedOrderSql finds the last top-level order by,
 * refuses what follows it where needed, and rewrites each comma-separated term through
 * ReversedTerm.
 */
#include "db/reversed_order.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace orv {
namespace {

// Keywords are ASCII: the text keeps its byte positions.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool WordChar(char c) {
    // Bytes of 0x80 and above count as word characters, so a keyword touching a non-ASCII letter
    // is not taken as a whole word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Positions of the text outside literals, quoted names and parentheses.
std::vector<bool> TopLevel(const std::string& sql) {
    std::vector<bool> top(sql.size(), false);
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        // Quote characters and parentheses are never marked top level; a doubled quote as in
        // 'it''s' closes and reopens, leaving every byte inside unmarked.
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else {
            top[i] = depth == 0;
        }
    }
    return top;
}

// Whether `word` stands at `at` of `lower` as a whole word at the top level.
bool WordAt(const std::string& lower, const std::vector<bool>& top, size_t at,
            std::string_view word) {
    if (lower.compare(at, word.size(), word) != 0)
        return false;
    for (size_t i = at; i < at + word.size(); ++i) {
        if (!top[i])
            return false;
    }
    const bool startOk = at == 0 || !WordChar(lower[at - 1]);
    const size_t end = at + word.size();
    return startOk && (end == lower.size() || !WordChar(lower[end]));
}

std::string Trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

// "pname collate RU" -> "pname collate RU desc"; "id desc" -> "id asc".
std::string ReversedTerm(const std::string& term) {
    const std::string lower = AsciiLower(term);
    auto endsWith = [&](std::string_view word) {
        return lower.size() > word.size() &&
               lower.compare(lower.size() - word.size(), word.size(), word) == 0 &&
               std::isspace(static_cast<unsigned char>(lower[lower.size() - word.size() - 1]));
    };
    // The keyword must follow whitespace: "pname DESC" becomes "pname asc", while "xdesc" gets "
    // desc" appended.
    if (endsWith("desc"))
        return Trimmed(std::string_view(term).substr(0, term.size() - 4)) + " asc";
    if (endsWith("asc"))
        return Trimmed(std::string_view(term).substr(0, term.size() - 3)) + " desc";
    return term + " desc";
}

}  // namespace

std::string ReversedOrderSql(const std::string& sql) {
    const std::string lower = AsciiLower(sql);
    const std::vector<bool> top = TopLevel(sql);
    size_t order = std::string::npos;
    // The last top-level order followed by whitespace and a top-level by wins, so an order by
    // inside a subquery's parentheses is never picked.
    for (size_t at = 0; at + 5 <= lower.size(); ++at) {
        if (WordAt(lower, top, at, "order")) {
            size_t by = at + 5;
            while (by < lower.size() && std::isspace(static_cast<unsigned char>(lower[by])))
                ++by;
            if (by > at + 5 && WordAt(lower, top, by, "by"))
                order = at;
        }
    }
    if (order == std::string::npos)
        return {};
    const size_t termsAt = lower.find("by", order + 5) + 2;
    for (size_t at = termsAt; at < lower.size(); ++at) {
        // Any of these at top level after the terms makes the result empty.
        for (std::string_view word : {"limit", "offset", "nulls", "union", "except", "intersect",
                                      "select", "from", "where"}) {
            if (WordAt(lower, top, at, word))
                return {};
        }
    }
    std::vector<std::string> terms;
    size_t begin = termsAt;
    // Splitting only on top-level commas keeps coalesce(a, b) within one term; an empty term, as
    // from a trailing comma, makes the result empty.
    for (size_t at = termsAt; at <= sql.size(); ++at) {
        if (at == sql.size() || (sql[at] == ',' && top[at])) {
            std::string term = Trimmed(std::string_view(sql).substr(begin, at - begin));
            if (term.empty())
                return {};
            terms.push_back(ReversedTerm(term));
            begin = at + 1;
        }
    }
    // Example: "select * from b order by pname collate RU, id desc" becomes "select * from b order
    // by pname collate RU desc, id asc".
    std::string out = sql.substr(0, order) + "order by ";
    for (size_t i = 0; i < terms.size(); ++i)
        out += (i ? ", " : "") + terms[i];
    return out;
}

}  // namespace orv
