#pragma once
// Registering the control in the registry stand-in: the type library entry,
// the two interfaces, the control class and its property page, each under
// HKEY_CLASSES_ROOT as tarsel/server.h lists them. Hosts find the library
// by ProgID → CLSID → InprocServer32; Vantor32's about box reads the
// version from CLSID\{…}\Version.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace tarsel {

struct ClassDescription {
    std::string clsid;
    std::string progId;
    std::string typeName;
    bool isControl = false;  // a control: Control, Version, TypeLib, MiscStatus, ToolboxBitmap32
};

struct InterfaceDescription {
    std::string iid;
    std::string name;
};

struct ServerDescription {
    std::string libraryPath;  // absolute
    std::string typeLibId;
    std::string typeLibName;
    std::string version;      // "2.5": the type library's and the control's
    std::vector<InterfaceDescription> interfaces;
    std::vector<ClassDescription> classes;
};

// The Tarsel control's description for a library at `libraryPath`.
ServerDescription tarselServer(const std::string& libraryPath);

// Type library and interfaces first (SELFREG_E_TYPELIB when they cannot be
// written), then the classes (SELFREG_E_CLASS); S_OK when all went in.
std::int32_t registerServer(platform::Registry& registry, const ServerDescription& server);
// Removes what registerServer wrote, with the same two error codes; keys
// that are already gone count as removed.
std::int32_t unregisterServer(platform::Registry& registry, const ServerDescription& server);

}  // namespace tarsel
