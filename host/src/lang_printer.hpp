// How the host's language shows values: one line that reads back to the same value.
#pragma once

#include <string>

#include "tessel/host.hpp"

namespace tessel::lang {

// The shortest decimal that reads back to exactly v: "0.1", "-0", "1e-9", "NaN",
// "Inf", "-Inf". Whole numbers below 1e16 in magnitude are written out in full.
std::string format_double(double v);

// A value as the language writes it: 3, [1 2; 3 4], zeros(0, 3), true,
// logical([1 0]), 'it''s', struct('A', 1), {1, 'x'}.
std::string format_value(const Value &v);

} // namespace tessel::lang
