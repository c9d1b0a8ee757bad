// Registration of Blinkface.dll through regsvr32 as the client does it, and
// the DLL's exports: the class, ProgID, AppID and type-library entries, a
// second registration, unregistration, the class factory and DllCanUnloadNow,
// and the version resource and project name.
#include "smiley/tests/smiley_test_support.h"

#include <vector>

namespace {

// The same GUID serves as the AppID and as the type library's key under TypeLib, as the checks
// below expect.
const wchar_t CLSID_KEY[] = L"CLSID\\{DB35DD77-55E2-4905-8075-EB351BB5CBC1}";
const wchar_t APPID[] = L"{AFA51984-FE21-4725-BE31-D16F4EBD0C89}";

// Where registration went: the user's classes when this process may not write
// the machine's, else HKEY_CLASSES_ROOT.
HKEY ClassesRoot()
{
    // Write access to HKEY_LOCAL_MACHINE\Software\Classes is probed and released at once; without
    // it, the user's classes key is opened for reading.
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
        RegCloseKey(key);
        return HKEY_CLASSES_ROOT;
    }
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ, &key);
    return key;
}

// The string value name of key (under the classes root); "<missing>" when absent.
std::wstring ReadValue(const std::wstring& key, const wchar_t* name)
{
    wchar_t data[1024];
    // Size is in bytes; a missing value, or one that does not fit the 1024-character buffer with
    // its terminator, reads as "<missing>"; a NULL name reads the key's default value.
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegGetValueW(ClassesRoot(), key.c_str(), name, RRF_RT_REG_SZ, &type, data, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return data;
}

bool KeyExists(const std::wstring& key)
{
    HKEY opened = NULL;
    if (RegOpenKeyExW(ClassesRoot(), key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// The type library's entry for this program's kind (win64 or win32). A 32-bit
// and a 64-bit copy of the control each register their own (both clients may
// be installed); the library then loads through either.
std::wstring OwnTypeLibKey()
{
    // In a 64-bit build, for example, this gives TypeLib\<APPID>\1.0\409\win64: version 1.0 and
    // locale 0x409, the same ones TypeLibRegistered asks for.
    return std::wstring(L"TypeLib\\") + APPID + L"\\1.0\\409\\" + (sizeof(void*) == 8 ? L"win64" : L"win32");
}

bool TypeLibRegistered()
{
    // Succeeds only when the registered library for version 1.0 and locale 0x409 can be found and
    // loaded.
    ITypeLib* lib = NULL;
    if (FAILED(LoadRegTypeLib(LIBID_Blinkface, 1, 0, 0x409, &lib)))
        return false;
    lib->Release();
    return true;
}

void ExpectRegistered()
{
    // Both ProgIDs, with CurVer linking the independent one to the versioned one, plus the CLSID
    // key's server path, threading model, type library and AppID.
    struct Entry {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } entries[] = {
        {L"Blinkface.BlinkfaceCtrl.1", NULL, L"CBlinkfaceCtrl Object"},
        {L"Blinkface.BlinkfaceCtrl.1\\CLSID", NULL, L"{DB35DD77-55E2-4905-8075-EB351BB5CBC1}"},
        {L"Blinkface.BlinkfaceCtrl", NULL, L"CBlinkfaceCtrl Object"},
        {L"Blinkface.BlinkfaceCtrl\\CLSID", NULL, L"{DB35DD77-55E2-4905-8075-EB351BB5CBC1}"},
        {L"Blinkface.BlinkfaceCtrl\\CurVer", NULL, L"Blinkface.BlinkfaceCtrl.1"},
        {CLSID_KEY, NULL, L"CBlinkfaceCtrl Object"},
        {std::wstring(CLSID_KEY) + L"\\ProgID", NULL, L"Blinkface.BlinkfaceCtrl.1"},
        {std::wstring(CLSID_KEY) + L"\\VersionIndependentProgID", NULL, L"Blinkface.BlinkfaceCtrl"},
        {std::wstring(CLSID_KEY) + L"\\InprocServer32", NULL, BlinkfaceDllPath()},
        {std::wstring(CLSID_KEY) + L"\\InprocServer32", L"ThreadingModel", L"apartment"},
        {std::wstring(CLSID_KEY) + L"\\ToolboxBitmap32", NULL, BlinkfaceDllPath() + L", 1"},
        {std::wstring(CLSID_KEY) + L"\\MiscStatus\\1", NULL, L"131473"},
        {std::wstring(CLSID_KEY) + L"\\TypeLib", NULL, APPID},
        {std::wstring(CLSID_KEY) + L"\\Version", NULL, L"1.0"},
        {CLSID_KEY, L"AppID", APPID},
        {std::wstring(L"AppID\\") + APPID, NULL, L"Blinkface"},
        {L"AppID\\Blinkface.DLL", L"AppID", APPID},
    };
    for (const Entry& e : entries) {
        // Labels a failing entry by its key and value name, with "(default)" for the unnamed
        // value.
        SCOPED_TRACE(e.key + L" " + (e.name ? e.name : L"(default)"));
        EXPECT_EQ(e.value, ReadValue(e.key, e.name));
    }
    EXPECT_TRUE(KeyExists(std::wstring(CLSID_KEY) + L"\\Control"));
    EXPECT_EQ(BlinkfaceDllPath(), ReadValue(OwnTypeLibKey(), NULL));
    EXPECT_TRUE(TypeLibRegistered());
}

}  // namespace

TEST(BlinkfaceRegistration, RegisterTwiceUnregisterAndRegisterAgain)
{
    ASSERT_EQ(0u, RunRegsvr32(false));
    ExpectRegistered();
    // Registering twice must leave the same entries as registering once.
    ASSERT_EQ(0u, RunRegsvr32(false));
    ExpectRegistered();

    ASSERT_EQ(0u, RunRegsvr32(true));
    // Unregistering removes the control's own keys but keeps the shared AppID and CLSID parents.
    EXPECT_FALSE(KeyExists(CLSID_KEY));
    EXPECT_FALSE(KeyExists(L"Blinkface.BlinkfaceCtrl"));
    EXPECT_FALSE(KeyExists(L"Blinkface.BlinkfaceCtrl.1"));
    EXPECT_FALSE(KeyExists(std::wstring(L"AppID\\") + APPID));
    EXPECT_FALSE(KeyExists(L"AppID\\Blinkface.DLL"));
    EXPECT_TRUE(KeyExists(L"AppID"));
    EXPECT_TRUE(KeyExists(L"CLSID"));
    // Only this build's kind is checked; the other kind's entry, from the other copy, is left
    // unasserted.
    EXPECT_FALSE(KeyExists(OwnTypeLibKey())) << "the library's entry of this kind went";

    ASSERT_EQ(0u, RunRegsvr32(false));
    ExpectRegistered();
}

TEST(BlinkfaceExports, ClassFactoryAndUnloading)
{
    ASSERT_EQ(S_OK, CoInitializeEx(NULL, COINIT_APARTMENTTHREADED));
    HMODULE dll = LoadLibraryW(BlinkfaceDllPath().c_str());
    ASSERT_NE(nullptr, dll);
    typedef HRESULT(STDAPICALLTYPE * GetClassObjectFunc)(REFCLSID, REFIID, void**);
    typedef HRESULT(STDAPICALLTYPE * CanUnloadFunc)();
    // FARPROC is cast through void* to the typed function pointers.
    GetClassObjectFunc getClassObject = (GetClassObjectFunc)(void*)GetProcAddress(dll, "DllGetClassObject");
    CanUnloadFunc canUnload = (CanUnloadFunc)(void*)GetProcAddress(dll, "DllCanUnloadNow");
    ASSERT_NE(nullptr, getClassObject);
    ASSERT_NE(nullptr, canUnload);
    for (const char* name : {"DllMain", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(nullptr, GetProcAddress(dll, name)) << name;

    IClassFactory* factory = NULL;
    // An interface id passed as the class is refused, and factory stays null.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(IID_IBlinkfaceCtrl, IID_IClassFactory, (void**)&factory));
    EXPECT_EQ(nullptr, factory);
    ASSERT_EQ(S_OK, getClassObject(CLSID_BlinkfaceCtrl, IID_IClassFactory, (void**)&factory));
    // A live factory keeps the DLL in use.
    EXPECT_EQ(S_FALSE, canUnload());

    // Any non-null outer asks for aggregation; the factory serves as one here, and the class
    // refuses it.
    IUnknown* outer = factory;
    IUnknown* object = NULL;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IID_IUnknown, (void**)&object));
    ASSERT_EQ(S_OK, factory->CreateInstance(NULL, IID_IBlinkfaceCtrl2, (void**)&object));
    // The lock outlasts both the factory and the object, so unloading stays refused until
    // LockServer(FALSE) is called on a fresh factory.
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    factory->Release();
    object->Release();
    EXPECT_EQ(S_FALSE, canUnload());  // the server lock
    factory = NULL;
    ASSERT_EQ(S_OK, getClassObject(CLSID_BlinkfaceCtrl, IID_IClassFactory, (void**)&factory));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory->Release();
    EXPECT_EQ(S_OK, canUnload());
    FreeLibrary(dll);
    CoUninitialize();
}

TEST(BlinkfaceExports, VersionResourceAndProjectName)
{
    std::wstring path = BlinkfaceDllPath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(0u, size);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, &data[0]));
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(&data[0], L"\\", (void**)&fixed, &length));
    EXPECT_EQ(MAKELONG(0, 1), fixed->dwFileVersionMS);
    EXPECT_EQ(MAKELONG(1, 0), fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    struct Entry {
        const wchar_t* name;
        const wchar_t* value;
    } entries[] = {
        {L"FileDescription", L"Blinkface"}, {L"FileVersion", L"1.0.0.1"},     {L"ProductVersion", L"1.0.0.1"},
        {L"InternalName", L"Blinkface.dll"}, {L"OriginalFilename", L"Blinkface.dll"},
    };
    for (const Entry& e : entries) {
        // Block 040904B0 is language 0x0409 with code page 0x04B0, Unicode.
        std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + e.name;
        wchar_t* value = NULL;
        ASSERT_TRUE(VerQueryValueW(&data[0], key.c_str(), (void**)&value, &length)) << e.name;
        EXPECT_STREQ(e.value, value);
    }

    // Mapped as a data file, so resources are read without running DllMain.
    HMODULE dll = LoadLibraryExW(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, dll);
    wchar_t project[32] = L"";
    // String resource 100 holds the project name.
    EXPECT_LT(0, LoadStringW(dll, 100, project, 32));
    EXPECT_STREQ(L"Blinkface", project);
    FreeLibrary(dll);
}
