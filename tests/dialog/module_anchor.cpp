// A shared library carrying its own dialog resources; this routine gives the
// tests an address inside it.
extern "C" int rv_test_module_anchor() { return 900; }
