// Linked into the programs only in sanitizer builds: the font library keeps its caches until the
// process ends, which the leak checker would otherwise report at every exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
