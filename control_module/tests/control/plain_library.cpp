// A shared library that is no control: it has none of the entry points.
extern "C" __attribute__((visibility("default"))) int tarselTestPlainLibrary() { return 1; }
