/*
 * Writes and removes the registry keys that let a host find and load the control. tarselServer()
 * fills a ServerDescription from the library path and fixed identifiers, and registerServer() and
 * unregisterServer() walk that description under the classes-root hive. Both do their work through
 * a Writer, which chains calls and stops at the first failure, so no key after a failed step is
 * touched. The type library and interfaces are handled first and the classes second, each with its
 * own Writer, so the result code tells which half failed.
 */
#include "registration.h"

#include <filesystem>

#include "tarsel/server.h"
#include "tarsel/tarsel_control.h"

namespace tarsel {

namespace {

using platform::Hive;
using platform::RegResult;

// Writes one key's values; false at the first failure.
class Writer {
public:
    explicit Writer(platform::Registry& r) : m_r(r) {}
    Writer& text(const std::string& key, const std::string& name, const std::string& value)
    {
        // Once m_ok is false the && skips the call, so nothing after a failure is written.
        m_ok = m_ok && m_r.writeString(Hive::ClassesRoot, key, name, value) == RegResult::Ok;
        return *this;
    }
    Writer& key(const std::string& key)
    {
        m_ok = m_ok && m_r.createKey(Hive::ClassesRoot, key) == RegResult::Ok;
        // An empty key with no values, used for the control's Control marker.
        return *this;
    }
    Writer& remove(const std::string& key)
    {
        if (m_ok) {
            const RegResult r = m_r.deleteKey(Hive::ClassesRoot, key);
            // A key that is already absent counts as removed, so unregistering twice, or after a
            // partial registration, still succeeds.
            m_ok = r == RegResult::Ok || r == RegResult::KeyMissing;
        }
        return *this;
    }
    bool ok() const { return m_ok; }

private:
    platform::Registry& m_r;
    bool m_ok = true;
};

// Parent key of every version of this library; each version is a subkey below it.
std::string typeLibKey(const ServerDescription& s) { return "TypeLib\\" + s.typeLibId; }

}  // namespace

ServerDescription tarselServer(const std::string& libraryPath)
{
    ServerDescription s;
    s.libraryPath = libraryPath;
    s.typeLibId = kTypeLibId;
    s.typeLibName = kTypeLibName;
    s.version = kTypeLibVersion;
    s.interfaces = {{kDispatchIid, "_DTarsel"}, {kEventsIid, "_DTarselEvents"}};
    s.classes = {{kControlClsid, kControlProgId, kControlTypeName, true},
                 {kPropPageClsid, kPropPageProgId, kPropPageTypeName, false}};
    return s;
}

std::int32_t registerServer(platform::Registry& registry, const ServerDescription& s)
{
    // HELPDIR is the library's own directory; for /usr/lib/libTarsel.so it is /usr/lib.
    const std::string helpDir = std::filesystem::path(s.libraryPath).parent_path().string();
    Writer tl(registry);
    const std::string lib = typeLibKey(s) + "\\" + s.version;
    tl.text(lib, "", s.typeLibName)
        .text(lib + "\\0\\linux", "", s.libraryPath)
        .text(lib + "\\FLAGS", "", "0")
        .text(lib + "\\HELPDIR", "", helpDir);
    for (const InterfaceDescription& i : s.interfaces) {
        const std::string key = "Interface\\" + i.iid;
        // Each interface points back to the type library by id and version.
        tl.text(key, "", i.name).text(key + "\\TypeLib", "", s.typeLibId).text(key + "\\TypeLib", "Version", s.version);
    }
    // When the type library half fails, the classes are not attempted.
    if (!tl.ok())
        return hresult::SELFREG_E_TYPELIB;

    Writer cl(registry);
    for (const ClassDescription& c : s.classes) {
        const std::string key = "CLSID\\" + c.clsid;
        // ProgID → CLSID and CLSID → ProgID are both written, and InprocServer32 carries the
        // library path.
        cl.text(c.progId, "", c.typeName)
            .text(c.progId + "\\CLSID", "", c.clsid)
            .text(key, "", c.typeName)
            .text(key + "\\ProgID", "", c.progId)
            .text(key + "\\InprocServer32", "", s.libraryPath)
            .text(key + "\\InprocServer32", "ThreadingModel", "Apartment");
        // Only a class marked isControl gets these keys; the property page gets just the ProgID,
        // CLSID and InprocServer32 entries.
        if (c.isControl) {
            cl.key(key + "\\Control")
                .text(key + "\\Version", "", s.version)
                .text(key + "\\TypeLib", "", s.typeLibId)
                .text(key + "\\MiscStatus", "", "0")
                .text(key + "\\MiscStatus\\1", "", std::to_string(kControlMiscStatus))
                .text(key + "\\ToolboxBitmap32", "", s.libraryPath + ", 1");
        }
    }
    return cl.ok() ? hresult::S_OK : hresult::SELFREG_E_CLASS;
}

std::int32_t unregisterServer(platform::Registry& registry, const ServerDescription& s)
{
    Writer tl(registry);
    // Only this version's key is removed; the library's parent key goes only when no other version
    // is left beneath it.
    tl.remove(typeLibKey(s) + "\\" + s.version);
    // The library's key goes with its last version.
    if (tl.ok() && registry.subKeys(Hive::ClassesRoot, typeLibKey(s)).empty())
        tl.remove(typeLibKey(s));
    for (const InterfaceDescription& i : s.interfaces)
        tl.remove("Interface\\" + i.iid);
    if (!tl.ok())
        return hresult::SELFREG_E_TYPELIB;

    Writer cl(registry);
    for (const ClassDescription& c : s.classes)
        cl.remove(c.progId).remove("CLSID\\" + c.clsid);
    return cl.ok() ? hresult::S_OK : hresult::SELFREG_E_CLASS;
}

}  // namespace tarsel
