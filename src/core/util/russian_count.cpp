/*
 * Picks the Russian noun form for a count from its last two digits, and writes the count before
 * that form.
 */
#include "util/russian_count.h"

namespace orv {

const char* NounFor(std::int64_t n, const NounForms& forms) {
    // Takes the last two digits without the sign: for -112, -112 % 100 is -12, so a is 12.
    const std::int64_t a = n < 0 ? -(n % 100) : n % 100;
    // 11 to 14 take the many form whatever their last digit, so 12 gives "шагов" while 21 gives
    // "шаг".
    if (a >= 11 && a <= 14)
        return forms.many;
    switch (a % 10) {
        case 1:
            return forms.one;
        case 2:
        case 3:
        case 4:
            return forms.few;
        default:
            return forms.many;
    }
}

std::string CountText(std::int64_t n, const NounForms& forms) {
    return std::to_string(n) + " " + NounFor(n, forms);
}

}  // namespace orv
