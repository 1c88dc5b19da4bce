// Creating the control by ProgID, what goes wrong when the registration is
// missing or broken, and the library's self-registration.

#include <dlfcn.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control_fixture.h"
#include "platform/registry.h"
#include "registration.h"
#include "tarsel/server.h"

using ::testing::HasSubstr;

namespace tarsel::test {
namespace {

namespace fs = std::filesystem;
using platform::Hive;

class LoaderTest : public ::testing::Test {
protected:
    // Registers `progId` → `clsid` → `library` by hand.
    void registerByHand(const std::string& progId, const std::string& clsid, const std::string& library)
    {
        platform::Registry reg;
        // The ProgID key's default value names the class.
        reg.writeString(Hive::ClassesRoot, progId + "\\CLSID", "", clsid);
        // With a library, InprocServer32 names it; without one, the class key exists with no
        // server entry, which createControl reports as NoServer.
        if (!library.empty())
            reg.writeString(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "", library);
        else
            reg.writeString(Hive::ClassesRoot, "CLSID\\" + clsid, "", "no library");
    }

    // Its own test home keeps each test's registry writes apart from the others.
    testkit::ScopedTestHome home;
};

TEST_F(LoaderTest, ARegisteredControlIsCreatedByItsProgIdAndReleasedByItsHandle)
{
    std::int32_t hr = -1;
    // hr receives the library's own registration result.
    ASSERT_TRUE(registerServer(kLibrary, &hr));
    EXPECT_EQ(hr, hresult::S_OK);

    ClassRegistration reg;
    // Reads the registration the way createControl does.
    ASSERT_TRUE(lookupClass(kControlProgId, reg));
    EXPECT_EQ(reg.clsid, kControlClsid);
    // The path is stored in canonical form, so it is compared with the canonical form of kLibrary.
    EXPECT_EQ(reg.libraryPath, fs::canonical(kLibrary).string());
    EXPECT_EQ(reg.version, "2.5");
    EXPECT_EQ(reg.typeLibId, kTypeLibId);
    EXPECT_EQ(reg.threadingModel, "Apartment");
    EXPECT_EQ(reg.typeName, "Tarsel Control");

    // What Vantor32's about box reads, and the rest of the registration.
    platform::Registry r;
    std::string text;
    EXPECT_EQ(r.readString(Hive::ClassesRoot, "Tarsel.TarselPropPage.1\\CLSID", "", text), platform::RegResult::Ok);
    EXPECT_EQ(text, kPropPageClsid);
    EXPECT_EQ(r.readString(Hive::ClassesRoot, std::string("TypeLib\\") + kTypeLibId + "\\2.5", "", text),
              platform::RegResult::Ok);
    EXPECT_EQ(text, "TarselLib");
    EXPECT_EQ(r.readString(Hive::ClassesRoot, std::string("CLSID\\") + kControlClsid + "\\MiscStatus\\1", "", text),
              platform::RegResult::Ok);
    EXPECT_EQ(text, "132241");

    {
        LoadStatus st;
        ControlHandle a = createControl(kControlProgId, &st);
        ASSERT_TRUE(a) << st.message;
        ControlHandle b = createControl(kControlProgId, &st);
        ASSERT_TRUE(b) << st.message;
        // Each handle holds a distinct control.
        EXPECT_NE(a.get(), b.get()) << "each call makes a new control";
        EXPECT_EQ(a->ReadyState(), kReadyStateLoading);
        EXPECT_EQ(a.registration().version, "2.5");
        EXPECT_EQ(freeUnusedLibraries(), 0) << "the library stays while controls live";
    }
    // Leaving the scope released both handles, so the loaded library can now be freed.
    EXPECT_EQ(freeUnusedLibraries(), 1);
    // RTLD_NOLOAD finds only a library that is already loaded, so null shows that it was unloaded.
    EXPECT_EQ(::dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD), nullptr) << "unloaded";
}

TEST_F(LoaderTest, UnregisteringRemovesTheClassesAndMayBeRepeated)
{
    ASSERT_TRUE(registerServer(kLibrary));
    std::int32_t hr = -1;
    // Unregistering removes the control's class, its type library and the property page's ProgID.
    ASSERT_TRUE(unregisterServer(kLibrary, &hr));
    EXPECT_EQ(hr, hresult::S_OK);
    ClassRegistration reg;
    EXPECT_EQ(lookupClass(kControlProgId, reg).error, LoadError::NotRegistered);
    platform::Registry r;
    EXPECT_FALSE(r.keyExists(Hive::ClassesRoot, std::string("CLSID\\") + kControlClsid));
    EXPECT_FALSE(r.keyExists(Hive::ClassesRoot, std::string("TypeLib\\") + kTypeLibId));
    EXPECT_FALSE(r.keyExists(Hive::ClassesRoot, kPropPageProgId));
    // A second unregister finds nothing to remove and still reports S_OK.
    EXPECT_TRUE(unregisterServer(kLibrary, &hr));
    EXPECT_EQ(hr, hresult::S_OK);
}

TEST_F(LoaderTest, EachBrokenRegistrationSaysWhatIsWrong)
{
    // A text file named like a library, for the case of a file that cannot be loaded.
    const fs::path text = home.root() / "notalibrary.so";
    std::ofstream(text) << "just text\n";
    const std::string realLibrary = fs::canonical(kLibrary).string();
    struct Case {
        const char* what;
        std::string progId, clsid, library;
        LoadError error;
        std::string mentions;
    };
    // Each case is registered by hand up to the point where it breaks; the test checks its error
    // code and a message naming what is wrong.
    const std::vector<Case> cases = {
        {"unregistered ProgID", "Tarsel.Nothing.1", "", "", LoadError::NotRegistered, "Tarsel.Nothing.1"},
        {"no library for the class", "Tarsel.NoServer.1", "{00000000-0000-0000-0000-000000000001}", "",
         LoadError::NoServer, "{00000000-0000-0000-0000-000000000001}"},
        {"missing library", "Tarsel.Missing.1", "{00000000-0000-0000-0000-000000000002}", "/nonexistent/libTarsel.so",
         LoadError::LibraryMissing, "/nonexistent/libTarsel.so"},
        {"not a library", "Tarsel.Text.1", "{00000000-0000-0000-0000-000000000003}", text.string(),
         LoadError::LibraryNotLoadable, text.string()},
        {"no entry point", "Tarsel.Plain.1", "{00000000-0000-0000-0000-000000000004}", PLAIN_LIBRARY,
         LoadError::EntryPointMissing, "DllGetClassObject"},
        {"another class", "Tarsel.Other.1", "{00000000-0000-0000-0000-000000000005}", realLibrary,
         LoadError::ClassNotAvailable, "CLASS_E_CLASSNOTAVAILABLE"},
    };
    for (const Case& c : cases) {
        // The unregistered case has no CLSID, so nothing is written for it.
        if (!c.clsid.empty())
            registerByHand(c.progId, c.clsid, c.library);
        LoadStatus st;
        ControlHandle h = createControl(c.progId, &st);
        EXPECT_FALSE(h) << c.what;
        EXPECT_EQ(st.error, c.error) << c.what << ": " << st.message;
        EXPECT_THAT(st.message, HasSubstr(c.mentions)) << c.what;
    }
    LoadStatus st;
    // An empty ProgID is reported as unregistered.
    EXPECT_FALSE(createControl("", &st));
    EXPECT_EQ(st.error, LoadError::NotRegistered);
}

TEST_F(LoaderTest, RegistrationThatCannotBeWrittenReportsItsErrorCode)
{
    // A configuration home that is a file: nothing can be written under it.
    const fs::path blocked = home.root() / "blocked";
    // A file where the configuration home should be makes every registry write under it fail.
    std::ofstream(blocked) << "not a directory\n";
    ::setenv("VANTOR_CONFIG_HOME", blocked.c_str(), 1);  // ScopedTestHome puts it back
    std::int32_t hr = 0;
    const LoadStatus st = registerServer(kLibrary, &hr);
    // The failure is reported as SELFREG_E_TYPELIB, in both hr and the message.
    EXPECT_EQ(st.error, LoadError::RegistrationFailed);
    EXPECT_EQ(hr, hresult::SELFREG_E_TYPELIB);
    EXPECT_THAT(st.message, HasSubstr("SELFREG_E_TYPELIB"));

    // The type library goes in, a class does not.
    ::setenv("VANTOR_CONFIG_HOME", home.configDir().c_str(), 1);
    platform::Registry registry;
    ServerDescription server = tarselServer("/opt/tarsel/libTarsel.so");
    // Breaking the second class's CLSID makes class registration fail.
    server.classes[1].clsid = "{broken]}";
    EXPECT_EQ(tarsel::registerServer(registry, server), hresult::SELFREG_E_CLASS);
    // The type library key written before the failure stays in the registry.
    EXPECT_TRUE(registry.keyExists(Hive::ClassesRoot, std::string("TypeLib\\") + kTypeLibId + "\\2.5"));
}

TEST_F(LoaderTest, TheLibraryExportsOnlyItsFourEntryPointsAndServesOnlyItsClass)
{
    // Loaded with RTLD_LOCAL, so its symbols are reached only through dlsym.
    void* lib = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto get = reinterpret_cast<DllGetClassObjectFn>(::dlsym(lib, kDllGetClassObject));
    ASSERT_NE(get, nullptr);
    EXPECT_NE(::dlsym(lib, kDllCanUnloadNow), nullptr);
    EXPECT_NE(::dlsym(lib, kDllRegisterServer), nullptr);
    EXPECT_NE(::dlsym(lib, kDllUnregisterServer), nullptr);
    EXPECT_EQ(::dlsym(lib, "_ZN6tarsel10CCompassIoD1Ev"), nullptr) << "the control's insides stay hidden";

    void* object = nullptr;
    // This entry point serves the control's class only, not the property page's.
    EXPECT_EQ(get(kPropPageClsid, kClassFactoryIid, &object), hresult::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(get(kControlClsid, "{wrong}", &object), hresult::E_NOINTERFACE);
    // A null output pointer is refused with E_POINTER.
    EXPECT_EQ(get(kControlClsid, kClassFactoryIid, nullptr), hresult::E_POINTER);
    // Class identifiers compare without regard to case.
    ASSERT_EQ(get("{cce6f549-1630-42db-a3a5-fc75c95f4abc}", kClassFactoryIid, &object), hresult::S_OK);
    auto* factory = static_cast<ITarselClassFactory*>(object);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(lib, kDllCanUnloadNow));
    // DllCanUnloadNow answers S_FALSE while a factory or a control lives, and S_OK only once both
    // have been released.
    EXPECT_EQ(canUnload(), hresult::S_FALSE) << "a factory is alive";
    void* control = nullptr;
    EXPECT_EQ(factory->CreateInstance("{wrong}", &control), hresult::E_NOINTERFACE);
    ASSERT_EQ(factory->CreateInstance(kDispatchIid, &control), hresult::S_OK);
    // Releasing the factory leaves the control it created alive.
    factory->Release();
    EXPECT_EQ(canUnload(), hresult::S_FALSE) << "a control is alive";
    static_cast<ITarselControl*>(control)->Release();
    EXPECT_EQ(canUnload(), hresult::S_OK);
    ::dlclose(lib);
}

}  // namespace
}  // namespace tarsel::test
