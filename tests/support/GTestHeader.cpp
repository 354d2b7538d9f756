// The program that holds the test programs' precompiled header (GoogleTest
// and the standard headers most test files read): built once a tree, it is
// read by every test program built like it (tests/CMakeLists.txt).
int main() { return 0; }
