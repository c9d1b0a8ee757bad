// DOM documents through a per-thread cached class factory. Each thread that
// parses XML keeps the IClassFactory of MSXML's DOMDocument in a thread slot
// (obtained once with CoGetClassObject) and makes every document with
// CreateInstance on it; COM is initialised (apartment-threaded) on a thread
// that has not done so itself. Used by the splitter and the handlers on the
// connection thread, and by tests and tools on their own threads.
#include "engine/xml_dom.h"
#include "engine/xml_dom_guard.h"

// Per-thread state of this module.
struct XmlDomThreadState {
    IClassFactory* factory;
    bool comStarted; // CoInitializeEx was called here for this thread
};

static INIT_ONCE s_slotOnce = INIT_ONCE_STATIC_INIT;
static DWORD s_slot = TLS_OUT_OF_INDEXES;

static BOOL CALLBACK AllocateDomSlot(PINIT_ONCE, PVOID, PVOID*)
{
    s_slot = TlsAlloc();
    return TRUE;
}

static DWORD DomSlot(void)
{
    InitOnceExecuteOnce(&s_slotOnce, AllocateDomSlot, NULL, NULL);
    return s_slot;
}

static XmlDomThreadState* DomThreadState(void)
{
    DWORD slot = DomSlot();
    if (slot == TLS_OUT_OF_INDEXES) return NULL;
    XmlDomThreadState* state = (XmlDomThreadState*)TlsGetValue(slot);
    if (state) return state;
    state = (XmlDomThreadState*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(XmlDomThreadState));
    if (state) TlsSetValue(slot, state);
    return state;
}

static IClassFactory* DomFactory(void)
{
    XmlDomThreadState* state = DomThreadState();
    if (!state) return NULL;
    if (state->factory) return state->factory;
    HRESULT hr = CoGetClassObject(CLSID_DOMDocument, CLSCTX_INPROC_SERVER, NULL, IID_IClassFactory,
                                  (void**)&state->factory);
    if (hr == CO_E_NOTINITIALIZED && !state->comStarted) {
        HRESULT init = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(init)) state->comStarted = true;
        hr = CoGetClassObject(CLSID_DOMDocument, CLSCTX_INPROC_SERVER, NULL, IID_IClassFactory,
                              (void**)&state->factory);
    }
    if (FAILED(hr)) state->factory = NULL;
    return state->factory;
}

IXMLDOMDocument2* XmlDomCreate(void)
{
    IClassFactory* factory = DomFactory();
    if (!factory) return NULL;
    IXMLDOMDocument2* document = NULL;
    if (FAILED(factory->CreateInstance(NULL, IID_IXMLDOMDocument2, (void**)&document))) return NULL;
    return document;
}

IXMLDOMDocument2* XmlDomLoadBstr(BSTR text, bool* loaded)
{
    if (loaded) *loaded = false;
    IXMLDOMDocument2* document = XmlDomCreate();
    if (!document || !text) return document;
    // text the platform's parser would choke on stays an empty document
    if (!XmlDomInputAccepted(text, (int)SysStringLen(text))) return document;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = document->loadXML(text, &ok);
    if (loaded) *loaded = (hr == S_OK && ok == VARIANT_TRUE);
    return document;
}

IXMLDOMDocument2* XmlDomLoad(const wchar_t* text, int length, bool* loaded)
{
    if (loaded) *loaded = false;
    if (!text) return XmlDomCreate();
    if (length < 0) length = (int)wcslen(text);
    BSTR source = SysAllocStringLen(text, (UINT)length);
    if (!source) return NULL;
    IXMLDOMDocument2* document = XmlDomLoadBstr(source, loaded);
    SysFreeString(source);
    return document;
}

void XmlDomThreadRelease(void)
{
    DWORD slot = DomSlot();
    if (slot == TLS_OUT_OF_INDEXES) return;
    XmlDomThreadState* state = (XmlDomThreadState*)TlsGetValue(slot);
    if (!state || !state->factory) return;
    state->factory->Release();
    state->factory = NULL;
}

static DWORD WINAPI PreloadProc(void*)
{
    // COM loads the parser from where it is registered (the system folder,
    // never a file of its name beside the program); the pin keeps it for the
    // run however the threads' apartments come and go.
    HRESULT init = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    IClassFactory* factory = NULL;
    if (SUCCEEDED(CoGetClassObject(CLSID_DOMDocument, CLSCTX_INPROC_SERVER, NULL, IID_IClassFactory,
                                   (void**)&factory))) {
        HMODULE module = NULL;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           (LPCWSTR) * (void**)factory, &module);
        factory->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return 0;
}

void XmlDomPreload(void)
{
    HANDLE thread = CreateThread(NULL, 0, PreloadProc, NULL, 0, NULL);
    if (thread != NULL)
        CloseHandle(thread);
}
