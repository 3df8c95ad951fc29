#include "words/word_forms.h"

#include <libstemmer.h>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "util/cp1251.h"
#include "util/log.h"
#include "words/dictionary_reach.h"
#include "words/form_cache.h"

namespace orv {

namespace word_detail {

char32_t DecodeChar(std::string_view s, std::size_t& pos) {
    return DecodeUtf8(s, pos);
}

void Append(std::string& out, char32_t c) {
    AppendUtf8(out, c);
}

std::string FoldLetters(std::string_view word) {
    std::string out;
    for (std::size_t p = 0; p < word.size();) {
        const char32_t c = FoldWordChar(DecodeUtf8(word, p));
        if (c != 0)
            AppendUtf8(out, c);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

}  // namespace word_detail

std::vector<TextWord> SplitWords(std::string_view text) {
    std::vector<TextWord> out;
    ForEachWord(text, [&out](const TextWord& w) {
        out.push_back(w);
        return true;
    });
    return out;
}

namespace {

bool IsRussianLetter(char32_t c) {
    return c >= U'а' && c <= U'я';
}

bool IsConsonant(char32_t c) {
    return std::u32string_view(U"бвгджзйклмнпрстфхцчшщ").find(c) != std::u32string_view::npos;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t p = 0; p < s.size();)
        out += DecodeUtf8(s, p);
    return out;
}

// Words the cache keeps (form_cache.h): some 20 MB. A large reference has more distinct words
// than that, most of them rare.
constexpr std::size_t kMaxCachedWords = 250000;
// Longer words than the cache's sizes hold are reduced each time (the texts' words are cut to
// kMaxWordChars letters, far below it).
constexpr std::size_t kMaxCachedWordBytes = 255;
constexpr int kMaxYoTries = 3;
}  // namespace

std::string DropFleetingVowel(std::string_view stem) {
    const std::u32string s = Decode(stem);
    const std::size_t n = s.size();
    // Three-letter stems ("бол", "бел", "мел") are left alone: dropping their vowel would
    // merge different words, and their other forms ("дня") keep the vowel-less stem whole.
    if (n < 4 || !IsConsonant(s[n - 1]) || (s[n - 2] != U'е' && s[n - 2] != U'о') ||
        !IsConsonant(s[n - 3]))
        return std::string(stem);
    std::u32string out = s.substr(0, n - 2);
    out += s[n - 1];
    return word_detail::EncodeUtf8(out);
}

std::string FindRussianDictionary() {
    std::error_code ec;
    if (const char* env = std::getenv("ORVANTA_HUNSPELL_DIC")) {
        const std::string path = env;
        return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path : std::string();
    }
    for (const char* path : {"/usr/share/hunspell/ru_RU.dic", "/usr/share/myspell/ru_RU.dic",
                             "/usr/share/myspell/dicts/ru_RU.dic"}) {
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return {};
}

struct WordForms::Impl {
    std::mutex lock;
    sb_stemmer* stemmer = nullptr;
    // Read at the first word that needs it (some 20 MB): opening a reference only asks for
    // the mark.
    std::unique_ptr<Hunspell> dictionary;
    DictionaryReach reach;
    bool everyWord = false;  // every word to the dictionary, to measure what `reach` saves
    std::string dicPath, affPath;
    std::string mark;
    FormCache cache{kMaxCachedWords};
    // The forms of the words met past what the cache holds within one text (a text with more
    // distinct words than it has room for): a word's entry is then kSpilled + its place here.
    static constexpr std::uint32_t kSpilled = 0x80000000U;
    std::vector<std::string> spilled;

    // Between texts only: a text's entries stay valid while it is read.
    void Age() {
        if (cache.Full())
            cache.Clear();
        spilled.clear();
    }

    // The entry of a folded word's form; the lock held.
    std::uint32_t Lookup(std::string_view folded) {
        const std::uint64_t h = FormCache::Hash(folded);
        const std::uint32_t found = cache.Find(folded, h);
        return found != FormCache::kNone ? found : Reduce(folded, h);
    }

    // The form of a word the cache does not hold, kept there while it has room.
    std::uint32_t Reduce(std::string_view folded, std::uint64_t h) {
        std::string form = DropFleetingVowel(StemOf(std::string(folded)));
        if (cache.Room() && folded.size() <= kMaxCachedWordBytes)
            return cache.Add(folded, h, form);
        spilled.push_back(std::move(form));
        return kSpilled + static_cast<std::uint32_t>(spilled.size() - 1);
    }

    std::string_view Form(std::uint32_t entry) const {
        return entry >= kSpilled ? std::string_view(spilled[entry - kSpilled]) : cache.Form(entry);
    }
    std::uint64_t FormOrder(std::uint32_t entry) const {
        return entry >= kSpilled ? FormCache::OrderOf(spilled[entry - kSpilled])
                                 : cache.FormOrder(entry);
    }

    std::string Stem(const std::string& word) {
        const sb_symbol* s =
            sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()),
                            static_cast<int>(word.size()));
        if (!s)  // out of memory: the word stays whole
            return word;
        return std::string(reinterpret_cast<const char*>(s),
                           static_cast<std::size_t>(sb_stemmer_length(stemmer)));
    }

    // The dictionary spells "днём" and "приём" with "ё", which the folded word has lost: an
    // unknown word is looked up again with each of its first "е" as "ё". Most unknown words
    // have an "е" that no dictionary word has as "ё": `reach` tells those apart, so only a
    // look-up that may succeed is made, and the lemmas are the same as if every one were.
    std::vector<std::string> Lemmas(const std::u32string& chars) {
        std::vector<std::string> lemmas = dictionary->stem(word_detail::EncodeUtf8(chars));
        int tried = 0;
        for (std::size_t i = 0; lemmas.empty() && i < chars.size() && tried < kMaxYoTries; ++i) {
            if (chars[i] != U'е')
                continue;
            ++tried;
            if (!reach.MayHoldYo(chars, i))
                continue;
            std::u32string withYo = chars;
            withYo[i] = U'ё';
            lemmas = dictionary->stem(word_detail::EncodeUtf8(withYo));
        }
        return lemmas;
    }

    std::string StemOf(const std::string& word) {
        const std::u32string chars = Decode(word);
        if (chars.empty() || !std::all_of(chars.begin(), chars.end(), IsRussianLetter))
            return word;
        const std::string own = Stem(word);
        std::string stem = own;
        if (!dictionary && !dicPath.empty()) {
            dictionary = std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str());
            reach = DictionaryReach::Read(dicPath, affPath);
        }
        if (dictionary && (everyWord || reach.MayKnow(word))) {
            // A lemma whose stem is the word's own keeps it ("стали": "сталь", not "стать");
            // otherwise the dictionary's first lemma knows better ("дня": "день").
            const std::vector<std::string> lemmas = Lemmas(chars);
            bool agrees = false;
            for (const std::string& l : lemmas)
                agrees = agrees || Stem(word_detail::FoldLetters(l)) == own;
            if (!agrees && !lemmas.empty())
                stem = Stem(word_detail::FoldLetters(lemmas.front()));
        }
        return stem;
    }
};

WordForms::WordForms(const std::string& dictionary, Lookups lookups)
    : impl_(std::make_unique<Impl>()) {
    impl_->everyWord = lookups == Lookups::EveryWord;
    impl_->stemmer = sb_stemmer_new("russian", "UTF_8");
    if (!impl_->stemmer)
        throw std::bad_alloc();
    impl_->mark = "snowball-ru/fleeting-1";
    if (!dictionary.empty()) {
        std::filesystem::path dic(dictionary);
        std::filesystem::path aff = dic;
        aff.replace_extension(".aff");
        std::error_code ec;
        const auto size = std::filesystem::file_size(dic, ec);
        if (!ec && std::filesystem::is_regular_file(aff, ec)) {
            impl_->dicPath = dic.string();
            impl_->affPath = aff.string();
            impl_->mark = "hunspell-ru:" + std::to_string(size) + "/" + impl_->mark;
        }
    }
}

WordForms::~WordForms() {
    sb_stemmer_delete(impl_->stemmer);
}

WordForms& WordForms::Shared() {
    static WordForms* shared = [] {
        const std::string dic = FindRussianDictionary();
        if (dic.empty()) {
            LogLine("words",
                    "словарь Hunspell для русского языка не найден: формы слов только по "
                    "основам Snowball");
        }
        return new WordForms(dic);
    }();
    return *shared;
}

std::string WordForms::FormOf(const std::string& folded) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->Age();
    return std::string(impl_->Form(impl_->Lookup(folded)));
}

template <typename Take>
void WordForms::EachFormOf(std::string_view text, Take&& take) {
    // Once per text, not per word: the lock, and each distinct form taken once.
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->Age();
    std::vector<std::uint32_t> entries;
    ForEachWord(text, [&](const TextWord& w) {
        entries.push_back(impl_->Lookup(w.folded));
        return true;
    });
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    // In the order of the forms' bytes, each form once: different words may share a form
    // ("кашля", "кашлем"). The first eight bytes, kept with each entry, order most of them
    // without reading the forms.
    struct Keyed {
        std::uint64_t order;
        std::string_view form;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (std::uint32_t e : entries)
        keyed.push_back({impl_->FormOrder(e), impl_->Form(e)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.order != b.order ? a.order < b.order : a.form < b.form;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (i == 0 || keyed[i].order != keyed[i - 1].order || keyed[i].form != keyed[i - 1].form)
            take(keyed[i].form);
    }
}

std::vector<std::string> WordForms::FormsOf(std::string_view text) {
    std::vector<std::string> forms;
    EachFormOf(text, [&forms](std::string_view f) { forms.emplace_back(f); });
    return forms;
}

std::string WordForms::JoinedFormsOf(std::string_view text) {
    std::string joined;
    EachFormOf(text, [&joined](std::string_view f) {
        if (!joined.empty())
            joined += ' ';
        joined += f;
    });
    return joined;
}

std::string WordForms::StemOf(const std::string& folded) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->StemOf(folded);
}

bool WordForms::HasDictionary() const {
    return !impl_->dicPath.empty();
}

const std::string& WordForms::Mark() const {
    return impl_->mark;
}

}  // namespace orv
