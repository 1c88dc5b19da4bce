// The entry points of libTarsel.so: the class factory, the unload check and
// self-registration (tarsel/server.h). Only these four symbols leave the
// library; everything else is hidden, so the library's own copy of the
// serial and platform code never mixes with a host's.

#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "registration.h"
#include "tarsel/server.h"
#include "tarsel_ctrl.h"

// C linkage keeps the four entry points' names unmangled, and default visibility exports them so a
// host can look them up by those names.
#define TARSEL_EXPORT extern "C" __attribute__((visibility("default")))

TARSEL_EXPORT std::int32_t DllGetClassObject(const char* clsid, const char* iid, void** object);
TARSEL_EXPORT std::int32_t DllCanUnloadNow();
TARSEL_EXPORT std::int32_t DllRegisterServer();
TARSEL_EXPORT std::int32_t DllUnregisterServer();

namespace tarsel {
namespace {

// Live factories and net LockServer calls; DllCanUnloadNow needs both at zero.
std::atomic<int> g_factories{0};
std::atomic<int> g_locks{0};

class ClassFactory final : public ITarselClassFactory {
public:
    ClassFactory() { ++g_factories; }
    ~ClassFactory() { --g_factories; }

    std::int32_t CreateInstance(const char* iid, void** object) noexcept override
    {
        // *object is cleared before any other check, so a failing call never leaves a stale
        // pointer; only the dispatch interface is served.
        if (!object)
            return hresult::E_POINTER;
        *object = nullptr;
        if (!iid || std::strcmp(iid, kDispatchIid) != 0)
            return hresult::E_NOINTERFACE;
        // The nothrow new turns allocation failure into E_OUTOFMEMORY instead of an exception
        // crossing the C boundary.
        auto* control = new (std::nothrow) CTarselCtrl;
        if (!control)
            return hresult::E_OUTOFMEMORY;
        *object = static_cast<ITarselControl*>(control);
        return hresult::S_OK;
    }

    std::int32_t LockServer(bool lock) noexcept override
    {
        // Extra unlocks can take the count below zero; DllCanUnloadNow accepts any value at or
        // below zero.
        lock ? ++g_locks : --g_locks;
        return hresult::S_OK;
    }

    // No reference count: each factory pointer is released exactly once, and releasing it deletes
    // it.
    void Release() noexcept override { delete this; }
};

// The real path of this library, as registration records it.
std::string ownPath()
{
    Dl_info info{};
    // dladdr on an exported function of this library gives the file it was loaded from; empty when
    // that fails.
    if (!::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname)
        return {};
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::canonical(info.dli_fname, ec);
    // When canonical() fails, the path as loaded is recorded instead.
    return ec ? std::string(info.dli_fname) : p.string();
}

}  // namespace
}  // namespace tarsel

using namespace tarsel;

std::int32_t DllGetClassObject(const char* clsid, const char* iid, void** object)
{
    if (!object)
        return hresult::E_POINTER;
    *object = nullptr;
    // Class identifiers compare without regard to case.
    if (!clsid || ::strcasecmp(clsid, kControlClsid) != 0)
        return hresult::CLASS_E_CLASSNOTAVAILABLE;
    // Only the class-factory interface is handed out here.
    if (!iid || std::strcmp(iid, kClassFactoryIid) != 0)
        return hresult::E_NOINTERFACE;
    auto* factory = new (std::nothrow) ClassFactory;
    if (!factory)
        return hresult::E_OUTOFMEMORY;
    *object = static_cast<ITarselClassFactory*>(factory);
    return hresult::S_OK;
}

std::int32_t DllCanUnloadNow()
{
    // S_FALSE while any control object, factory or lock is alive.
    return CTarselCtrl::liveObjects() == 0 && g_factories.load() == 0 && g_locks.load() <= 0 ? hresult::S_OK
                                                                                              : hresult::S_FALSE;
}

std::int32_t DllRegisterServer()
{
    try {
        const std::string path = ownPath();
        // Without a path there is nothing to write under InprocServer32, so registration stops
        // before touching the registry.
        if (path.empty())
            return hresult::SELFREG_E_TYPELIB;
        platform::Registry registry;
        return registerServer(registry, tarselServer(path));
    } catch (...) {
        return hresult::SELFREG_E_TYPELIB;
    }
}

std::int32_t DllUnregisterServer()
{
    try {
        platform::Registry registry;
        return unregisterServer(registry, tarselServer(ownPath()));
    } catch (...) {
        return hresult::SELFREG_E_TYPELIB;
    }
}
