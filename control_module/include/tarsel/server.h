#pragma once
// The entry points of the control's shared library (libTarsel.so), as an
// in-process server exports them. Hosts do not call these themselves: the
// loader (tarsel/loader.h) does, and `tarselctl register` calls the two
// registration functions like a registration tool would.
//
//   DllGetClassObject(clsid, iid, &object)  the class factory of a class
//   DllCanUnloadNow()                       S_OK when no object or lock is alive
//   DllRegisterServer()                     writes the registration
//   DllUnregisterServer()                   removes it
//
// Registration lives in the registry stand-in (platform/registry.h, file
// $VANTOR_CONFIG_HOME/registry.ini) under HKEY_CLASSES_ROOT:
//
//   Tarsel.TarselCtrl.1                   @ "Tarsel Control"
//   Tarsel.TarselCtrl.1\CLSID             @ "{CCE6F549-…}"
//   CLSID\{CCE6F549-…}                    @ "Tarsel Control"
//   CLSID\{CCE6F549-…}\ProgID             @ "Tarsel.TarselCtrl.1"
//   CLSID\{CCE6F549-…}\InprocServer32     @ the library's real path, ThreadingModel "Apartment"
//   CLSID\{CCE6F549-…}\Version            @ "2.5"
//   CLSID\{CCE6F549-…}\TypeLib            @ "{CD49463E-…}"
//   CLSID\{CCE6F549-…}\MiscStatus         @ "0", \1 @ "132241" (0x20491)
//   CLSID\{CCE6F549-…}\Control, \ToolboxBitmap32
//   Tarsel.TarselPropPage.1 …, CLSID\{42EDC52C-…} … (the property page)
//   TypeLib\{CD49463E-…}\2.5              @ "TarselLib", \0\linux @ the library, \FLAGS, \HELPDIR
//   Interface\{17F3C165-…}, Interface\{D8A14D06-…}   the two dispatch interfaces
//
// Results are 32-bit HRESULT-style codes (see hresult below).

#include <cstdint>

namespace tarsel {

namespace hresult {
inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t S_FALSE = 1;
inline constexpr std::int32_t E_NOINTERFACE = static_cast<std::int32_t>(0x80004002u);
inline constexpr std::int32_t E_POINTER = static_cast<std::int32_t>(0x80004003u);
inline constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t E_OUTOFMEMORY = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr std::int32_t CLASS_E_CLASSNOTAVAILABLE = static_cast<std::int32_t>(0x80040111u);
// The type library could not be registered (or unregistered).
inline constexpr std::int32_t SELFREG_E_TYPELIB = static_cast<std::int32_t>(0x80040200u);
// A class could not be registered (or unregistered).
inline constexpr std::int32_t SELFREG_E_CLASS = static_cast<std::int32_t>(0x80040201u);

inline constexpr const char* name(std::int32_t hr)
{
    switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_FAIL: return "E_FAIL";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case CLASS_E_CLASSNOTAVAILABLE: return "CLASS_E_CLASSNOTAVAILABLE";
    case SELFREG_E_TYPELIB: return "SELFREG_E_TYPELIB";
    case SELFREG_E_CLASS: return "SELFREG_E_CLASS";
    }
    return nullptr;
}
}  // namespace hresult

// The interface DllGetClassObject hands out.
inline constexpr const char* kClassFactoryIid = "{8E0A3C52-41D6-4F7B-9B1E-5C2D7A6F0B13}";

class ITarselClassFactory {
public:
    // Creates a new object of the class with the interface `iid`
    // (kDispatchIid for the control: the object is an ITarselControl*).
    virtual std::int32_t CreateInstance(const char* iid, void** object) noexcept = 0;
    // Keeps the library loaded while locked (DllCanUnloadNow says S_FALSE).
    virtual std::int32_t LockServer(bool lock) noexcept = 0;
    virtual void Release() noexcept = 0;

protected:
    ~ITarselClassFactory() = default;
};

// Entry point names and types, for dlsym().
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";

using DllGetClassObjectFn = std::int32_t (*)(const char* clsid, const char* iid, void** object);
using DllCanUnloadNowFn = std::int32_t (*)();
using DllRegisterServerFn = std::int32_t (*)();
using DllUnregisterServerFn = std::int32_t (*)();

}  // namespace tarsel
