#pragma once
// A number with its noun in the form Russian asks for: "1 шаг", "3 шага", "11 шагов",
// "42 препарата". The three forms are those for 1, 2 and 5.
#include <cstdint>
#include <string>

namespace orv {

struct NounForms {
    const char* one;   // 1, 21, 101 ...
    const char* few;   // 2-4, 22-24 ...
    const char* many;  // 0, 5-20, 25-30, 11-14 ...
};

inline constexpr NounForms kStepForms{"шаг", "шага", "шагов"};
inline constexpr NounForms kPreparationForms{"препарат", "препарата", "препаратов"};
inline constexpr NounForms kRecordForms{"запись", "записи", "записей"};
inline constexpr NounForms kDayForms{"день", "дня", "дней"};
inline constexpr NounForms kPacketForms{"пакет", "пакета", "пакетов"};
inline constexpr NounForms kByteForms{"байт", "байта", "байт"};

// The noun alone, for a number written apart.
const char* NounFor(std::int64_t n, const NounForms& forms);
// "42 препарата".
std::string CountText(std::int64_t n, const NounForms& forms);

}  // namespace orv
