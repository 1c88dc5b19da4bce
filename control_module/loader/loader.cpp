/*
 * Resolves a ProgID to a CLSID and an in-process library through one or more registry files, loads
 * that library with dlopen and builds a control through its class factory. Loaded libraries live
 * in a process-wide map keyed by path and guarded by g_mutex. Each ControlHandle counts itself in
 * its Library, so freeUnusedLibraries closes only libraries with no live handles whose
 * DllCanUnloadNow also agrees. Lookup tries the user's registry file first, then a file of the
 * same name in each system config directory. Register and unregister open the library on their
 * own, call one entry point and close it again, leaving the cache untouched.
 */
#include "tarsel/loader.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/locations.h"
#include "platform/registry.h"
#include "tarsel/server.h"

namespace tarsel {

namespace fs = std::filesystem;

namespace {

// One loaded library, shared by every handle created from it.
struct Library {
    // Key of this entry in libraries(), taken from the registration's InprocServer32 value.
    std::string path;
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    // Raised in createControl and lowered in ControlHandle::reset, both under g_mutex;
    // freeUnusedLibraries unloads only at zero.
    int handles = 0;  // ControlHandles alive
};

std::mutex g_mutex;
// Function-local static, built on first use; each entry owns its Library, so pointers handed out
// stay valid until freeUnusedLibraries erases the entry.
std::map<std::string, std::unique_ptr<Library>>& libraries()
{
    static std::map<std::string, std::unique_ptr<Library>> all;
    return all;
}

LoadStatus fail(LoadError error, std::string message) { return {error, std::move(message)}; }

std::string hresultText(std::int32_t hr)
{
    char buf[64];
    const char* n = hresult::name(hr);
    // When name() yields null for hr = -1, the cast to unsigned gives "error (0xFFFFFFFF)".
    std::snprintf(buf, sizeof buf, "%s (0x%08X)", n ? n : "error", static_cast<unsigned>(hr));
    return buf;
}

std::string dlText()
{
    const char* e = ::dlerror();
    // dlerror returns null when no error happened since the last call, hence the fallback text.
    return e ? e : "unknown error";
}

// Opens (or finds) the library of a registration; the caller holds g_mutex.
Library* openLibrary(const std::string& path, LoadStatus& status)
{
    auto& all = libraries();
    // A cached path is returned as is, without checking the file again or calling dlopen a second
    // time.
    if (auto it = all.find(path); it != all.end())
        return it->second.get();
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        status = fail(LoadError::LibraryMissing, "the registered library " + path + " does not exist");
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at load time, so unresolved symbols fail here; RTLD_LOCAL
    // keeps this library's symbols from resolving later loads.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        status = fail(LoadError::LibraryNotLoadable, "cannot load " + path + ": " + dlText());
        return nullptr;
    }
    auto lib = std::make_unique<Library>();
    lib->path = path;
    lib->handle = handle;
    lib->getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, kDllGetClassObject));
    // May be null; such a library is never unloaded by freeUnusedLibraries.
    lib->canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, kDllCanUnloadNow));
    // A library without DllGetClassObject is closed and not cached, so the next request tries
    // dlopen again.
    if (!lib->getClassObject) {
        ::dlclose(handle);
        status = fail(LoadError::EntryPointMissing, path + " has no entry point " + kDllGetClassObject);
        return nullptr;
    }
    Library* raw = lib.get();
    all.emplace(path, std::move(lib));
    return raw;
}

LoadStatus callRegistration(const fs::path& library, const char* entry, std::int32_t* hresultOut)
{
    // Preset so every early return before the entry point runs still reports a failure code.
    if (hresultOut)
        *hresultOut = hresult::E_FAIL;
    std::error_code ec;
    if (!fs::exists(library, ec))
        return fail(LoadError::LibraryMissing, library.string() + " does not exist");
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(LoadError::LibraryNotLoadable, "cannot load " + library.string() + ": " + dlText());
    auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, entry));
    if (!fn) {
        ::dlclose(handle);
        return fail(LoadError::EntryPointMissing, library.string() + " has no entry point " + entry);
    }
    const std::int32_t hr = fn();
    ::dlclose(handle);
    if (hresultOut)
        *hresultOut = hr;
    if (hr == hresult::S_OK)
        return {};
    // For SELFREG_E_CLASS the message reads "... failed: a class could not be written in <registry
    // file> (...)".
    std::string what = hr == hresult::SELFREG_E_TYPELIB ? "the type library"
                       : hr == hresult::SELFREG_E_CLASS ? "a class"
                                                        : "the registration";
    return fail(LoadError::RegistrationFailed,
                std::string(entry) + " of " + library.string() + " failed: " + what + " could not be written in " +
                    platform::Registry().file().string() + " (" + hresultText(hr) + ")");
}

// The first of `files` that registers `progId` (its CLSID in `clsid`). The
// user's own registration wins; one made for the whole machine (when the
// suite was installed) serves users who have none.
std::optional<fs::path> registeredIn(const std::vector<fs::path>& files, const std::string& progId,
                                     std::string& clsid)
{
    for (const fs::path& file : files) {
        // A missing or unreadable file gives a non-Ok read, so the loop moves on to the next file.
        const platform::Registry reg(file);
        if (reg.readString(platform::Hive::ClassesRoot, progId + "\\CLSID", "", clsid) == platform::RegResult::Ok &&
            !clsid.empty())
            return file;
    }
    // Cleared so a failed read in one file leaves no partial CLSID behind.
    clsid.clear();
    return std::nullopt;
}

}  // namespace

const char* loadErrorName(LoadError error)
{
    switch (error) {
    case LoadError::None: return "None";
    case LoadError::NotRegistered: return "NotRegistered";
    case LoadError::NoServer: return "NoServer";
    case LoadError::LibraryMissing: return "LibraryMissing";
    case LoadError::LibraryNotLoadable: return "LibraryNotLoadable";
    case LoadError::EntryPointMissing: return "EntryPointMissing";
    case LoadError::ClassNotAvailable: return "ClassNotAvailable";
    case LoadError::NoInterface: return "NoInterface";
    case LoadError::RegistrationFailed: return "RegistrationFailed";
    }
    return "Unknown";
}

LoadStatus lookupClass(std::string_view progId, ClassRegistration& out)
{
    using platform::Hive;
    out = {};
    out.progId = std::string(progId);
    const std::string name(progId);
    // The name is pasted into key paths, where a backslash separates keys, so these characters are
    // refused up front.
    if (name.empty() || name.find_first_of("[]\\\r\n") != std::string::npos)
        return fail(LoadError::NotRegistered, "\"" + name + "\" is not a ProgID");

    const std::vector<fs::path> files = registrationFiles();
    const std::optional<fs::path> file = registeredIn(files, name, out.clsid);
    if (!file) {
        // front() is always present: registrationFiles puts the user's file first. With three
        // files the text reads "a, b nor in c"; with two, "a nor in b".
        std::string where = files.front().string();
        for (std::size_t i = 1; i < files.size(); ++i)
            where += (i + 1 == files.size() ? " nor in " : ", ") + files[i].string();
        return fail(LoadError::NotRegistered, name + " is not registered (no HKEY_CLASSES_ROOT\\" + name +
                                                  "\\CLSID in " + where + "; run: tarselctl register)");
    }
    const platform::Registry reg(*file);
    out.registryFile = *file;
    // Optional values: a failed read leaves the field empty and is not an error.
    reg.readString(Hive::ClassesRoot, name, "", out.typeName);
    const std::string classKey = "CLSID\\" + out.clsid;
    const std::string server = classKey + "\\InprocServer32";
    // Only the library path is required for a usable registration.
    if (reg.readString(Hive::ClassesRoot, server, "", out.libraryPath) != platform::RegResult::Ok ||
        out.libraryPath.empty())
        return fail(LoadError::NoServer, name + " names the class " + out.clsid +
                                              ", which has no library (HKEY_CLASSES_ROOT\\" + server + " in " +
                                              reg.file().string() + ")");
    reg.readString(Hive::ClassesRoot, server, "ThreadingModel", out.threadingModel);
    reg.readString(Hive::ClassesRoot, classKey + "\\Version", "", out.version);
    reg.readString(Hive::ClassesRoot, classKey + "\\TypeLib", "", out.typeLibId);
    return {};
}

fs::path registrationFile(std::string_view progId)
{
    const std::vector<fs::path> files = registrationFiles();
    std::string clsid;
    // Falls back to the user's own file when no file registers the ProgID.
    return registeredIn(files, std::string(progId), clsid).value_or(files.front());
}

std::vector<fs::path> registrationFiles()
{
    // The user's file comes first, which is what makes it win in registeredIn.
    std::vector<fs::path> files{platform::Registry().file()};
    for (const fs::path& dir : platform::systemConfigDirs())
        files.push_back(dir / files.front().filename());
    return files;
}

ControlHandle::~ControlHandle() { reset(); }

ControlHandle::ControlHandle(ControlHandle&& other) noexcept
    : m_control(std::exchange(other.m_control, nullptr)), m_library(std::exchange(other.m_library, nullptr)),
      m_registration(std::move(other.m_registration))
{
}

ControlHandle& ControlHandle::operator=(ControlHandle&& other) noexcept
{
    if (this != &other) {
        // The current control and its library count are dropped before taking over the other's.
        reset();
        m_control = std::exchange(other.m_control, nullptr);
        m_library = std::exchange(other.m_library, nullptr);
        m_registration = std::move(other.m_registration);
    }
    return *this;
}

void ControlHandle::reset()
{
    // Release runs before the count drops, so the library cannot be unloaded while its object is
    // still being released.
    if (m_control)
        std::exchange(m_control, nullptr)->Release();
    if (m_library) {
        std::lock_guard lock(g_mutex);
        // Only the count changes; unloading is left to freeUnusedLibraries.
        --static_cast<Library*>(std::exchange(m_library, nullptr))->handles;
    }
}

ControlHandle createControl(std::string_view progId, LoadStatus* status)
{
    LoadStatus local;
    // Lets callers pass null when they do not need the status.
    LoadStatus& st = status ? *status : local;
    st = {};
    ControlHandle handle;
    // The registry is read before taking g_mutex, so file reads do not block other loads.
    if (!(st = lookupClass(progId, handle.m_registration)))
        return {};
    const ClassRegistration& r = handle.m_registration;

    // Held through both calls so freeUnusedLibraries cannot close the library between getting the
    // factory and creating the instance.
    std::lock_guard lock(g_mutex);
    Library* lib = openLibrary(r.libraryPath, st);
    if (!lib)
        return {};
    void* object = nullptr;
    std::int32_t hr = lib->getClassObject(r.clsid.c_str(), kClassFactoryIid, &object);
    if (hr != hresult::S_OK || !object) {
        st = fail(LoadError::ClassNotAvailable,
                  r.libraryPath + " does not serve the class " + r.clsid + " of " + r.progId + ": " + hresultText(hr));
        return {};
    }
    auto* factory = static_cast<ITarselClassFactory*>(object);
    // Reset so a CreateInstance that fails without writing is not mistaken for the factory
    // pointer.
    object = nullptr;
    hr = factory->CreateInstance(kDispatchIid, &object);
    factory->Release();
    if (hr != hresult::S_OK || !object) {
        // E_NOINTERFACE means the class exists but does not give the dispatch interface.
        st = fail(hr == hresult::E_NOINTERFACE ? LoadError::NoInterface : LoadError::ClassNotAvailable,
                  "cannot create " + r.progId + " from " + r.libraryPath + ": " + hresultText(hr));
        return {};
    }
    handle.m_control = static_cast<ITarselControl*>(object);
    handle.m_library = lib;
    // Counted only on success; a library opened for a failed attempt stays cached at zero handles.
    ++lib->handles;
    return handle;
}

int freeUnusedLibraries()
{
    std::lock_guard lock(g_mutex);
    int freed = 0;
    auto& all = libraries();
    for (auto it = all.begin(); it != all.end();) {
        Library& lib = *it->second;
        if (lib.handles == 0 && lib.canUnloadNow && lib.canUnloadNow() == hresult::S_OK) {
            ::dlclose(lib.handle);
            // Erasing destroys the Library; with handles at zero no ControlHandle still points at
            // it.
            it = all.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

LoadStatus registerServer(const fs::path& library, std::int32_t* hresultOut)
{
    // hresultOut gets the entry point's own result, or E_FAIL when it never ran.
    return callRegistration(library, kDllRegisterServer, hresultOut);
}

LoadStatus unregisterServer(const fs::path& library, std::int32_t* hresultOut)
{
    return callRegistration(library, kDllUnregisterServer, hresultOut);
}

}  // namespace tarsel
