// register and unregister: the library's own registration entry points,
// called like a registration tool calls them. No control, no port.

#include <cstdio>
#include <filesystem>

#include "command.h"
#include "platform/locations.h"
#include "tarsel/server.h"

namespace tarselctl {

using namespace tarsel;

namespace {

// Default used when no LIBRARY argument is given.
std::filesystem::path defaultLibrary() { return platform::shippedLibraryDir() / "libTarsel.so"; }

// Shared by register and unregister, which differ only in the entry point called and in whether
// the result is printed.
int registration(Context& x, bool remove)
{
    const Options& o = x.options;
    expectArgs(o, 0, 1, remove ? "unregister [LIBRARY]" : "register [LIBRARY]");
    std::filesystem::path library = o.args.empty() ? defaultLibrary() : std::filesystem::path(o.args[0]);
    std::error_code ec;
    // The error_code overload reports a failure through ec instead of throwing.
    library = std::filesystem::absolute(library, ec);
    std::int32_t hr = 0;
    const LoadStatus st = remove ? unregisterServer(library, &hr) : registerServer(library, &hr);
    if (!st) {
        std::fprintf(stderr, "tarselctl: %s\n", st.message.c_str());
        return kExitRegistration;
    }
    // After registering, the record shows what a lookup by ProgID now finds, not just the path
    // that was given.
    if (!remove) {
        ClassRegistration reg;
        lookupClass(kControlProgId, reg);
        x.out.record({Field::string("progid", reg.progId), Field::string("clsid", reg.clsid),
                      Field::string("library", reg.libraryPath), Field::string("version", reg.version)});
    }
    return kExitOk;
}

}  // namespace

int commandRegister(Context& x) { return registration(x, false); }
int commandUnregister(Context& x) { return registration(x, true); }

}  // namespace tarselctl
