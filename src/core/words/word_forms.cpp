#include "words/word_forms.h"

#include <libstemmer.h>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "util/cp1251.h"
#include "util/log.h"

namespace orv {

namespace word_detail {

char32_t DecodeChar(std::string_view s, std::size_t& pos) {
    return DecodeUtf8(s, pos);
}

void Append(std::string& out, char32_t c) {
    AppendUtf8(out, c);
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

// A dictionary's lemma folded as the words of a text are ("ёж" -> "еж").
std::string FoldLemma(std::string_view lemma) {
    std::string out;
    for (std::size_t p = 0; p < lemma.size();) {
        const char32_t c = word_detail::FoldWordChar(DecodeUtf8(lemma, p));
        if (c != 0)
            AppendUtf8(out, c);
    }
    return out;
}

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

// Beyond this the cache starts over: a reference has some hundred thousand distinct words.
constexpr std::size_t kMaxCachedWords = 300000;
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
    return Encode(out);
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
    std::string dicPath, affPath;
    std::string mark;
    // Looked up by the word's view: a text's words are not copied to be found.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> cache;

    // The cached form of a word; the lock held.
    const std::string& Cached(std::string_view folded) {
        auto it = cache.find(folded);
        if (it != cache.end())
            return it->second;
        std::string word(folded);
        std::string form = DropFleetingVowel(StemOf(word));
        return cache.emplace(std::move(word), std::move(form)).first->second;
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
    // unknown word is looked up again with each of its first "е" as "ё".
    std::vector<std::string> Lemmas(const std::u32string& chars) {
        std::vector<std::string> lemmas = dictionary->stem(Encode(chars));
        int tried = 0;
        for (std::size_t i = 0; lemmas.empty() && i < chars.size() && tried < kMaxYoTries; ++i) {
            if (chars[i] != U'е')
                continue;
            ++tried;
            std::u32string yo = chars;
            yo[i] = U'ё';
            lemmas = dictionary->stem(Encode(yo));
        }
        return lemmas;
    }

    std::string StemOf(const std::string& word) {
        const std::u32string chars = Decode(word);
        if (chars.empty() || !std::all_of(chars.begin(), chars.end(), IsRussianLetter))
            return word;
        const std::string own = Stem(word);
        std::string stem = own;
        if (!dictionary && !dicPath.empty())
            dictionary = std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str());
        if (dictionary) {
            // A lemma whose stem is the word's own keeps it ("стали": "сталь", not "стать");
            // otherwise the dictionary's first lemma knows better ("дня": "день").
            const std::vector<std::string> lemmas = Lemmas(chars);
            bool agrees = false;
            for (const std::string& l : lemmas)
                agrees = agrees || Stem(FoldLemma(l)) == own;
            if (!agrees && !lemmas.empty())
                stem = Stem(FoldLemma(lemmas.front()));
        }
        return stem;
    }
};

WordForms::WordForms(const std::string& dictionary) : impl_(std::make_unique<Impl>()) {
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
    if (impl_->cache.size() >= kMaxCachedWords)
        impl_->cache.clear();
    return impl_->Cached(folded);
}

std::vector<std::string> WordForms::FormsOf(std::string_view text) {
    // Once per text, not per word: the lock, and each distinct form copied once. The cache
    // starts over only between texts, so the forms pointed at stay put.
    std::vector<const std::string*> found;
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        if (impl_->cache.size() >= kMaxCachedWords)
            impl_->cache.clear();
        ForEachWord(text, [&](const TextWord& w) {
            found.push_back(&impl_->Cached(w.folded));
            return true;
        });
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    std::vector<std::string> forms;
    forms.reserve(found.size());
    for (const std::string* f : found)
        forms.push_back(*f);
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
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
