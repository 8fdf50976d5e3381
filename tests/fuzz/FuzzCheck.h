// A property that does not hold is a finding: print what broke, then abort so
// that libFuzzer saves the input and the run fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition, text, detail)                                                                       \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            std::fprintf(stderr, "property broken: %s\n  text: '%s'\n  %s\n", #condition, std::string(text).c_str(), \
                         std::string(detail).c_str());                                                            \
            std::abort();                                                                                         \
        }                                                                                                         \
    } while (0)
