// The trading session these tests log in keeps its I/O and refresh threads to the end of the
// process; the test program ends without tearing the statics down under them.
extern "C" {
bool suite_test_quick_exit = true;
}
