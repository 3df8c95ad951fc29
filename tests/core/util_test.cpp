/*
 * Checks the text, number and file helpers of the orv namespace against fixed inputs: CP1251
 * conversion and case folding, Russian noun agreement, the self-inverse scramble, markup
 * stripping, splitting and word indexing, integer parsing, the text forms of fonts and check
 * lists, zlib inflation, version stamps of executables, and the per-user socket path. Tests that
 * touch files write into a TempDir, and those that touch the environment restore it through
 * ScopedEnv, so no test depends on another. The helpers in the anonymous namespaces only build
 * inputs: Deflate compresses with zlib, Blank erases marks in a copy of a binary, and ModeOf reads
 * permission bits.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "util/cp1251.h"
#include "util/error.h"
#include "util/inflate.h"
#include "util/russian_count.h"
#include "util/stored_forms.h"
#include "util/text.h"
#include "util/user_socket.h"
#include "util/version_mark.h"

#include "support/temp_dir.h"

using namespace orv;

TEST(Cp1251, RoundTripsAndClassifiesTheWholeCodePage) {
    std::string all;
    // Byte 0 is left out, so the round trip covers all 255 non-NUL bytes of the code page.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    EXPECT_EQ(Cp1251ToUtf8("\xCD\xEE-\xF8\xEF\xE0"), "Но-шпа");
    // A character with no CP1251 byte becomes "?" instead of being dropped.
    EXPECT_EQ(Utf8ToCp1251("日"), "?");
    // Case mapping also covers "ё" and the Ukrainian letters of the code page, and leaves
    // Latin-only and non-letter text as it is apart from case.
    EXPECT_EQ(UpperText("ёжик Ёлка abc ґ і"), "ЁЖИК ЁЛКА ABC Ґ І");
    EXPECT_EQ(LowerText("ЁЖИК ABC"), "ёжик abc");
    EXPECT_TRUE(IsLetter(U'ё'));
    EXPECT_TRUE(IsLetter(U'Z'));
    EXPECT_FALSE(IsLetter(U'5'));
    EXPECT_FALSE(IsLetter(U'№'));
    EXPECT_FALSE(IsLetter(U'日'));
}

// Numbers agree with their nouns: "42 препарата", "1 шаг", "11 шагов", "21 день".
TEST(RussianCount, TheNounAgreesWithTheNumber) {
    // The last two digits pick the form: 11 to 14, and 111 or 112, take the many form even though
    // they end in 1 or 2, while 21, 101 and 1000001 take the form for one.
    const std::pair<std::int64_t, const char*> steps[] = {
        {0, "0 шагов"},     {1, "1 шаг"},
        {2, "2 шага"},      {4, "4 шага"},
        {5, "5 шагов"},     {11, "11 шагов"},
        {12, "12 шагов"},   {14, "14 шагов"},
        {21, "21 шаг"},     {22, "22 шага"},
        {101, "101 шаг"},   {111, "111 шагов"},
        {112, "112 шагов"}, {1000001, "1000001 шаг"},
    };
    for (const auto& [n, text] : steps)
        EXPECT_EQ(CountText(n, kStepForms), text);
    EXPECT_EQ(CountText(42, kPreparationForms), "42 препарата");
    EXPECT_EQ(CountText(1, kRecordForms), "1 запись");
    EXPECT_EQ(CountText(25, kDayForms), "25 дней");
}

TEST(Scramble, IsItsOwnInverseAndStopsAtNul) {
    std::string text = Utf8ToCp1251("Состав: дротаверина гидрохлорид 40 мг");
    std::string once = ScrambleText(text);
    // The scrambled text differs from the input but keeps its length, and scrambling twice gives
    // back the input.
    EXPECT_NE(once, text);
    EXPECT_EQ(once.size(), text.size());
    EXPECT_EQ(ScrambleText(once), text);
    EXPECT_EQ(once.find('\0'), std::string::npos);
    EXPECT_EQ(ScrambleText(""), "");
    // Input stops at the first NUL: the 5 bytes "ab\0cd" give only 2 bytes.
    EXPECT_EQ(ScrambleText(std::string("ab\0cd", 5)).size(), 2u);
    // A byte equal to its key byte passes unchanged: find the first key byte.
    std::string probe(1, '\x01');
    unsigned char k0 = static_cast<unsigned char>(ScrambleText(probe)[0]) ^ 1u;
    std::string same(1, static_cast<char>(k0));
    EXPECT_EQ(ScrambleText(same), same);
    // The storage pair takes and returns UTF-8 text.
    EXPECT_EQ(UnscrambleFromStorage(ScrambleForStorage("Показания")), "Показания");
}

TEST(StripMarkup, Cases) {
    // A BR tag in any letter case becomes a carriage return; any other tag becomes one space, so
    // "x <b>жирный</b> y" gets two spaces on each side of the word.
    EXPECT_EQ(StripMarkup("a<BR>b<bR>c"), "a\rb\rc");
    EXPECT_EQ(StripMarkup("x <b>жирный</b> y"), "x  жирный  y");
    EXPECT_EQ(StripMarkup("t > 25 <i>C</i>"), "t > 25  C ");
    // A "<" that opens no tag stays as text.
    EXPECT_EQ(StripMarkup("a < b"), "a < b");
}

TEST(StripMarkup, DecodesCharacterReferencesAfterTheTags) {
    // References are decoded after the tags are removed, so a decoded "<b>" stays text, and
    // "&amp;amp;" is decoded just once to "&amp;".
    const std::pair<const char*, const char*> cases[] = {
        {"&laquo;Но-шпа&raquo;&nbsp;&mdash; 40&nbsp;мг", "«Но-шпа»\u00A0— 40\u00A0мг"},
        {"A &amp; B, t &lt; 25&deg;C, &quot;x&quot; &hellip;", "A & B, t < 25°C, \"x\" …"},
        {"&#171;&#xBB;&#X2116;&#1040;", "«»№А"},
        {"&lt;b&gt;текст&lt;/b&gt;", "<b>текст</b>"},  // decoded text is not markup
        {"&amp;amp; &amp;lt;", "&amp; &lt;"},          // decoded once
        // Unknown, unterminated or impossible references stay.
        {"&foo; &amp &#0; &#xD800; &#1114112; &#; & ;&",
         "&foo; &amp &#0; &#xD800; &#1114112; &#; & ;&"},
        {"<b>&beta;</b>-блокатор", " β -блокатор"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripMarkup(in), out) << in;
    // The expected empty string comes from the space IndexWords puts after its last word; "&" is
    // dropped as a non-letter.
    std::vector<std::string> words = SplitText(
        IndexWords(StripMarkup("<strong>Боль</strong> &amp; жар&nbsp;&laquo;сильный&raquo;")), " ");
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"", "боль", "жар", "сильный"}));
}

TEST(CollapseAndSplit, Cases) {
    // Leading and trailing whitespace, including CR and LF, is trimmed and runs of spaces become
    // one space, but a single tab between words is kept.
    EXPECT_EQ(CollapseSpaces("\t  a   b\r\n"), "a b");
    EXPECT_EQ(CollapseSpaces("a\tb"), "a\tb");
    using V = std::vector<std::string>;
    // Empty fields are kept, and empty input gives one empty field; the separator "$$$" is matched
    // only as a whole, so the "$" in "b$c" stays.
    EXPECT_EQ(SplitText("a,,b", ","), (V{"a", "", "b"}));
    EXPECT_EQ(SplitText("", ","), (V{""}));
    EXPECT_EQ(SplitText("a,", ","), (V{"a", ""}));
    EXPECT_EQ(SplitText("a$$$b$c", "$$$"), (V{"a", "b$c"}));
    V appended{"x"};
    // This overload appends to the given vector instead of replacing it.
    SplitText("y", ",", appended);
    EXPECT_EQ(appended, (V{"x", "y"}));
}

TEST(IndexWords, KeepsLongWordsLowered) {
    // Words of one or two characters and plain numbers are dropped; the rest are lowered, and
    // "горле" and "горло" stay two words.
    std::string r = IndexWords("боль в горле, 2 раза; ГОРЛО");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), ' ');
    std::vector<std::string> words = SplitText(Trim(r), " ");
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"боль", "горле", "горло", "раза"}));
    EXPECT_EQ(IndexWords("1 2 3 ab"), "");
}

TEST(ZeroPadAndIntegers, Cases) {
    EXPECT_EQ(ZeroPad(0, 7), "0000000");
    EXPECT_EQ(ZeroPad(42, 7), "0000042");
    // The width is a minimum: 12345678 keeps all eight digits at width 7.
    EXPECT_EQ(ZeroPad(12345678, 7), "12345678");
    EXPECT_EQ(ZeroPad(5, 1), "5");
    struct Case {
        const char* text;
        bool ok;
    };
    // Leading spaces, a sign, and hex written with "$", "0x" or "x" are accepted; the range is
    // 32-bit signed, so 2147483648 fails while -2147483648 passes; a trailing space or a fraction
    // fails.
    for (auto c : {Case{"12", true}, Case{"  -7", true}, Case{"+3", true}, Case{"$1F", true},
                   Case{"0x10", true}, Case{"x10", true}, Case{"2147483647", true},
                   Case{"2147483648", false}, Case{"-2147483648", true}, Case{"", false},
                   Case{"12 ", false}, Case{"1.5", false}, Case{"abc", false}, Case{"-", false}}) {
        EXPECT_EQ(IsIntegerText(c.text), c.ok) << c.text;
    }
    EXPECT_EQ(ValueToIntDef(Value{std::string("17")}, -1), 17);
    // The double 2.5 gives 2, but the string "2,7" with a decimal comma gives 3; non-numbers and
    // Null give the default, an empty Value gives 0, and 2^40 falls outside int and gives the
    // default.
    EXPECT_EQ(ValueToIntDef(Value{2.5}, -1), 2);
    EXPECT_EQ(ValueToIntDef(Value{std::string("2,7")}, -1), 3);
    EXPECT_EQ(ValueToIntDef(Value{std::string("x")}, -1), -1);
    EXPECT_EQ(ValueToIntDef(Value{Null{}}, -1), -1);
    EXPECT_EQ(ValueToIntDef(Value{}, -1), 0);
    EXPECT_EQ(ValueToIntDef(Value{std::int64_t{1} << 40}, -1), -1);
}

TEST(FontText, Pieces) {
    FontSpec f{"Arial", 10, true, false, true, false, 255};
    // The seven fields are joined with "|", with booleans written as 1 or 0.
    EXPECT_EQ(FontToText(&f), "Arial|10|1|0|1|0|255");
    EXPECT_EQ(FontToText(nullptr), "");
    FontSpec g;
    g.color = 7;
    TextToFont("Tahoma|12|1|01| 1|0", g);  // six pieces keep the colour
    // A piece counts as true only if it is exactly "1": both "01" and " 1" give false.
    EXPECT_EQ(g, (FontSpec{"Tahoma", 12, true, false, false, false, 7}));
    FontSpec before = g;
    TextToFont("A|1|1|1|1", g);  // five change nothing
    EXPECT_EQ(g, before);
    TextToFont("B|9|0|1|0|1|-16777201|extra", g);  // eight: no colour
    EXPECT_EQ(g, (FontSpec{"B", 9, false, true, false, true, 7}));
    TextToFont("C|9|0|0|0|0|-16777201", g);
    EXPECT_EQ(g.color, -16777201);
    // A size that is not a number throws ConversionError instead of leaving a default.
    EXPECT_THROW(TextToFont("C|big|0|0|0|0", g), ConversionError);
}

TEST(CheckListText, RoundTripAndLineEnds) {
    std::vector<CheckEntry> list;
    // Lines end with CRLF, LF or a lone CR, and only a lowercase "y" marks an entry checked;
    // "\r\r" yields an empty entry, and "x" yields an entry with an empty caption, five entries in
    // all.
    TextToCheckList("yA\r\nnB\nYC\r\rx", list);
    EXPECT_EQ(list, (std::vector<CheckEntry>{
                        {"A", true}, {"B", false}, {"C", false}, {"", false}, {"", false}}));
    // The list is replaced, not appended to, and a trailing line end adds no entry.
    TextToCheckList("yA\r\nnB\r\n", list);
    EXPECT_EQ(CheckListToText(list), "yA\r\nnB\r\n");
    // A first character of two bytes goes whole: no stray byte is left in the caption.
    TextToCheckList("яСостав\r\nyСинонимы\r\nЁ\r\n", list);
    EXPECT_EQ(list, (std::vector<CheckEntry>{{"Состав", false}, {"Синонимы", true}, {"", false}}));
    EXPECT_EQ(CheckListToText({}), "");
}

namespace {
std::string Deflate(const std::string& s) {
    // compressBound gives the worst-case size; compress writes the real length back into n, and
    // resize trims to it.
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
             static_cast<uLong>(s.size()));
    out.resize(n);
    return out;
}
}  // namespace

TEST(Inflate, CompleteTruncatedAndInvalid) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "строка " + std::to_string(i) + "\r\n";
    std::string z = Deflate(text);
    {
        // Bytes after the end of the zlib stream are ignored, and the result still counts as
        // complete.
        std::istringstream in(z + "trailing bytes");
        std::ostringstream out;
        EXPECT_TRUE(InflateToStream(in, out).complete);
        EXPECT_EQ(out.str(), text);
    }
    {
        std::istringstream in(z.substr(0, z.size() / 2));
        std::ostringstream out;
        EXPECT_FALSE(InflateToStream(in, out).complete);
        EXPECT_LT(out.str().size(), text.size());
        // A stream cut in half reports incomplete, and the output is a true prefix of the text.
        EXPECT_EQ(text.rfind(out.str(), 0), 0u);
    }
    for (const std::string& bad :
         {std::string("not zlib at all"), std::string("\x78\x9c\xff\xff\xff", 5)}) {
        std::istringstream in(bad);
        std::ostringstream out;
        try {
            InflateToStream(in, out);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Input that cannot be inflated throws Error, whose message is just "Error".
            EXPECT_STREQ(e.what(), "Error");
        }
    }
}

TEST(FileVersion, ReadsTheStampOfTheBinaries) {
    // ORVANTA_BIN_DIR is supplied at build time; the short text has two parts, while the full text
    // starts with "3.1.0.".
    EXPECT_EQ(FileVersionText(ORVANTA_BIN_DIR "/orvanta-cli"), "3.1");
    EXPECT_EQ(FileVersionFull(ORVANTA_BIN_DIR "/orvanta-cli").rfind("3.1.0.", 0), 0u);
    EXPECT_EQ(FileVersionText("/nonexistent/file"), "?.?");
    // A missing file and a system binary without the stamp both give "?.?".
    EXPECT_EQ(FileVersionText("/bin/sh"), "?.?");
}

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Overwrites every occurrence of `what` in `bytes` with as many 'X'; the count of them.
int Blank(std::string& bytes, const std::string& what) {
    int n = 0;
    // The search starts again one byte after each match; the match has already become 'X's, so it
    // is not counted twice.
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
        bytes.replace(at, what.size(), std::string(what.size(), 'X'));
        ++n;
    }
    return n;
}
}  // namespace

// An executable's version comes from the note its program headers point to, never from a
// search through its bytes; a file of another format is searched for the plain mark.
TEST(FileVersion, ReadsTheNoteThroughTheHeadersAndSearchesOnlyOtherFiles) {
    const std::string cli = ReadAll(ORVANTA_BIN_DIR "/orvanta-cli");
    const std::string version = FileVersionFull(ORVANTA_BIN_DIR "/orvanta-cli");
    ASSERT_FALSE(version.empty());
    orv::test::TempDir dir;

    std::string noMark = cli;
    // With every plain mark erased, the version is still read from the note.
    ASSERT_GT(Blank(noMark, std::string("ORVANTA_FILE_") + "VERSION:"), 0);
    WriteAll(dir.file("no-mark"), noMark);
    EXPECT_EQ(FileVersionFull(dir.file("no-mark")), version);

    std::string noNote = cli;
    // The note's name and version occur just once; once they are erased the plain marks left in
    // the file are not searched, so the result is "?.?".
    ASSERT_EQ(Blank(noNote, std::string("Orvanta\0", 8) + version), 1);
    WriteAll(dir.file("no-note"), noNote);
    EXPECT_EQ(FileVersionText(dir.file("no-note")), "?.?");

    const struct {
        const char* name;
        std::string bytes;
        const char* want;
    } files[] = {
        {"text", "start ORVANTA_FILE_VERSION:1.2 ORVANTA_FILE_VERSION:2.0.0.5\n", "2.5"},
        {"headers-only", cli.substr(0, 64), "?.?"},
        {"cut-short", cli.substr(0, 20), "?.?"},
        {"empty", "", "?.?"},
    };
    for (const auto& f : files) {
        WriteAll(dir.file(f.name), f.bytes);
        EXPECT_EQ(FileVersionText(dir.file(f.name)), f.want) << f.name;
    }
}

namespace {
// Sets an environment variable for one scope and puts the old value back.
struct ScopedEnv {
    // A null value unsets the variable; the old value is saved first so the destructor can restore
    // it or unset it again.
    ScopedEnv(const char* name, const std::string* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // 0 stands for "stat failed" as well as for no permission bits.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}
}  // namespace

TEST(UserSocketPath, RuntimeFolderElsePrivateFolderUnderTemp) {
    test::TempDir dir;
    const std::string run = dir.file("run"), tmp = dir.file("tmp");
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(tmp);
    chmod(run.c_str(), 0700);
    // TMPDIR points into the test folder, so the fallback folder name is known in advance.
    ScopedEnv tmpEnv("TMPDIR", &tmp);
    const std::string uid = std::to_string(geteuid());
    const std::string privateDir = tmp + "/orvanta-" + uid;

    // A path that already contains a folder is returned unchanged.
    EXPECT_EQ(UserSocketPath("/some/where/sock"), "/some/where/sock");
    {
        ScopedEnv runEnv("XDG_RUNTIME_DIR", &run);
        // A runtime folder with mode 0700 is used directly, and the lock path adds ".lock" to the
        // name.
        EXPECT_EQ(UserSocketPath("orvanta-query"), run + "/orvanta-query");
        EXPECT_EQ(UserSocketLockPath("ORVANTA_CHECKEXIST"), run + "/ORVANTA_CHECKEXIST.lock");
        chmod(run.c_str(), 0770);  // others may write into it: not a private folder
        EXPECT_EQ(UserSocketPath("orvanta-query"), privateDir + "/orvanta-query");
    }
    const std::string missing = dir.file("gone"), relative = "run";
    // An unset, missing or relative runtime folder each falls back to the private folder under
    // TMPDIR, which is created with mode 0700.
    for (const std::string* runtime :
         {static_cast<const std::string*>(nullptr), &missing, &relative}) {
        ScopedEnv runEnv("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(UserSocketPath("orvanta-query"), privateDir + "/orvanta-query");
        EXPECT_EQ(ModeOf(privateDir), 0700u);
    }
    ScopedEnv runEnv("XDG_RUNTIME_DIR", nullptr);
    chmod(privateDir.c_str(), 0755);  // made private again
    EXPECT_EQ(UserSocketPath("x"), privateDir + "/x");
    EXPECT_EQ(ModeOf(privateDir), 0700u);
    // A link in its place (someone else's trap) is never followed.
    std::filesystem::remove(privateDir);
    std::filesystem::create_directory_symlink(run, privateDir);
    // With a symlink in place of the private folder, the path goes straight under TMPDIR as "x-"
    // followed by the user id.
    EXPECT_EQ(UserSocketPath("x"), tmp + "/x-" + uid);
}
