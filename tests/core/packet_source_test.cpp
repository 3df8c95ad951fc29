/*
 * Tests converting a JSON packet source to packet content and back, the generator that builds
 * packets for benchmarks, and the section view of a packet text. The source tests check that each
 * JSON field lands at its fixed place in a preparation line and that each fault message names the
 * file and the row. The generator tests check that a seed fixes the text, that the streamed file
 * equals the text built in memory, and that the rows have a spread of words, names and substances
 * like a real reference. Fields and Message turn a line or a failing parse into text the
 * expectations can compare.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "support/packet_builder.h"
#include "support/temp_dir.h"
#include "update/packet_generator.h"
#include "update/packet_source.h"
#include "util/cp1251.h"
#include "util/error.h"
#include "util/text.h"

using namespace orv;

namespace {
// Converts a windows-1251 line to UTF-8 and shows each field separator as "|", so an expected line
// reads as "7|1|Аспирин|…".
std::string Fields(const std::string& line) {
    std::string s = Cp1251ToUtf8(line);
    for (char& c : s) {
        if (c == kFieldSeparator)
            c = '|';
    }
    return s;
}

// Gives the message of the Error that PacketFromSource throws, with "src.json" named in it, or
// "(no error)" when the JSON is accepted.
std::string Message(const std::string& json) {
    try {
        PacketFromSource(json, "src.json");
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}
}  // namespace

TEST(PacketSource, FieldsGoToTheirPositions) {
    PacketContent c = PacketFromSource(R"({
      "packet": 3,
      "note": "ignored",
      "preparations": [
        {"id": 7, "cmd": 1, "name": "Аспирин", "synonim": "Ацетилсалициловая кислота", "n2": ["Строка 1", "Строка 2"],
         "n11": [1, 12], "n12": 4, "g": -4},
        {"id": 8, "delete": true},
        {"id": 9, "fields": ["0", "Странная", "строка"]}
      ],
      "manufacturers": [{"id": 1, "name": "Север"}, {"id": 2, "name": "Юг", "extra": "x"}]
    })");
    EXPECT_EQ(c.number, 3);
    ASSERT_EQ(c.preparations.size(), 3u);
    // Twenty-two fields, with "~" in every place the source leaves unset: the two n2 lines are
    // joined with <br>, n11 becomes "[1],[12]" and g comes last.
    EXPECT_EQ(Fields(c.preparations[0]),
              "7|1|Аспирин|Ацетилсалициловая кислота|~|~|Строка 1<br>Строка "
              "2|~|~|~|~|~|~|~|~|[1],[12]|4|~|~|~|~|-4");
    // A delete row is written as the id alone.
    EXPECT_EQ(Fields(c.preparations[1]), "8");
    // An explicit "fields" list is written as given after the id, with no padding to 22 fields.
    EXPECT_EQ(Fields(c.preparations[2]), "9|0|Странная|строка");
    EXPECT_EQ(Fields(c.manufacturers[0]), "1|Север|");
    EXPECT_EQ(Fields(c.manufacturers[1]), "2|Юг|x");
    // The source has no groups key, yet the section still holds one line.
    EXPECT_EQ(c.groups, std::vector<std::string>{""});  // an empty section is one empty line

    // Unpacking gives a source that packs to the same text.
    PacketContent again = PacketFromSource(PacketToSource(c));
    EXPECT_EQ(BuildPacketText(again), BuildPacketText(c));
}

TEST(PacketSource, FaultsNameTheirPlace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "src.json: ошибка разбора JSON"},
        {R"({"preparations": []})",
         "src.json: поле packet должно быть номером пакета (целое число от 1)"},
        {R"({"packet": 0})", "src.json: поле packet должно быть номером пакета"},
        {R"({"packet": 1, "extra": 1})", "src.json: неизвестное поле «extra»"},
        {R"({"packet": 1, "preparations": [{"name": "x"}]})",
         "src.json: препараты[0]: нет поля id"},
        {R"({"packet": 1, "preparations": [{"id": 5, "nmae": "x"}]})",
         "src.json: препарат id=5: неизвестное поле «nmae»"},
        {R"({"packet": 1, "preparations": [{"id": 5, "name": "日本"}]})",
         "src.json: препарат id=5, поле name: текст содержит символы вне кодировки windows-1251"},
        {R"({"packet": 1, "preparations": [{"id": 5, "n3": "a\u0002b"}]})",
         "src.json: препарат id=5, поле n3: текст содержит управляющие символы 0x01-0x03"},
        {R"({"packet": 2, "preparations": [{"id": 5, "g": -1}]})",
         "src.json: препарат id=5: в пакете 2 у препаратов нет поля g"},
        {R"({"packet": 1, "preparations": [{"id": 5, "n11": ["a"]}]})",
         "src.json: препарат id=5, поле n11: список производителей должен состоять из чисел"},
        {R"({"packet": 1, "preparations": [{"id": 5, "delete": true, "name": "x"}]})",
         "src.json: препарат id=5: удаляющая строка содержит только id и delete"},
        {R"({"packet": 4, "groups": [{"id": 1}]})", "src.json: группа id=1: нет поля name"},
        {R"({"packet": 4, "groups": [{"id": 1, "name": "a", "extra": ""}]})",
         "src.json: группа id=1: поле extra бывает только в пакетах 1-3"},
    };
    for (const auto& [json, message] : cases) {
        // rfind with position 0 tests for a prefix, so a case may give just the start of a longer
        // message, as the "packet": 0 case does.
        EXPECT_EQ(Message(json).rfind(message, 0), 0u) << json << "\n -> " << Message(json);
    }
}

TEST(PacketGenerator, IsDeterministicAndWellFormed) {
    GeneratorOptions o;
    o.preparations = 300;
    o.seed = 5;
    const std::string a = BuildPacketText(GeneratePacket(o));
    // The same options and seed must give byte-equal text; a different seed must change it.
    EXPECT_EQ(BuildPacketText(GeneratePacket(o)), a);
    o.seed = 6;
    EXPECT_NE(BuildPacketText(GeneratePacket(o)), a);

    PacketContent c = ParsePacketText(a);
    EXPECT_EQ(c.number, 1);
    ASSERT_EQ(c.preparations.size(), 300u);
    // Group and manufacturer counts follow from the preparation count through these functions.
    EXPECT_EQ(c.groups.size(), static_cast<size_t>(GeneratedGroupCount(300)));
    EXPECT_EQ(c.manufacturers.size(), static_cast<size_t>(GeneratedManufacturerCount(300)));
    for (const auto& line : c.preparations) {
        auto f = SplitText(line, std::string(1, kFieldSeparator));
        ASSERT_EQ(f.size(), 22u);
        // n12 at index 16 and the group at index 21 name the same group with opposite sign, e.g.
        // n12 "4" goes with g "-4".
        EXPECT_EQ(f[21], "-" + f[16]) << "the group field and n12 name the same group";
    }
    // Text in windows-1251 only: UTF-8 bytes taken for it would show as 0x80-0xBF bytes that
    // Russian text uses only for a few signs (« » – — ° ё Ё №).
    const std::string allowed = "\xAB\xBB\x96\x97\xB0\xB8\xA8\xB9";
    size_t stray = 0;
    // Each byte in 0x80-0xBF that is not in the allowed list adds one; any such byte fails the
    // test.
    for (unsigned char ch : a)
        stray +=
            ch >= 0x80 && ch <= 0xBF && allowed.find(static_cast<char>(ch)) == std::string::npos;
    EXPECT_EQ(stray, 0u);

    o.packet = 2;  // packet 2 lines carry no group field
    PacketContent p2 = ParsePacketText(BuildPacketText(GeneratePacket(o)));
    // Packet 2 lines have 21 fields, one fewer than the 22 of packet 1.
    EXPECT_EQ(SplitText(p2.preparations[0], std::string(1, kFieldSeparator)).size(), 21u);
}

// The streamed file holds the very text built in memory, for the packet kinds that differ.
TEST(PacketGenerator, StreamsTheSameTextItBuildsInMemory) {
    test::TempDir dir;
    for (int packet : {1, 2, 5}) {
        GeneratorOptions o;
        o.preparations = 120;
        o.seed = 9;
        o.packet = packet;
        const std::string path = dir.file(std::to_string(packet) + ".pckt");
        const std::string text = BuildPacketText(GeneratePacket(o));
        // The return value is the count of bytes written, which must equal the length of the text
        // built in memory.
        EXPECT_EQ(WriteGeneratedPacket(o, path), text.size());
        EXPECT_EQ(ReadPacketText(path), text) << "packet " << packet;
    }
}

// What the benchmarks meet must look like a reference: a few words in most rows and most
// words in one row; names almost all distinct; a substance under one to thirty names, each
// row's synonyms naming real rows of the same substance.
TEST(PacketGenerator, LooksLikeAReference) {
    GeneratorOptions o;
    o.preparations = 4000;
    o.seed = 3;
    const PacketContent c = GeneratePacket(o);
    const std::string sep(1, kFieldSeparator);
    std::map<std::string, int> rowsOfWord;  // in the indications or the action
    std::map<std::string, int> rowsOfName;
    std::map<std::string, std::set<std::string>> namesOfSubstance;
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : c.preparations) {
        auto f = SplitText(line, sep);
        ASSERT_EQ(f.size(), 22u);
        std::set<std::string> words;
        for (const std::string& word :
             SplitText(LowerText(StripMarkup(Cp1251ToUtf8(f[6] + " " + f[9]))), " ")) {
            std::string letters;
            for (char ch : word) {
                if (ch != '.' && ch != ',')
                    letters += ch;
            }
            if (!letters.empty() && !std::isdigit(static_cast<unsigned char>(letters[0])))
                words.insert(letters);
        }
        for (const auto& w : words)
            ++rowsOfWord[w];
        ++rowsOfName[f[2]];
        // Field 17 keys the substance, so rows that share it are names of one substance.
        namesOfSubstance[f[17]].insert(f[2]);
        rows.push_back(std::move(f));
    }
    const int n = o.preparations;

    size_t inOneRow = 0, inHalf = 0;
    for (const auto& [word, count] : rowsOfWord) {
        inOneRow += count == 1;
        // A word counts as in most rows when it is in more than half of them, e.g. in 2001 of the
        // 4000.
        inHalf += count * 2 > n;
    }
    EXPECT_GT(rowsOfWord.size(), 30000u) << "distinct word forms";
    EXPECT_GT(inOneRow * 2, rowsOfWord.size()) << "half of the words in a single row";
    EXPECT_GE(inHalf, 3u) << "some words in most rows";
    EXPECT_LT(inHalf, 40u);
    // Forms of one stem, for the word form search.
    for (const char* form : {"боль", "боли", "болью", "воспаление", "воспаления"})
        EXPECT_GT(rowsOfWord[form], 0) << form;

    // n minus the number of distinct names is how many rows reuse a name; n / 50 allows 80 of the
    // 4000.
    EXPECT_LE(static_cast<size_t>(n) - rowsOfName.size(), static_cast<size_t>(n) / 50)
        << "at most 2% of the names repeat";

    size_t largest = 0, alone = 0;
    for (const auto& [inn, names] : namesOfSubstance) {
        largest = std::max(largest, names.size());
        alone += names.size() == 1;
    }
    EXPECT_LE(largest, 30u);
    EXPECT_GE(largest, 10u) << "a few substances under many names";
    // More than a third of the substances must have a single name.
    EXPECT_GT(alone * 3, namesOfSubstance.size()) << "most under one or two";
    for (const auto& f : rows) {
        // Synonyms are separated by ", "; each one must be the name of some row and of a row of
        // the same substance.
        for (const std::string& synonym : SplitText(f[3], ", ")) {
            if (synonym.empty())
                continue;
            ASSERT_TRUE(rowsOfName.count(synonym)) << Cp1251ToUtf8(synonym) << " names no row";
            EXPECT_TRUE(namesOfSubstance[f[17]].count(synonym)) << "a synonym of another substance";
        }
    }
}

// A text short enough to live inside its string object moves with it: the sections must
// still read the moved text, not the object it came from.
TEST(PacketView, SectionsSurviveAMoveOfAShortText) {
    const std::string text = std::string("3") + kSectionSeparator + "a" + kLineSeparator + "b" +
                             kSectionSeparator + "m" + kSectionSeparator + "g";
    // Kept under 15 bytes so the text stays in the small-string buffer, where a move copies the
    // characters to a new address.
    ASSERT_LT(text.size(), 15u);
    std::vector<PacketText> moved;
    moved.push_back(ParsePacketView(text));
    moved.reserve(8);  // moves the element
    const PacketText& p = moved.front();
    EXPECT_EQ(p.number, 3);
    // Section 0 holds both preparation lines with their line separator kept between them.
    EXPECT_EQ(p.Section(0), std::string("a") + kLineSeparator + "b");
    EXPECT_EQ(p.Section(1), "m");
    EXPECT_EQ(p.Section(2), "g");
}
