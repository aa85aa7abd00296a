// Checks a plug-in file before the loader maps it.
#pragma once

#include <string>

namespace tessel::detail {

// Empty when the file at path is an ELF shared object of the host's own class, byte
// order and machine whose program header table, segments, dynamic section and the
// tables that section names lie within the file and within the segments that map
// them; otherwise what is wrong with it. The loader maps segments without checking
// them against the file's size, and touching a page past the end of the file kills
// the process, so a truncated or damaged file must be refused before dlopen. A file
// sound in this structure can still hold damaged code; that is not detected.
std::string shared_object_problem(const std::string &path);

} // namespace tessel::detail
