/*
 * Records in table settings when the update server was last reached and when it last failed, along
 * with the overdue threshold and the check period. It turns these, together with the latest row of
 * table packets, into the reference's age and its texts. Times are stored by Now as local
 * "YYYY-MM-DD HH:MM:SS" text and read back by DaysSince and ParseCheckTime. ReadReferenceAge
 * gathers everything into a ReferenceAge, from which ReferenceAgeText and OverdueWarning build
 * their messages.
 */
#include "update/check_record.h"

#include <algorithm>
#include <ctime>
#include <variant>

#include "update/day_number.h"
#include "util/error.h"
#include "util/russian_count.h"
#include "util/text.h"

namespace orv {

namespace {

constexpr const char* kSuccessKey = "lastcheckok";
constexpr const char* kFailureKey = "lastcheckfail";
constexpr const char* kFailureTextKey = "lastcheckerror";
constexpr const char* kOverdueKey = "overduedays";
constexpr const char* kPeriodKey = "updatehours";

// localtime_r gives local time. For four-digit years the text is 19 characters, the length
// DaysSince and ParseCheckTime require.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void Put(Database& db, const char* key, const std::string& value) {
    // Keys match without regard to case, so the delete removes every spelling of the key before
    // the one insert. The results of Step are not checked.
    Statement del = db.Prepare("delete from settings where lower(key) = lower(?)");
    del.Bind(1, std::string(key));
    del.Step();
    Statement ins = db.Prepare("insert into settings (key, value) values (?, ?)");
    ins.Bind(1, std::string(key));
    ins.Bind(2, value);
    ins.Step();
}

std::string Get(Database& db, const char* key) {
    Statement st = db.Prepare("select value from settings where lower(key) = lower(?)");
    st.Bind(1, std::string(key));
    // A missing key and an empty value both give "".
    return st.Step() ? st.ColumnText(0) : std::string();
}

}  // namespace

void RecordCheckSuccess(Database& db) {
    Put(db, kSuccessKey, Now());
}

void RecordCheckFailure(Database& db, const std::string& text) {
    Put(db, kFailureKey, Now());
    // Only the first 300 bytes of the text are kept.
    Put(db, kFailureTextKey, text.substr(0, 300));
}

CheckRecord ReadCheckRecord(Database& db) {
    CheckRecord r;
    r.lastSuccess = Get(db, kSuccessKey);
    r.lastFailure = Get(db, kFailureKey);
    r.failureText = Get(db, kFailureTextKey);
    return r;
}

double DaysSince(const std::string& when) {
    std::tm tm{};
    // Short or unreadable text, including the "" of a key never written, gives -1, which
    // ReadReferenceAge treats as never reached.
    if (when.size() < 19 || strptime(when.c_str(), "%Y-%m-%d %H:%M:%S", &tm) == nullptr)
        return -1;
    // tm was zeroed, which would mean standard time. -1 lets mktime decide whether daylight time
    // applied.
    tm.tm_isdst = -1;
    const std::time_t then = std::mktime(&tm);
    // A stamp in the future clamps to 0. Example: a stamp 36 hours old gives 1.5.
    return std::max(0.0, std::difftime(std::time(nullptr), then) / 86400.0);
}

int OverdueDays(Database& db) {
    std::int32_t days = 0;
    const std::string text = Get(db, kOverdueKey);
    // A missing or non-integer value, or one below 1, gives kDefaultOverdueDays.
    if (!ParseIntegerText(text, days) || days < 1)
        return kDefaultOverdueDays;
    return days;
}

}  // namespace orv

namespace orv {

int CheckPeriodHours(Database& db) {
    std::int32_t hours = 0;
    const std::string text = Get(db, kPeriodKey);
    // 0 is accepted. Values outside 0..kLongestCheckHours, or text that is not an integer, give
    // kDefaultCheckHours.
    if (!ParseIntegerText(text, hours) || hours < 0 || hours > kLongestCheckHours)
        return kDefaultCheckHours;
    return hours;
}

void SetOverdueDays(Database& db, int days) {
    // Stored without a range check; OverdueDays and CheckPeriodHours check the value when reading
    // it.
    Put(db, kOverdueKey, std::to_string(days));
}

void SetCheckPeriodHours(Database& db, int hours) {
    Put(db, kPeriodKey, std::to_string(hours));
}

}  // namespace orv

namespace orv {

namespace {
std::time_t ParseCheckTime(const std::string& when) {
    std::tm tm{};
    if (when.size() < 19 || strptime(when.c_str(), "%Y-%m-%d %H:%M:%S", &tm) == nullptr)
        return -1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
}  // namespace

ReferenceAge ReadReferenceAge(Database& db, bool serverSet) {
    ReferenceAge age;
    try {
        // The latest packet is the one with the highest id.
        Statement st = db.Prepare("select id, dt from packets order by id desc limit 1");
        if (st.Step()) {
            age.lastPacket = static_cast<int>(st.ColumnInt(0));
            const Value dt = st.Column(1);
            // The date column may hold a real or an integer day number. Any other type leaves
            // lastPacketDate empty.
            if (const double* d = std::get_if<double>(&dt))
                age.lastPacketDate = FormatDayNumber(*d);
            else if (const std::int64_t* i = std::get_if<std::int64_t>(&dt))
                age.lastPacketDate = FormatDayNumber(static_cast<double>(*i));
        }
    } catch (const Error&) {
        // A reference that never had a packet may have no table of them yet.
    }
    age.check = ReadCheckRecord(db);
    age.overdueDays = OverdueDays(db);
    age.daysUnreached = DaysSince(age.check.lastSuccess);
    // Nothing is overdue without a server set, and a server never reached is overdue at once.
    // Example: with overdueDays 7, 7.5 days gives true and 7.0 gives false.
    age.overdue = serverSet && (age.daysUnreached < 0 || age.daysUnreached > age.overdueDays);
    return age;
}

std::string CheckTimeText(const std::string& when) {
    const std::time_t t = ParseCheckTime(when);
    // -1 from ParseCheckTime, for a time never recorded or unreadable, shows as "никогда".
    if (t < 0)
        return "никогда";
    return FormatDayNumber(DayNumberFromTime(t));
}

std::string ReferenceAgeText(const ReferenceAge& age) {
    std::string s = age.lastPacket > 0
                        ? "Последний установленный пакет: №" + std::to_string(age.lastPacket) +
                              " от " + age.lastPacketDate
                        : std::string("Пакеты обновления не установлены");
    s += "\nСервер обновлений доступен последний раз: " + CheckTimeText(age.check.lastSuccess);
    return s;
}

std::string OverdueWarning(const ReferenceAge& age) {
    if (!age.overdue)
        return {};
    // The day count is cut toward zero: 8.6 days reads as 8, with the word form CountText picks.
    const std::string since =
        age.daysUnreached < 0
            ? std::string("Сервер обновлений ещё ни разу не был доступен")
            : "Сервер обновлений недоступен " +
                  CountText(static_cast<std::int64_t>(age.daysUnreached), kDayForms);
    // The packet number is added only when a packet was installed.
    return since + ": справочник может быть устаревшим" +
           (age.lastPacket > 0 ? " (последний пакет №" + std::to_string(age.lastPacket) + ")"
                               : std::string()) +
           ".";
}

}  // namespace orv
