#pragma once
// The same statement read from its far end: its order by turned around, so that the last rows
// of a long list come first and a limit reads only them.
#include <string>

namespace orv {

// `sql` with each term of its closing "order by" reversed (asc <-> desc); "" when the statement
// has no closing "order by" of its own or ends in something a reversal would change the
// meaning of (a limit, an offset, "nulls first").
std::string ReversedOrderSql(const std::string& sql);

}  // namespace orv
