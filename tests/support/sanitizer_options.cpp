// The sanitizers' settings for the unit tests: leaks are failures, and the
// first report of any kind stops the run with a stack trace.

extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

extern "C" const char* __tsan_default_options() { return "halt_on_error=1:abort_on_error=1"; }
