#pragma once
// Creating the Tarsel control at run time by its ProgID.
//
// Hosts link the small static library `tarsel_loader`, never the control.
// createControl() looks the ProgID up in the registry stand-in (ProgID →
// CLSID → library path), loads that library, asks its class factory for a
// new control and hands it back in a ControlHandle, which releases it when it
// goes. A library stays loaded while any of its objects lives (and until
// freeUnusedLibraries() finds it idle).
//
//   tarsel::LoadStatus why;
//   tarsel::ControlHandle compass = tarsel::createControl(tarsel::kControlProgId, &why);
//   if (!compass)
//       fail(why.message);   // e.g. "Tarsel.TarselCtrl.1 is not registered (run: tarselctl register)"
//
// Threading: createControl() and the handle's members run on the host's
// thread (the control's own contract, tarsel/tarsel_control.h). The loader's
// own bookkeeping is safe from any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tarsel/tarsel_control.h"

namespace tarsel {

enum class LoadError {
    None,
    NotRegistered,      // no such ProgID, or no CLSID under it
    NoServer,           // the class has no library path (InprocServer32)
    LibraryMissing,     // the registered library file does not exist
    LibraryNotLoadable, // the file exists but cannot be loaded (the loader's message says why)
    EntryPointMissing,  // the library lacks DllGetClassObject (or the entry asked for)
    ClassNotAvailable,  // the library does not serve the class, or cannot create an object now
    NoInterface,        // the object does not offer the dispatch interface
    RegistrationFailed, // DllRegisterServer/DllUnregisterServer returned an error
};

// "NotRegistered", …
const char* loadErrorName(LoadError error);

struct LoadStatus {
    LoadError error = LoadError::None;
    std::string message;  // for people: what failed, with the ProgID, CLSID or path
    explicit operator bool() const { return error == LoadError::None; }
};

// What the registry says about a registered class.
struct ClassRegistration {
    std::string progId;
    std::string clsid;
    std::string typeName;       // "Tarsel Control"
    std::string libraryPath;    // InprocServer32
    std::string threadingModel; // "Apartment"
    std::string version;        // "2.5"; empty when the Version key is missing
    std::string typeLibId;      // empty when the TypeLib key is missing
    std::filesystem::path registryFile;  // where the registration was found
};

// Reads the registration of `progId`; NotRegistered or NoServer when it is
// incomplete (`out` then holds what was found). The user's registry file is
// read first; a ProgID it does not know is looked up in the machine-wide
// files (registrationFiles()), the first that knows it giving the whole
// registration.
LoadStatus lookupClass(std::string_view progId, ClassRegistration& out);

// The registry files a registration is looked up in, in order: the user's,
// then registry.ini in each machine-wide settings directory
// (platform::systemConfigDirs(), /etc/xdg/vantor by default).
std::vector<std::filesystem::path> registrationFiles();

// The file that holds the registration of `progId` (what the registry keys
// of the class are read from): the first of registrationFiles() that knows
// it, else the user's.
std::filesystem::path registrationFile(std::string_view progId = kControlProgId);

// Owns one control: Release() when it goes. Move-only.
class ControlHandle {
public:
    ControlHandle() = default;
    ~ControlHandle();
    ControlHandle(ControlHandle&& other) noexcept;
    ControlHandle& operator=(ControlHandle&& other) noexcept;
    ControlHandle(const ControlHandle&) = delete;
    ControlHandle& operator=(const ControlHandle&) = delete;

    ITarselControl* get() const { return m_control; }
    ITarselControl* operator->() const { return m_control; }
    ITarselControl& operator*() const { return *m_control; }
    explicit operator bool() const { return m_control != nullptr; }

    // Releases the control now (the handle becomes empty).
    void reset();
    // The registration the control was created from.
    const ClassRegistration& registration() const { return m_registration; }

private:
    friend ControlHandle createControl(std::string_view, LoadStatus*);
    ITarselControl* m_control = nullptr;
    void* m_library = nullptr;  // the loader's record of the library
    ClassRegistration m_registration;
};

// Creates a new control of the class registered under `progId`. On failure
// the handle is empty and `status` (when given) says why.
ControlHandle createControl(std::string_view progId = kControlProgId, LoadStatus* status = nullptr);

// Unloads libraries that no handle uses and that report (DllCanUnloadNow)
// no living object; returns how many went.
int freeUnusedLibraries();

// Calls DllRegisterServer (or DllUnregisterServer) of the library at `library`,
// the way a registration tool does. `hresult` receives the library's result
// (see tarsel/server.h). The status is None only when the call succeeded;
// otherwise it says whether the library could not be called or what the
// call reported (RegistrationFailed with SELFREG_E_TYPELIB or SELFREG_E_CLASS).
LoadStatus registerServer(const std::filesystem::path& library, std::int32_t* hresult = nullptr);
LoadStatus unregisterServer(const std::filesystem::path& library, std::int32_t* hresult = nullptr);

}  // namespace tarsel
