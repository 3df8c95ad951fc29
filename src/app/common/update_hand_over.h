#pragma once
// A scheduled run (`orvanta update`) that finds the program open hands its update to that
// copy over the single-instance socket and waits for the answer, within bounds:
//
//   run  -> "update\t<folder>\n"
//   copy -> "other\n"                    another folder: the run updates its own alone
//   copy -> "accepted\n"                 the copy will update when no window of it is busy
//   copy -> "result\t<code>\t<text>\n"   done: 0 when the reference is current afterwards
//
// A copy that does not accept within the answer bound (frozen, hung) is left alone and the run
// updates the reference itself; one that accepts but gives no result within the result bound
// ends the run with a failure.
#include <QString>
#include <chrono>
#include <functional>
#include <string>

namespace orv::app {

inline constexpr const char* kUpdateRequest = "update\t";
inline constexpr const char* kHandOverOther = "other";
inline constexpr const char* kHandOverAccepted = "accepted";
inline constexpr const char* kHandOverResult = "result\t";
inline constexpr const char* kHandedOverLine = "передано открытой программе";

struct HandOverBounds {
    std::chrono::milliseconds answer{10000};
    std::chrono::milliseconds result{std::chrono::minutes(60)};
};

// The bounds, ORVANTA_HANDOVER_ANSWER_SECONDS and ORVANTA_HANDOVER_RESULT_SECONDS replacing
// the defaults (an administrator's tuning, and the tests' short waits).
HandOverBounds HandOverBoundsFromEnvironment();

struct HandOverOutcome {
    enum class Kind {
        NoCopy,       // nobody listens: the run is the first copy
        OtherFolder,  // a copy of another folder: the run updates alone
        NoAnswer,     // connected, but no acceptance in time (or the copy went away first)
        Answered,     // the copy's result: `code` and `text`
        NoResult,     // accepted, then no result in time or the copy went away
    };
    Kind kind = Kind::NoCopy;
    int code = 1;
    std::string text;
};

// Hands the update of `dir` to the copy listening at `socketPath`.
HandOverOutcome HandOverUpdate(const QString& socketPath, const std::string& dir,
                               const HandOverBounds& bounds);

// The line a copy writes for a result; texts lose their line breaks and tabs.
QByteArray HandOverResultLine(int code, const std::string& text);

// The same folder whatever its spelling (a trailing slash, "." parts, a link).
bool SameFolder(const std::string& a, const std::string& b);

}  // namespace orv::app
