// The main of every test program: the environment tests run in (no display,
// no sound device, never a blocking box, a private data folder), unless the
// caller already set a value, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const std::string defaults = TAVRIN_TEST_ENV_DEFAULTS;
    size_t start = 0;
    while (start < defaults.size()) {
        size_t end = defaults.find('\n', start);
        if (end == std::string::npos) end = defaults.size();
        std::string entry = defaults.substr(start, end - start);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 0);
        start = end + 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
