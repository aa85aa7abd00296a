// Checks a plug-in file before the loader maps it.
#pragma once

#include <string>

namespace tessel::detail {

// Empty when the file at path is an ELF shared object of the host's own class, byte
// order and machine whose program header table, segments, dynamic section and the
// tables that section names lie within the file and within the segments that map
// them, whose dynamic tags are all known to the loader, whose version tables come as
// a whole set, and whose relocations write only into writable segments; otherwise
// what is wrong with it. The loader trusts all of this (it maps segments without
// checking them against the file's size, follows the version chains and applies the
// relocations as given), and a fault there kills the process, so a damaged file must
// be refused before dlopen. A file sound in this structure can still hold damaged
// code; that is not detected.
std::string shared_object_problem(const std::string &path);

} // namespace tessel::detail
