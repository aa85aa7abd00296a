// The language's own built-in functions: zeros, ones, eye, logical.
#pragma once

namespace tessel {

class Host;

// Registers zeros(r, c), ones(r, c), eye(n) and logical(x) with the host.
void register_language_functions(Host &host);

} // namespace tessel
