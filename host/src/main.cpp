// The tessel program (placeholder until the language lands).
#include <iostream>
int main() { std::cerr << "tessel: the language is not built yet\n"; return 2; }
