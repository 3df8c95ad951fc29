/*
 * Finds, for a set of preparations taken together, the sentences where one preparation's
 * interaction section names another, and renders them as an HTML report. LoadTakenPreparation
 * reads each preparation's name, synonyms, interaction text, INN and group name. FindMentions
 * turns each preparation's names, synonyms, INN components and group phrases into needles: phrases
 * of word forms, indexed by their first form. It then scans every interaction text token by token
 * for them, within single sentences. All matches of one pair in one sentence become one Mention:
 * the sentence with its spaces collapsed, maybe shortened, with byte-offset marks.
 * TakenTogetherHtml must get the report FindMentions built from the same set, since mentions, cuts
 * and missing sections refer to preparations by their index in it.
 */
#include "search/interactions.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "util/error.h"
#include "util/html_entities.h"
#include "util/inn_words.h"
#include "util/text.h"
#include "words/word_forms.h"

namespace orv {
namespace {

// Group names say "средства" or "препараты" where a text says the other one: both are one
// token, so "антигистаминные средства" meets "антигистаминными препаратами".
constexpr const char* kAgent = "#agent";

// Abbreviations that interaction texts use for a group, keyed by the group phrase.
struct Abbreviation {
    // Lower-case group phrase, compared with the group text once Lower has rejoined its folded
    // words with single spaces.
    const char* phrase;
    const char* shortName;
};
// One phrase may have several entries; each one adds its own needle, so both abbreviations of the
// first phrase are searched.
constexpr Abbreviation kAbbreviations[] = {
    {"нестероидные противовоспалительные средства", "НПВС"},
    {"нестероидные противовоспалительные средства", "НПВП"},
    {"ингибиторы протонного насоса", "ИПП"},
    {"ингибиторы ангиотензинпревращающего фермента", "ингибиторы АПФ"},
};

// INN words that name no substance by themselves: "кислота" of "ацетилсалициловая кислота"
// would otherwise mention aspirin in every sentence about ascorbic acid.
const std::unordered_set<std::string_view>& InnNonWords() {
    // Words are compared after folding, so only these exact inflections are dropped; other cases
    // of the same words still count.
    static const std::unordered_set<std::string_view> kWords = {
        "кислота",  "кислоты",   "кислоте",       "кислоту",
        "экстракт", "экстракта", "лекарственной", "лекарственного",
        "корневищ", "корнями",   "корни",         "трава",
        "травы",    "листья",    "листьев",       "масло",
        "плодов",   "плоды",     "цветков",       "с",
        "в",        "и",         "для",           "виде"};
    return kWords;
}

// A character counts as a capital when folding changes it; a character that folds to 0 is not a
// word character and never counts.
bool StartsUpper(std::string_view text, std::size_t at) {
    std::size_t pos = at;
    const char32_t c = word_detail::DecodeChar(text, pos);
    const char32_t folded = word_detail::FoldWordChar(c);
    return folded != 0 && folded != c;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

struct Sentence {
    std::size_t begin;
    std::size_t end;
};

// Sentences of a plain text: a line break ends one, and so does ". ", "! " or "? " before
// anything but a small letter ("и т. д. и" stays one sentence).
std::vector<Sentence> SplitSentences(std::string_view text) {
    // Each sentence is a half-open byte range [begin, end) of the text; together the ranges cover
    // the text in order, with empty ones skipped.
    std::vector<Sentence> out;
    std::size_t start = 0;
    // Pushes nothing for an empty range, yet still moves start, so a run of line breaks gives no
    // empty sentences.
    const auto close = [&](std::size_t end) {
        if (end > start)
            out.push_back({start, end});
        start = end;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // The break itself belongs to the sentence it ends.
            close(i + 1);
            continue;
        }
        if (c != '.' && c != '!' && c != '?')
            continue;
        std::size_t j = i + 1;
        // Punctuation followed directly by a non-space, as in "3.5" or "т.д.", never ends a
        // sentence.
        if (j < text.size() && !IsSpace(text[j]))
            continue;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        // Trailing spaces up to the end of the text or a line break: the sentence ends after the
        // mark, and the spaces go to the next range.
        if (j >= text.size() || text[j] == '\r' || text[j] == '\n') {
            close(i + 1);
            continue;
        }
        std::size_t pos = j;
        const char32_t next = word_detail::DecodeChar(text, pos);
        const char32_t folded = word_detail::FoldWordChar(next);
        // A small letter continues the sentence; a capital, a digit or a non-word character such
        // as a quote or a dash ends it after the mark. Digits are checked apart, since folding
        // leaves them unchanged.
        if (folded == 0 || folded != next || (next >= '0' && next <= '9'))
            close(i + 1);
    }
    close(text.size());
    return out;
}

// One word of an interaction text: its form from FormMaker, its byte range in the text, the index
// of its sentence and whether it starts with a capital.
struct Token {
    std::string form;
    std::size_t begin;
    std::size_t end;
    std::size_t sentence;
    bool upper;
};

// What names one preparation of the set: a phrase of forms, in order.
struct Needle {
    // Compared token by token with consecutive Tokens; forms holds at least one entry, since both
    // front() and the first-form index rely on it.
    std::vector<std::string> forms;
    NamedBy by;
    bool upper;  // the text must write its first word with a capital (a trade name)
    // Index into the set of the preparation this phrase names.
    std::size_t owner;
};

class FormMaker {
  public:
    // The forms of the agent words are taken once, so that Of can map any of their inflections to
    // the single kAgent token.
    explicit FormMaker(WordForms& forms) : forms_(forms) {
        for (const char* w : {"средство", "средства", "средств", "препарат", "препараты",
                              "препаратов", "лекарство", "лекарства", "лекарств"})
            agents_.insert(forms_.FormOf(w));
    }
    // Expects an already folded word; returns its form from WordForms, or kAgent for any of the
    // agent words.
    std::string Of(const std::string& folded) {
        std::string f = forms_.FormOf(folded);
        return agents_.contains(f) ? std::string(kAgent) : f;
    }
    std::vector<std::string> Phrase(std::string_view text) {
        std::vector<std::string> out;
        for (const TextWord& w : SplitWords(text))
            out.push_back(Of(w.folded));
        return out;
    }

  private:
    WordForms& forms_;
    std::unordered_set<std::string> agents_;
};

// Rebuilds the text from its folded words only, so punctuation and extra spaces vanish:
// "Ингибиторы  протонного насоса," gives "ингибиторы протонного насоса".
std::string Lower(std::string_view text) {
    std::string out;
    for (const TextWord& w : SplitWords(text)) {
        if (!out.empty())
            out += ' ';
        out += w.folded;
    }
    return out;
}

// Pieces of a list at the separators and at the word "и".
std::vector<std::string> ListPieces(std::string_view text, std::string_view separators) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The text after the last separator is a piece too, so a text without separators gives one
    // piece.
    pieces.push_back(current);
    std::vector<std::string> out;
    for (const std::string& piece : pieces) {
        std::string part;
        for (const TextWord& w : SplitWords(piece)) {
            if (w.folded == "и") {
                out.push_back(part);
                part.clear();
                continue;
            }
            // Only the words are copied, each followed by a space; characters between the words
            // are dropped.
            part.append(piece, w.begin, w.end - w.begin);
            part += ' ';
        }
        out.push_back(part);
    }
    // Empty pieces from adjacent separators, a leading "и" or a trailing separator are removed
    // here.
    std::erase_if(out, [](const std::string& s) { return Trim(s).empty(); });
    return out;
}

void AddNamesOf(const TakenPreparation& p, std::size_t owner, FormMaker& fm,
                std::vector<Needle>& out) {
    const auto add = [&](std::string_view text, NamedBy by) {
        std::vector<std::string> forms = fm.Phrase(text);
        // Counted in bytes of the forms, so a one-letter Cyrillic name (two UTF-8 bytes) passes
        // and only a single ASCII character is refused.
        std::size_t letters = 0;
        for (const std::string& f : forms)
            letters += f.size();
        if (forms.empty() || letters < 2)
            return;
        // A trade name is written with a capital; one that is a common word ("Мир") must not
        // meet that word in small letters.
        out.push_back({std::move(forms), by, true, owner});
    };
    add(p.name, NamedBy::Name);
    for (const std::string& s : SplitText(p.synonyms, ","))
        add(s, NamedBy::Synonym);
}

void AddInnOf(const TakenPreparation& p, std::size_t owner, FormMaker& fm,
              std::vector<Needle>& out) {
    // Markup is stripped before splitting, so tags cannot become pieces; brackets and slashes also
    // split, which makes a bracketed alternative name a component of its own.
    for (const std::string& component : ListPieces(StripMarkup(p.inn), "+,;/()[]")) {
        std::vector<std::string> substance, inorganic;
        bool dose = false;
        for (const TextWord& w : SplitWords(component)) {
            // A number starts a dose; the units that directly follow it are skipped, and the first
            // other word ends the dose.
            if (std::isdigit(static_cast<unsigned char>(w.folded[0])) != 0) {
                dose = true;
                continue;
            }
            if (dose && inn::IsDoseUnit(w.folded))
                continue;
            dose = false;
            // Filler words and valences are dropped before classifying, so "железа (III)
            // гидроксид" keeps only its element and anion words.
            if (InnNonWords().contains(w.folded) || inn::IsValence(w.folded))
                continue;
            const inn::WordInfo info = inn::Classify(w.folded);
            switch (info.kind) {
                case inn::WordKind::Substance:
                case inn::WordKind::AcidSalt:
                    substance.push_back(fm.Of(w.folded));
                    break;
                case inn::WordKind::Cation:
                case inn::WordKind::Anion:
                    inorganic.push_back(fm.Of(w.folded));
                    break;
                // Words naming the dosage form never become part of a needle.
                case inn::WordKind::Form:
                    break;
            }
        }
        // An organic substance is named by its own words; "магния гидроксид" only by both.
        std::vector<std::string> words = substance.empty() ? inorganic : substance;
        // A component made only of doses and dropped words gives no needle.
        if (words.empty())
            continue;
        out.push_back({words, NamedBy::Inn, false, owner});
        // Only a two-word name is also searched reversed; longer names are matched in their
        // written order only.
        if (words.size() == 2) {  // "кислоты ацетилсалициловой", "гидроксид магния"
            std::reverse(words.begin(), words.end());
            out.push_back({words, NamedBy::Inn, false, owner});
        }
    }
}

void AddGroupOf(const TakenPreparation& p, std::size_t owner, FormMaker& fm,
                std::vector<Needle>& out) {
    for (const std::string& phrase : ListPieces(p.group, ",;")) {
        std::vector<std::string> forms = fm.Phrase(phrase);
        // A phrase made only of agent words and forms of at most four bytes (two Cyrillic letters)
        // is too vague to search for.
        const bool meaningful = std::any_of(forms.begin(), forms.end(), [](const std::string& f) {
            return f != kAgent && f.size() > 4;
        });
        if (!meaningful)
            continue;
        const std::string piece = Lower(phrase);
        // Every matching abbreviation adds a needle of its own, besides the full phrase below.
        for (const Abbreviation& a : kAbbreviations) {
            if (piece == a.phrase)
                out.push_back({fm.Phrase(a.shortName), NamedBy::Group, false, owner});
        }
        out.push_back({std::move(forms), NamedBy::Group, false, owner});
    }
}

// One needle found in a text: whose name it is, in which sentence, and its byte range in the text.
struct Hit {
    std::size_t owner;
    std::size_t sentence;
    std::size_t begin;
    std::size_t end;
    NamedBy by;
};

// The passage of a sentence: spaces collapsed and the text cut around its first mark; the
// marks moved with it (those outside the cut are dropped).
void MakePassage(std::string_view text, Sentence s, const std::vector<Hit>& hits, Mention& m) {
    std::string out;
    // at maps each byte offset within the sentence, plus its end, to the matching offset in the
    // collapsed passage.
    std::vector<std::size_t> at(s.end - s.begin + 1, 0);
    bool space = false;
    for (std::size_t i = s.begin; i < s.end; ++i) {
        // A character after a run of spaces gets the offset past the single space about to be
        // written; leading spaces of the sentence are dropped and add nothing.
        at[i - s.begin] = out.size() + (space && !out.empty() ? 1 : 0);
        if (IsSpace(text[i])) {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += text[i];
    }
    at[s.end - s.begin] = out.size();
    std::vector<MentionMark> marks;
    for (const Hit& h : hits)
        marks.push_back({at[h.begin - s.begin], at[h.end - s.begin], h.by});
    // Cut starts a third of the limit before the first mark and spans the limit, so the first mark
    // keeps left context: with the mark at byte 900, the cut starts at 900 - limit / 3.
    if (out.size() > kMaxPassageBytes) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut never splits a
        // character.
        const auto boundary = [&out](std::size_t pos) {
            while (pos > 0 && pos < out.size() &&
                   (static_cast<unsigned char>(out[pos]) & 0xC0) == 0x80)
                --pos;
            return pos;
        };
        std::size_t from = marks.front().begin > kMaxPassageBytes / 3
                               ? boundary(marks.front().begin - kMaxPassageBytes / 3)
                               : 0;
        std::size_t to = boundary(std::min(out.size(), from + kMaxPassageBytes));
        // The first mark always stays whole, even if the passage then runs past the limit.
        if (to < marks.front().end)
            to = marks.front().end;
        const std::string head = from > 0 ? "…" : "";
        std::string cut = head + out.substr(from, to - from) + (to < out.size() ? "…" : "");
        std::vector<MentionMark> kept;
        // Marks that straddle or leave the cut are dropped; kept ones shift by the cut start and
        // by the byte length of the leading ellipsis.
        for (const MentionMark& mk : marks) {
            if (mk.begin >= from && mk.end <= to)
                kept.push_back({mk.begin - from + head.size(), mk.end - from + head.size(), mk.by});
        }
        out = std::move(cut);
        marks = std::move(kept);
    }
    m.passage = std::move(out);
    m.marks = std::move(marks);
}

std::string PlainText(std::string_view html) {
    return StripMarkup(html);  // "<br>" becomes a line break, which ends a sentence
}

}  // namespace

// Throws Error when no row has this id; a group field that is not an integer, or an unknown group
// id, leaves group empty.
TakenPreparation LoadTakenPreparation(Reference& ref, std::int64_t id) {
    Statement st = ref.Db().Prepare("select " + ref.NameColumn() +
                                    ", synonim, n4, n12, n13 from b where id = ?");
    st.Bind(1, id);
    if (!st.Step())
        throw Error("Препарат с кодом " + std::to_string(id) + " не найден");
    TakenPreparation p;
    p.id = id;
    p.name = st.ColumnText(0);
    p.synonyms = st.ColumnText(1);
    // Interactions and INN are stored scrambled and read through UnscrambleFromStorage; name and
    // synonyms are read as they are.
    p.interactions = UnscrambleFromStorage(ValueToText(st.Column(2)));
    const std::string group = Trim(st.ColumnText(3));
    p.inn = UnscrambleFromStorage(ValueToText(st.Column(4)));
    std::int32_t groupId = 0;
    if (ParseIntegerText(group, groupId)) {
        Statement g = ref.Db().Prepare("select pname from g where id = ?");
        g.Bind(1, std::int64_t{groupId});
        if (g.Step())
            p.group = g.ColumnText(0);
    }
    return p;
}

const char* NamedByText(NamedBy by) {
    switch (by) {
        case NamedBy::Name:
            return "название";
        case NamedBy::Synonym:
            return "синоним";
        case NamedBy::Inn:
            return "МНН";
        case NamedBy::Group:
            return "группа";
    }
    // Reached only for a value outside the four named cases.
    return "";
}

std::string MarkDescription(const Mention& m, const MentionMark& mark) {
    return std::string(NamedByText(mark.by)) + " «" +
           m.passage.substr(mark.begin, mark.end - mark.begin) + "»";
}

// Mention passages, per-pair cut counts and the indexes of texts without an interaction section,
// each referring to preparations by their index in set.
TakenTogetherReport FindMentions(const std::vector<TakenPreparation>& set, WordForms& forms) {
    TakenTogetherReport report;
    FormMaker fm(forms);
    // An entry whose preparation came earlier in the set is left out.
    std::vector<bool> repeated(set.size(), false);
    // Only the first entry of each id counts; later duplicates give no needles and have their text
    // left unscanned.
    for (std::size_t i = 0; i < set.size(); ++i) {
        for (std::size_t j = 0; j < i && !repeated[i]; ++j)
            repeated[i] = set[j].id == set[i].id;
    }
    std::vector<Needle> needles;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (repeated[i])
            continue;
        AddNamesOf(set[i], i, fm, needles);
        AddInnOf(set[i], i, fm, needles);
        AddGroupOf(set[i], i, fm, needles);
    }
    // Each needle is listed under its first form, so a token is only compared with phrases that
    // can start at it.
    std::unordered_map<std::string, std::vector<std::size_t>> byFirst;
    for (std::size_t n = 0; n < needles.size(); ++n)
        byFirst[needles[n].forms.front()].push_back(n);

    for (std::size_t a = 0; a < set.size(); ++a) {
        if (repeated[a])
            continue;
        const std::string text = PlainText(set[a].interactions);
        // A text that is empty or only blank after markup is stripped is reported as having no
        // interaction section.
        if (Trim(text).empty()) {
            report.withoutSection.push_back(a);
            continue;
        }
        const std::vector<Sentence> sentences = SplitSentences(text);
        std::vector<Token> tokens;
        std::size_t sentence = 0;
        ForEachWord(text, [&](const TextWord& w) {
            // Words come in text order, so the sentence index only moves forward; a word that
            // starts at or after a sentence's end belongs to a later one.
            while (sentence + 1 < sentences.size() && w.begin >= sentences[sentence].end)
                ++sentence;
            tokens.push_back(
                {fm.Of(w.folded), w.begin, w.end, sentence, StartsUpper(text, w.begin)});
            return true;
        });
        std::vector<Hit> hits;
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            const auto found = byFirst.find(tokens[t].form);
            if (found == byFirst.end())
                continue;
            for (std::size_t n : found->second) {
                const Needle& nd = needles[n];
                // A preparation never mentions itself, nor an entry of the set that has its id.
                if (set[nd.owner].id == set[a].id)
                    continue;
                if (nd.upper && !tokens[t].upper)
                    continue;
                const std::size_t len = nd.forms.size();
                // A phrase must fit before the end of the tokens and end in the sentence it starts
                // in; since sentence indexes only grow, checking the last token covers the words
                // between.
                if (t + len > tokens.size() || tokens[t + len - 1].sentence != tokens[t].sentence)
                    continue;
                bool all = true;
                for (std::size_t k = 1; k < len && all; ++k)
                    all = tokens[t + k].form == nd.forms[k];
                if (all)
                    hits.push_back({nd.owner, tokens[t].sentence, tokens[t].begin,
                                    tokens[t + len - 1].end, nd.by});
            }
        }
        // By B, sentence and place; where two namings overlap the first kind stays.
        std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
            if (x.owner != y.owner)
                return x.owner < y.owner;
            if (x.sentence != y.sentence)
                return x.sentence < y.sentence;
            if (x.begin != y.begin)
                return x.begin < y.begin;
            if (x.by != y.by)
                return x.by < y.by;
            return x.end > y.end;
        });
        std::map<std::size_t, std::size_t> perPair;
        for (std::size_t i = 0; i < hits.size();) {
            std::size_t j = i;
            std::vector<Hit> group;
            while (j < hits.size() && hits[j].owner == hits[i].owner &&
                   hits[j].sentence == hits[i].sentence) {
                // Within one owner and sentence, a hit starting before the last kept one ends is
                // an overlap and is dropped, so kept marks ascend and never overlap.
                if (group.empty() || hits[j].begin >= group.back().end)
                    group.push_back(hits[j]);
                ++j;
            }
            const std::size_t b = hits[i].owner;
            // Counts every sentence of the pair, but makes a passage only for the first
            // kMaxPassagesPerPair.
            if (++perPair[b] <= kMaxPassagesPerPair) {
                Mention m;
                m.from = a;
                m.to = b;
                MakePassage(text, sentences[hits[i].sentence], group, m);
                report.mentions.push_back(std::move(m));
            }
            i = j;
        }
        // The number of sentences found but not shown goes to cuts, so the report can say how many
        // are missing.
        for (const auto& [b, count] : perPair) {
            if (count > kMaxPassagesPerPair)
                report.cuts.push_back({a, b, count - kMaxPassagesPerPair});
        }
    }
    return report;
}

std::string TakenTogetherHtml(const std::vector<TakenPreparation>& set,
                              const TakenTogetherReport& report) {
    std::string html =
        "<html><head><meta charset=\"utf-8\"><title>Совместный приём</title></head><body>"
        "<h2>Совместный приём</h2><p>Препараты: ";
    for (std::size_t i = 0; i < set.size(); ++i)
        html += (i ? ", " : "") + ("«" + EscapeHtml(set[i].name) + "»");
    html +=
        ".</p><p><i>Здесь собраны только места, где раздел «Взаимодействие» одного препарата "
        "называет другой. Это не оценка безопасности совместного приёма.</i></p>";
    if (report.mentions.empty())
        html += "<p><b>" + EscapeHtml(kNoMentionsText) + "</b></p>";
    // Starts at an index no mention can have, so the first mention always opens a heading; later
    // ones open one only when the pair changes.
    std::size_t lastFrom = set.size(), lastTo = set.size();
    for (const Mention& m : report.mentions) {
        if (m.from != lastFrom || m.to != lastTo) {
            html += "<h3>«" + EscapeHtml(set[m.from].name) + "» о «" + EscapeHtml(set[m.to].name) +
                    "»</h3>";
            lastFrom = m.from;
            lastTo = m.to;
        }
        html += "<p>из описания «" + EscapeHtml(set[m.from].name) + "»: ";
        std::size_t pos = 0;
        std::string how;
        // Relies on marks being ascending and non-overlapping, as FindMentions builds them, so pos
        // only moves forward through the passage.
        for (const MentionMark& mk : m.marks) {
            html += EscapeHtml(m.passage.substr(pos, mk.begin - pos));
            html += "<span style=\"background-color:#ffe066\"><b>" +
                    EscapeHtml(m.passage.substr(mk.begin, mk.end - mk.begin)) + "</b></span>";
            pos = mk.end;
            how += (how.empty() ? "" : "; ") + MarkDescription(m, mk);
        }
        html += EscapeHtml(m.passage.substr(pos));
        html += " <small>(" + EscapeHtml(how) + ")</small></p>";
    }
    for (const auto& cut : report.cuts) {
        html += "<p><i>«" + EscapeHtml(set[cut.from].name) + "» о «" +
                EscapeHtml(set[cut.to].name) + "»: ещё мест — " + std::to_string(cut.left) +
                ", не показаны.</i></p>";
    }
    for (std::size_t i : report.withoutSection)
        html += "<p><i>В описании «" + EscapeHtml(set[i].name) +
                "» нет раздела «Взаимодействие».</i></p>";
    html += "</body></html>";
    return html;
}

}  // namespace orv
