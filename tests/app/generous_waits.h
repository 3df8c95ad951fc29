#pragma once
// The window tests run on loaded machines, beside builds: a condition that holds within
// milliseconds on an idle machine can take seconds there. Their QTRY_ waits are bounded at
// 30 s rather than Qt's 5 s; a wait still ends as soon as its condition holds.
#include <QTest>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 30000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)
