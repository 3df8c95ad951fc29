/*
 * Runs orvanta-cli's search command as a user would, against a fixture reference of four
 * preparations. The checks compare exact standard output, standard error and exit codes. Cli
 * prepends "search --dir" and the fixture's folder to every argument list. Each found preparation
 * prints on its own line, and one line is marked with an asterisk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/fixture_reference.h"
#include "support/run_command.h"

using orv::test::FixtureReference;

namespace {

struct CliRun {
    int code = -1;
    std::string out, err;
};

CliRun Cli(const FixtureReference& fx, const std::vector<std::string>& args) {
    std::vector<std::string> all{"search", "--dir", fx.dir.str()};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = orv::test::RunCommand(orv::test::CliCommandLine(all));
    return CliRun{r.code, r.out, r.err};
}

}  // namespace

TEST(CliSearch, PrintsTheListTheStatementAndTheMessages) {
    FixtureReference fx;
    fx.Add({{1, "Но-шпа", "Дротаверин, Спазмол", 0, 12},
            {2, "Дротаверин", "Но-шпа"},
            {3, "Спазмол", "", 0, 12},
            {4, "Аспирин", ""}});

    CliRun r = Cli(fx, {"--name", "но шпа"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "* Но-шпа\n");

    r = Cli(fx, {"--name", "но шпа", "--sql"});
    EXPECT_EQ(r.out,
              "select * from b where id>0 and pname >= 'но' and pname < 'но' || char(1114111) and "
              "pname like '[Нн][Оо]%' and pname like '%[Шш][Пп][Аа]%' order by pname, id\n");

    r = Cli(fx, {"--synonyms-of", "3"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "  Но-шпа\n* Спазмол\n");
    EXPECT_EQ(r.err, "Готово\n");

    r = Cli(fx, {"--packet", "12"});
    EXPECT_EQ(r.out, "* Но-шпа\n  Спазмол\n");
    EXPECT_EQ(r.err, "Запрос выполнен. Найдено 2\n");

    r = Cli(fx, {"--universal", "  "});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Необходимо ввести критерии поиска!\n");

    // The quote and the drop statement are searched for as plain text. The --all listing
    // afterwards still shows all four rows, so table b is still there.
    r = Cli(fx, {"--extended", "--ename", "x'); drop table b; --"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Cli(fx, {"--all"}).out, "* Аспирин\n  Дротаверин\n  Но-шпа\n  Спазмол\n");

    EXPECT_EQ(Cli(fx, {"--name", "a", "--all"}).code, 2);  // one operation at a time
    EXPECT_EQ(Cli(fx, {"--synonyms-of", "99"}).code, 1);
}
