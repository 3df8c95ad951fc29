#pragma once
// The reference's own record of its update checks, kept in the `settings` table so that the
// program, its about box and `orvanta-cli status` all read the same facts: when the server was
// last reached, and the last failure with its message.
#include <string>

#include "db/database.h"

namespace orv {

struct CheckRecord {
    std::string lastSuccess;  // "YYYY-MM-DD HH:MM:SS" local time; empty when never
    std::string lastFailure;  // the same, of the last failed check
    std::string failureText;  // its message
};

void RecordCheckSuccess(Database& db);
void RecordCheckFailure(Database& db, const std::string& text);
CheckRecord ReadCheckRecord(Database& db);

// Days since the time text (as written above) until now; -1 when it is empty or unreadable.
double DaysSince(const std::string& when);

// The days after which a reference whose server was not reached counts as overdue: the
// setting "overduedays" (default 7).
inline constexpr int kDefaultOverdueDays = 7;
int OverdueDays(Database& db);
void SetOverdueDays(Database& db, int days);

// How often the open program asks the server: "updatehours", 4 by default, 0 for never.
inline constexpr int kDefaultCheckHours = 4;
inline constexpr int kLongestCheckHours = 24 * 7;
int CheckPeriodHours(Database& db);
void SetCheckPeriodHours(Database& db, int hours);

// How current the reference is, as the about box, the warning line and `orvanta-cli status`
// tell it.
struct ReferenceAge {
    int lastPacket = 0;          // 0: none installed
    std::string lastPacketDate;  // "09.12.2026 7:05:03"
    CheckRecord check;
    int overdueDays = kDefaultOverdueDays;
    double daysUnreached = -1;  // since the last success; -1 when never reached
    bool overdue = false;       // a server is set and was not reached for overdueDays
};
ReferenceAge ReadReferenceAge(Database& db, bool serverSet);

// "13.12.2026 14:05:00" of a stored check time; "никогда" for none.
std::string CheckTimeText(const std::string& when);
// Two lines: the last installed packet with its date, and when the server was last reached.
std::string ReferenceAgeText(const ReferenceAge& age);
// The warning of an overdue reference; empty when it is not.
std::string OverdueWarning(const ReferenceAge& age);

}  // namespace orv
