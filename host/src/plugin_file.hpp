// Checks a plug-in file before the loader maps it.
#pragma once

#include <string>

namespace tessel::detail {

// Empty when the file at path is an ELF shared object of the host's own class, byte
// order and machine whose program header table and segments lie within the file;
// otherwise what is wrong with it. The loader maps segments without checking them
// against the file's size, and touching a page past the end of the file kills the
// process, so a truncated or damaged file must be refused before dlopen.
std::string shared_object_problem(const std::string &path);

} // namespace tessel::detail
