#pragma once
#include <string>
namespace tessel {
// The catalogue text of id with {N} placeholders, or null when the id is unknown.
const char *catalogue_lookup(const std::string &id);
} // namespace tessel
