// Linked into every program of a sanitizer build. Mesa's software renderer
// (loaded at run time, uninstrumented) leaks on purpose and touches memory
// from its own threads; neither is ours to report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n"
           "race:libgallium\n"
           "race:libGLX_mesa.so\n"
           "race:libLLVM\n"
           "mutex:swrast_dri.so\n"
           "deadlock:swrast_dri.so\n"
           "thread:swrast_dri.so\n";
}
