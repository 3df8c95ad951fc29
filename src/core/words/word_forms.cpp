#include "words/word_forms.h"

#include <libstemmer.h>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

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

// Words kept in each of the cache's two generations. A large reference has more distinct
// words than that (most of them rare), so a full generation becomes the old one instead of
// being dropped: the words met again are moved back, and only the rare ones are reduced twice.
constexpr std::size_t kMaxCachedWords = 250000;
constexpr int kMaxYoTries = 3;
// The front table of the words met most (see Impl::hot): a slot per a word's hash, the word
// kept within the slot when it is no longer than this (16 Cyrillic letters).
constexpr std::size_t kHotSlots = 4096;
constexpr std::size_t kHotWordBytes = 32;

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

// Where a word of the dictionary may have "ё": the dictionary's words cut after each of their
// "ё", and its endings from each "ё" on, all folded ("приё" -> "прие", "ём" -> "ем"). The
// Russian dictionary forms words by endings alone (no prefixes, no compounds), so a word's "ё"
// is either where its dictionary word has one or inside the ending it was given.
class YoPlaces {
  public:
    // Without the files, or files of another kind, every place may hold "ё".
    static YoPlaces Read(const std::string& dicPath, const std::string& affPath) {
        YoPlaces places;
        std::ifstream aff(affPath);
        std::string line;
        bool utf8 = false, plain = true;
        while (std::getline(aff, line)) {
            std::istringstream fields(line);
            std::string kind, a, b, c;
            fields >> kind >> a;
            if (kind == "SET")
                utf8 = a == "UTF-8";
            else if (kind == "PFX" || kind.rfind("COMPOUND", 0) == 0)
                plain = false;
            else if (kind == "SFX" && fields >> b >> c)
                places.AddEnding(c.substr(0, c.find('/')));
        }
        std::ifstream dic(dicPath);
        if (!utf8 || !plain || !aff.eof() || !dic || !std::getline(dic, line))  // the count
            return YoPlaces();
        while (std::getline(dic, line))
            places.AddWord(line.substr(0, line.find_first_of("/ \t")));
        places.known_ = dic.eof();
        return places;
    }

    // Whether the "е" at `at` of a folded word may be a dictionary word's "ё".
    bool MayHold(const std::u32string& chars, std::size_t at) const {
        if (!known_)
            return true;
        return words_.count(Encode(chars.substr(0, at + 1))) > 0 ||
               endings_.count(Encode(chars.substr(at))) > 0;
    }

  private:
    void AddWord(std::string_view word) {
        for (std::size_t at = word.find("ё"); at != std::string_view::npos;
             at = word.find("ё", at + 1))
            words_.insert(FoldLemma(word.substr(0, at + std::string_view("ё").size())));
    }
    void AddEnding(std::string_view ending) {
        for (std::size_t at = ending.find("ё"); at != std::string_view::npos;
             at = ending.find("ё", at + 1))
            endings_.insert(FoldLemma(ending.substr(at)));
    }

    bool known_ = false;
    std::unordered_set<std::string> words_;
    std::unordered_set<std::string> endings_;
};

struct WordForms::Impl {
    std::mutex lock;
    sb_stemmer* stemmer = nullptr;
    // Read at the first word that needs it (some 20 MB): opening a reference only asks for
    // the mark.
    std::unique_ptr<Hunspell> dictionary;
    YoPlaces yo;
    std::string dicPath, affPath;
    std::string mark;
    // Looked up by the word's view: a text's words are not copied to be found.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    using Cache = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;
    Cache cache;
    Cache old;

    // The words met most, in front of the cache: a few words make most of every text, and a
    // look-up in a table of some hundred thousand nodes misses the processor's caches several
    // times. A slot holds its word and points at the form in `cache`.
    struct HotSlot {
        std::size_t hash = 0;
        std::size_t size = 0;
        std::array<char, kHotWordBytes> word{};
        const std::string* form = nullptr;
    };
    std::vector<HotSlot> hot = std::vector<HotSlot>(kHotSlots);

    // Between texts only: the forms a text's words point at stay put while it is read.
    void Age() {
        if (cache.size() < kMaxCachedWords)
            return;
        old = std::move(cache);
        cache = Cache();
        // The slots point into the generation dropped at the next turn.
        std::fill(hot.begin(), hot.end(), HotSlot());
    }

    const std::string& Lookup(std::string_view folded) {
        if (folded.size() > kHotWordBytes)
            return Cached(folded);
        const std::size_t h = Hash()(folded);
        HotSlot& slot = hot[h % kHotSlots];
        if (slot.form && slot.hash == h && slot.size == folded.size() &&
            std::memcmp(slot.word.data(), folded.data(), folded.size()) == 0)
            return *slot.form;
        const std::string& form = Cached(folded);
        slot.hash = h;
        slot.size = folded.size();
        std::memcpy(slot.word.data(), folded.data(), folded.size());
        slot.form = &form;
        return form;
    }

    // The cached form of a word; the lock held.
    const std::string& Cached(std::string_view folded) {
        auto it = cache.find(folded);
        if (it != cache.end())
            return it->second;
        if (auto was = old.find(folded); was != old.end())  // the node moves, its form stays put
            return cache.insert(old.extract(was)).position->second;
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
    // unknown word is looked up again with each of its first "е" as "ё". A look-up costs as
    // much as a whole page of known words, and most unknown words have an "е" that no
    // dictionary word has as "ё": `yo` tells those apart, so only a look-up that may succeed
    // is made, and the lemmas are the same as if every one were.
    std::vector<std::string> Lemmas(const std::u32string& chars) {
        std::vector<std::string> lemmas = dictionary->stem(Encode(chars));
        int tried = 0;
        for (std::size_t i = 0; lemmas.empty() && i < chars.size() && tried < kMaxYoTries; ++i) {
            if (chars[i] != U'е')
                continue;
            ++tried;
            if (!yo.MayHold(chars, i))
                continue;
            std::u32string withYo = chars;
            withYo[i] = U'ё';
            lemmas = dictionary->stem(Encode(withYo));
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
            yo = YoPlaces::Read(dicPath, affPath);
        }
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
    impl_->Age();
    return impl_->Cached(folded);
}

std::vector<std::string> WordForms::FormsOf(std::string_view text) {
    // Once per text, not per word: the lock, and each distinct form copied once. The cache
    // ages only between texts, so the forms pointed at stay put.
    std::vector<const std::string*> found;
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        impl_->Age();
        ForEachWord(text, [&](const TextWord& w) {
            found.push_back(&impl_->Lookup(w.folded));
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
