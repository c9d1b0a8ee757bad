/*
 * kej_html_view_test.cpp - the HTML view's host policy, asked through the
 * real COM faces of its site; its events; and what it does on a platform
 * without an HTML engine (this one): an empty view, a log line, document
 * operations that do nothing.
 */
#include <gtest/gtest.h>

#include <exdispid.h>
#include <mshtmhst.h>
#include <urlmon.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/tests/test_windows.h"
#include "uikit/doc_host_site.h"
#include "uikit/kej_html_view.h"
#include "uikit/tests/html/html_test_util.h"

namespace {

// The site of a view and its faces, released and freed at the end.
struct Faces {
    // Each successful query adds one reference to the site. The destructor releases all five and
    // expects the count back at zero, which catches a face that keeps an extra reference.
    explicit Faces(CKejHtmlView* view) : site(view->CreateControlSite())
    {
        EXPECT_EQ(S_OK, site->ExternalQueryInterface(IID_IDocHostUIHandler, (void**)&handler));
        EXPECT_EQ(S_OK, site->ExternalQueryInterface(IID_IDocHostUIHandler2, (void**)&handler2));
        EXPECT_EQ(S_OK, site->ExternalQueryInterface(IID_IDocHostShowUI, (void**)&showUI));
        EXPECT_EQ(S_OK, site->ExternalQueryInterface(IID_IInternetSecurityManager, (void**)&security));
        EXPECT_EQ(S_OK, site->ExternalQueryInterface(IID_IServiceProvider, (void**)&services));
    }
    ~Faces()
    {
        handler->Release();
        handler2->Release();
        showUI->Release();
        security->Release();
        services->Release();
        EXPECT_EQ(0, site->GetRefCount());
    }
    // Frees the site object when Faces goes, after the destructor body has released the faces and
    // checked the count.
    std::unique_ptr<COleControlSite> site;
    IDocHostUIHandler* handler = NULL;
    IDocHostUIHandler2* handler2 = NULL;
    IDocHostShowUI* showUI = NULL;
    IInternetSecurityManager* security = NULL;
    IServiceProvider* services = NULL;
};

// A view that counts its custom-menu calls and records its events.
class RecordingView : public CKejHtmlView {
public:
    // Counts calls that reached OnCustomContextMenu; ContextMenuModes expects one only in the
    // custom mode, and never for text selection.
    int customMenus = 0;
    int initialUpdates = 0;
    std::vector<std::wstring> newWindows; // "context|url|flags"
    // Written into the cancel flag by OnNewWindow3. It is TRUE by default, so the event test first
    // sees the new window cancelled.
    BOOL cancelAnswer = TRUE;
    // Optional flag set from the destructor, so a test can observe a view that deletes itself.
    bool* destroyed = NULL;
    ~RecordingView() override
    {
        if (destroyed != NULL)
            *destroyed = true;
    }
    HRESULT OnCustomContextMenu(LPPOINT point, IUnknown* target, IDispatch* reserved) override
    {
        customMenus++;
        // Passes on to the base class, so the answer the browser gets is still the view's own.
        return CKejHtmlView::OnCustomContextMenu(point, target, reserved);
    }
    // Counted without calling the base, so the test sees how often CreateFromPlaceholder triggers
    // it.
    void OnInitialUpdate() override { initialUpdates++; }
    void OnNewWindow3(IDispatch** dispatch, BOOL& cancel, DWORD flags, LPCWSTR context, LPCWSTR url) override
    {
        (void)dispatch;
        newWindows.push_back(std::wstring(context ? context : L"(null)") + L"|" + (url ? url : L"(null)") + L"|" +
                             std::to_wstring(flags));
        cancel = cancelAnswer;
    }
};

// The browser's own caption of script boxes, from its string library.
std::wstring BrowserCaption()
{
    // Loads the library from the system directory as data only and reads one string resource from
    // it.
    wchar_t path[MAX_PATH];
    ::GetSystemDirectoryW(path, MAX_PATH);
    wcscat(path, L"\\shdoclc.dll");
    HMODULE strings = ::LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (strings == NULL)
        return std::wstring();
    // The buffer starts empty, so a failed LoadStringW yields an empty caption, which the
    // script-box test rejects.
    wchar_t text[256] = L"";
    ::LoadStringW(strings, 2213, text, 256);
    ::FreeLibrary(strings);
    return text;
}

// A drop target standing in for the browser's: records what reached it.
class FakeDropTarget : public IDropTarget {
public:
    // Names of the calls that the site's wrapper forwarded, in order.
    std::vector<std::string> calls;
    // Starts at 1 for the stack owner. Release never frees the object, since it lives on the
    // stack; the drop test checks that the count returns to 1.
    LONG refs = 1;
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget) ? this : NULL;
        // A non-null answer takes a reference, as COM requires of QueryInterface.
        if (*ppv == NULL)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)++refs; }
    STDMETHOD_(ULONG, Release)() override { return (ULONG)--refs; }
    // Each drag call answers with the copy effect, so the test can see the wrapper hand the
    // browser's effect back to the caller.
    STDMETHOD(DragEnter)(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        calls.push_back("enter");
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    STDMETHOD(DragOver)(DWORD, POINTL, DWORD* effect) override
    {
        calls.push_back("over");
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    STDMETHOD(DragLeave)() override
    {
        calls.push_back("leave");
        return S_OK;
    }
    STDMETHOD(Drop)(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        calls.push_back("drop");
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

} // namespace

TEST(KejHtmlViewHost, HostInfoFlagsFollowTheScrollBarSwitch)
{
    // Read across the cases: with scroll bars on, the host flags come back as set. With them off,
    // 0xC is added, e.g. 0 becomes 0xC and 0x40004 becomes 0x4000C.
    struct Case {
        DWORD hostFlags;
        BOOL scrollBars;
        DWORD expected;
    } cases[] = {
        {KEJ_HOST_FLAGS, FALSE, 0x4000C},
        {KEJ_HOST_FLAGS, TRUE, 0x40004},
        {0, FALSE, 0xC},
        {0, TRUE, 0},
        {DOCHOSTUIFLAG_DIALOG, TRUE, DOCHOSTUIFLAG_DIALOG},
    };
    CKejHtmlView fresh;
    // The defaults a new view starts with: 0x40004 and no scroll bars.
    EXPECT_EQ((DWORD)0x40004, fresh.m_hostFlags);
    EXPECT_FALSE(fresh.m_scrollBars);
    for (const Case& c : cases) {
        CKejHtmlView view;
        view.m_hostFlags = c.hostFlags;
        view.m_scrollBars = c.scrollBars;
        Faces faces(&view);
        DOCHOSTUIINFO info;
        // The 0xAB fill shows that GetHostInfo writes cbSize, dwFlags and dwDoubleClick itself,
        // rather than leaving what the caller had.
        memset(&info, 0xAB, sizeof(info));
        EXPECT_EQ(S_OK, faces.handler->GetHostInfo(&info));
        EXPECT_EQ(c.expected, info.dwFlags) << c.hostFlags << " " << c.scrollBars;
        EXPECT_EQ((ULONG)sizeof(DOCHOSTUIINFO), info.cbSize);
        EXPECT_EQ((DWORD)DOCHOSTUIDBLCLK_DEFAULT, info.dwDoubleClick);
    }
}

TEST(KejHtmlViewHost, ContextMenuModes)
{
    // mode goes to the view and menu to ShowContextMenu. answer is the HRESULT returned: S_OK
    // means the host handled the menu, S_FALSE leaves it to the browser. customCalls is how often
    // OnCustomContextMenu ran.
    struct Case {
        int mode;
        DWORD menu;
        HRESULT answer;
        int customCalls;
    } cases[] = {
        {KEJ_MENU_NONE, CONTEXT_MENU_DEFAULT, S_OK, 0},
        {KEJ_MENU_NONE, CONTEXT_MENU_TEXTSELECT, S_OK, 0},
        {KEJ_MENU_BROWSER, CONTEXT_MENU_DEFAULT, S_FALSE, 0},
        {KEJ_MENU_BROWSER, CONTEXT_MENU_ANCHOR, S_FALSE, 0},
        {KEJ_MENU_SELECTION, CONTEXT_MENU_TEXTSELECT, S_FALSE, 0},
        {KEJ_MENU_SELECTION, CONTEXT_MENU_CONTROL, S_FALSE, 0},
        {KEJ_MENU_SELECTION, CONTEXT_MENU_DEFAULT, S_OK, 0},
        {KEJ_MENU_SELECTION, CONTEXT_MENU_ANCHOR, S_OK, 0},
        {KEJ_MENU_CUSTOM, CONTEXT_MENU_TEXTSELECT, S_FALSE, 0},
        {KEJ_MENU_CUSTOM, CONTEXT_MENU_DEFAULT, S_OK, 1},
        {KEJ_MENU_CUSTOM, CONTEXT_MENU_CONTROL, S_OK, 1},
        {KEJ_MENU_CUSTOM, CONTEXT_MENU_IMAGE, S_OK, 1},
        {7, CONTEXT_MENU_DEFAULT, S_FALSE, 0},
        {-1, CONTEXT_MENU_TEXTSELECT, S_FALSE, 0},
    };
    // A default view leaves every menu to the browser.
    EXPECT_EQ(KEJ_MENU_BROWSER, CKejHtmlView().m_contextMenuMode);
    for (const Case& c : cases) {
        // A new RecordingView per case keeps customMenus at zero or one.
        RecordingView view;
        // Modes outside the known ones, such as 7 and -1, fall back to S_FALSE, as the browser
        // mode does.
        view.m_contextMenuMode = c.mode;
        Faces faces(&view);
        POINT p = {10, 20};
        EXPECT_EQ(c.answer, faces.handler->ShowContextMenu(c.menu, &p, NULL, NULL)) << c.mode << " " << c.menu;
        EXPECT_EQ(c.customCalls, view.customMenus) << c.mode << " " << c.menu;
    }
}

TEST(KejHtmlViewHost, HandlerFacesAnswerAsTheirRoleSays)
{
    CKejHtmlView view;
    // The mode is set to NONE to show that the second face's answers do not follow it, while the
    // first face's ShowContextMenu would.
    view.m_contextMenuMode = KEJ_MENU_NONE;
    Faces faces(&view);
    MSG msg = {};
    // The out parameters start non-null, so each check for NULL below proves the method cleared
    // them. &faces is only a non-null address and is never used as an object.
    LPOLESTR key = (LPOLESTR)L"junk";
    LPOLESTR translated = (LPOLESTR)L"junk";
    IDataObject* filtered = (IDataObject*)&faces;

    // The first face: the view's handlers, the browser's accelerators.
    EXPECT_EQ(E_NOTIMPL, faces.handler->TranslateAccelerator(&msg, NULL, 0));
    EXPECT_EQ(S_FALSE, faces.handler->GetOptionKeyPath(&key, 0));
    EXPECT_EQ(NULL, key);
    EXPECT_EQ(S_FALSE, faces.handler->ShowUI(0, NULL, NULL, NULL, NULL));
    EXPECT_EQ(S_OK, faces.handler->HideUI());
    EXPECT_EQ(S_OK, faces.handler->UpdateUI());
    EXPECT_EQ(S_FALSE, faces.handler->TranslateUrl(0, (LPWSTR)L"http://a/", &translated));
    EXPECT_EQ(NULL, translated);
    EXPECT_EQ(S_FALSE, faces.handler->FilterDataObject(NULL, &filtered));
    EXPECT_EQ(NULL, filtered);

    // The second face answers for itself, whatever the view's mode.
    DOCHOSTUIINFO info = {};
    POINT p = {1, 1};
    key = (LPOLESTR)L"junk";
    IDispatch* external = (IDispatch*)&faces;
    // The second face returns S_OK only for ShowUI and S_FALSE for the rest, even for GetHostInfo
    // and ShowContextMenu, which the first face handles.
    EXPECT_EQ(S_OK, faces.handler2->ShowUI(0, NULL, NULL, NULL, NULL));
    EXPECT_EQ(S_FALSE, faces.handler2->GetOverrideKeyPath(&key, 0));
    EXPECT_EQ(NULL, key);
    EXPECT_EQ(S_FALSE, faces.handler2->GetHostInfo(&info));
    // info was zeroed beforehand, so a zero here shows the second face writes no flags.
    EXPECT_EQ(0u, info.dwFlags);
    EXPECT_EQ(S_FALSE, faces.handler2->ShowContextMenu(CONTEXT_MENU_DEFAULT, &p, NULL, NULL));
    EXPECT_EQ(S_FALSE, faces.handler2->HideUI());
    EXPECT_EQ(S_FALSE, faces.handler2->UpdateUI());
    EXPECT_EQ(S_FALSE, faces.handler2->EnableModeless(TRUE));
    EXPECT_EQ(S_FALSE, faces.handler2->OnDocWindowActivate(TRUE));
    EXPECT_EQ(S_FALSE, faces.handler2->OnFrameWindowActivate(TRUE));
    EXPECT_EQ(S_FALSE, faces.handler2->ResizeBorder(NULL, NULL, TRUE));
    EXPECT_EQ(S_FALSE, faces.handler2->TranslateAccelerator(&msg, NULL, 0));
    EXPECT_EQ(S_FALSE, faces.handler2->GetExternal(&external));
    EXPECT_EQ(NULL, external);

    POINT at = {0, 0};
    // The site does not handle help requests itself.
    EXPECT_EQ(E_NOTIMPL, faces.showUI->ShowHelp(NULL, NULL, 0, 0, at, NULL));
}

TEST(KejHtmlViewHost, SecurityManagerLeavesEveryDecisionToTheZone)
{
    CKejHtmlView view;
    Faces faces(&view);
    // Covers ActiveX, script, downloads, cross-domain data, form submission and file download.
    // Each comes back INET_E_DEFAULT_ACTION, which leaves the decision to the zone settings.
    const DWORD actions[] = {URLACTION_ACTIVEX_RUN, URLACTION_SCRIPT_RUN, URLACTION_DOWNLOAD_SIGNED_ACTIVEX,
                             URLACTION_CROSS_DOMAIN_DATA, URLACTION_HTML_SUBMIT_FORMS, URLACTION_SHELL_FILE_DOWNLOAD};
    for (DWORD action : actions) {
        // A marker value: an unchanged policy shows the site wrote nothing.
        DWORD policy = 0x55;
        EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->ProcessUrlAction(L"http://intranet/page.html", action,
                                                                          (BYTE*)&policy, sizeof(policy), NULL, 0,
                                                                          PUAF_DEFAULT, 0))
            << action;
        EXPECT_EQ(0x55u, policy) << "the site decided nothing for " << action;
    }
    DWORD zone = 9;
    BYTE id[64];
    DWORD idSize = sizeof(id);
    // Among the marker inputs, only the out pointers custom, mgrSite and mappings are expected to
    // be cleared, with customSize zeroed. zone and id are left unchecked.
    BYTE* custom = (BYTE*)&zone;
    DWORD customSize = 5;
    // &faces is only a non-null marker that GetSecuritySite must overwrite.
    IInternetSecurityMgrSite* mgrSite = (IInternetSecurityMgrSite*)&faces;
    IEnumString* mappings = (IEnumString*)&faces;
    EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->MapUrlToZone(L"http://intranet/", &zone, 0));
    EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->GetSecurityId(L"http://intranet/", id, &idSize, 0));
    EXPECT_EQ(INET_E_DEFAULT_ACTION,
              faces.security->QueryCustomPolicy(L"http://intranet/", GUID_NULL, &custom, &customSize, NULL, 0, 0));
    EXPECT_EQ(NULL, custom);
    EXPECT_EQ(0u, customSize);
    EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->SetSecuritySite(NULL));
    EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->GetSecuritySite(&mgrSite));
    EXPECT_EQ(NULL, mgrSite);
    EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->SetZoneMapping(URLZONE_TRUSTED, L"http://x/", SZM_CREATE));
    EXPECT_EQ(INET_E_DEFAULT_ACTION, faces.security->GetZoneMappings(URLZONE_TRUSTED, &mappings, 0));
    EXPECT_EQ(NULL, mappings);
}

TEST(KejHtmlViewHost, QueryServiceGivesOnlyTheSecurityManager)
{
    // Only the security manager, asked for by either its IID or its service ID and for its own
    // interface, succeeds. Asking that service for IUnknown or another interface fails.
    struct Case {
        const GUID* service;
        const IID* iid;
        HRESULT answer;
    } cases[] = {
        {&IID_IInternetSecurityManager, &IID_IInternetSecurityManager, S_OK},
        {&SID_SInternetSecurityManager, &IID_IInternetSecurityManager, S_OK},
        {&IID_IInternetSecurityManager, &IID_IUnknown, E_NOINTERFACE},
        {&IID_IInternetSecurityManager, &IID_IDocHostUIHandler, E_NOINTERFACE},
        {&IID_IDocHostUIHandler, &IID_IDocHostUIHandler, E_NOINTERFACE},
        {&IID_IOleClientSite, &IID_IInternetSecurityManager, E_NOINTERFACE},
    };
    CKejHtmlView view;
    Faces faces(&view);
    for (const Case& c : cases) {
        // object starts non-null, so a failure must clear it.
        void* object = &faces;
        EXPECT_EQ(c.answer, faces.services->QueryService(*c.service, *c.iid, &object));
        if (c.answer == S_OK) {
            // A success returns the same pointer as the face queried in Faces, with an added
            // reference that is released at once.
            EXPECT_EQ((void*)faces.security, object);
            ((IUnknown*)object)->Release();
        } else {
            EXPECT_EQ(NULL, object);
        }
    }
}

TEST(KejHtmlViewHost, FacesShareOneIdentityAndOneCount)
{
    CKejHtmlView view;
    // The site is used without Faces, so every face can be queried from every other.
    std::unique_ptr<COleControlSite> site(view.CreateControlSite());
    const IID* iids[] = {&IID_IOleClientSite, &IID_IOleInPlaceSite, &IID_IDocHostShowUI, &IID_IDocHostUIHandler,
                         &IID_IDocHostUIHandler2, &IID_IInternetSecurityManager, &IID_IServiceProvider};
    IUnknown* identity = NULL;
    ASSERT_EQ(S_OK, site->ExternalQueryInterface(IID_IUnknown, (void**)&identity));
    for (const IID* iid : iids) {
        IUnknown* face = NULL;
        ASSERT_EQ(S_OK, site->ExternalQueryInterface(*iid, (void**)&face));
        IUnknown* unknown = NULL;
        ASSERT_EQ(S_OK, face->QueryInterface(IID_IUnknown, (void**)&unknown));
        // The COM identity rule: the IUnknown of every face is one pointer.
        EXPECT_EQ(identity, unknown);
        // Each face reaches each of the seven interfaces, so they answer through one
        // QueryInterface.
        for (const IID* other : iids) {
            IUnknown* again = NULL;
            EXPECT_EQ(S_OK, face->QueryInterface(*other, (void**)&again));
            again->Release();
        }
        unknown->Release();
        face->Release();
    }
    // none starts as a valid pointer, so the refused query must clear it; the site is not a
    // browser.
    IUnknown* none = identity;
    EXPECT_EQ(E_NOINTERFACE, identity->QueryInterface(IID_IWebBrowser2, (void**)&none));
    EXPECT_EQ(NULL, none);
    identity->Release();
    // Zero after the last release shows all the faces share one reference count.
    EXPECT_EQ(0, site->GetRefCount());
}

TEST(KejHtmlViewHost, ExternalIsTheViewsOwnEmptyDispatch)
{
    CKejHtmlView view;
    Faces faces(&view);
    IDispatch* first = NULL;
    IDispatch* second = NULL;
    ASSERT_EQ(S_OK, faces.handler->GetExternal(&first));
    ASSERT_EQ(S_OK, faces.handler->GetExternal(&second));
    ASSERT_NE(nullptr, first);
    // Both calls return the same object, each with its own reference, released at the end.
    EXPECT_EQ(first, second);
    // The count starts at 9, so the zero must have been written: the object has no type
    // information.
    UINT count = 9;
    EXPECT_EQ(S_OK, first->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
    LPOLESTR name = (LPOLESTR)L"openChat";
    DISPID id = 5;
    // The object knows no names, so even 'openChat' is refused and id is set to DISPID_UNKNOWN.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, first->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    EXPECT_EQ(DISPID_UNKNOWN, id);
    DISPPARAMS none = {};
    // Invoke of id 1 finds no member.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, first->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, NULL, NULL, NULL));
    first->Release();
    second->Release();
}

TEST(KejHtmlViewHost, ScriptBoxesShowTheViewsCaptionInPlaceOfTheBrowsers)
{
    // Most cases pass the browser's own caption as the page caption, which the site is expected to
    // replace.
    const std::wstring browser = BrowserCaption();
    ASSERT_FALSE(browser.empty()) << "the browser's string library has its caption";
    // viewCaption is set on the view, and NULL keeps its default. pageCaption is passed with the
    // message, and shown is the title the watcher waits for. In the last case, a caption set by
    // the page appears unchanged, even with a view caption of 'title'.
    struct Case {
        const wchar_t* viewCaption; // NULL: the view's default
        std::wstring pageCaption;
        const wchar_t* shown;
        UINT type;
        int button;
    } cases[] = {
        {NULL, browser, L"VTR HTMLVIEW", MB_OKCANCEL, IDCANCEL},
        {NULL, browser, L"VTR HTMLVIEW", MB_OK, IDOK},
        {L"title", browser, L"title", MB_OKCANCEL, IDOK},
        {L"title", L"页面自己的标题", L"页面自己的标题", MB_OKCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        CKejHtmlView view;
        if (c.viewCaption != NULL)
            view.SetMessageCaption(c.viewCaption);
        Faces faces(&view);
        // The watcher starts before ShowMessage, which returns only after the box is answered. Its
        // result then holds the pressed button.
        MessageBoxWatcher watcher(c.shown, c.button);
        LRESULT result = -1;
        EXPECT_EQ(S_OK, faces.showUI->ShowMessage(NULL, (LPOLESTR)L"脚本说: hello", (LPOLESTR)c.pageCaption.c_str(),
                                                   c.type, NULL, 0, &result));
        // Join before reading: the watcher writes its text on its own thread.
        watcher.Join();
        EXPECT_TRUE(watcher.Answered()) << "a box titled as expected appeared";
        EXPECT_EQ(L"脚本说: hello", watcher.Text());
        EXPECT_EQ(c.button, (int)result) << "the box's answer reaches the script";
    }
}

TEST(KejHtmlViewHost, DropsAreLeftToTheBrowsersOwnTarget)
{
    CKejHtmlView view;
    Faces faces(&view);
    // A stack object with one reference; the wrapper returned by GetDropTarget must take and then
    // give back its own.
    FakeDropTarget browser;
    IDropTarget* target = NULL;
    // The site returns a target that forwards each call to the browser's target passed in here.
    ASSERT_EQ(S_OK, faces.handler->GetDropTarget(&browser, &target));
    ASSERT_NE(nullptr, target);
    DWORD effect = DROPEFFECT_NONE;
    POINTL pt = {0, 0};
    EXPECT_EQ(S_OK, target->DragEnter(NULL, 0, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_COPY, effect);
    EXPECT_EQ(S_OK, target->DragOver(0, pt, &effect));
    EXPECT_EQ(S_OK, target->Drop(NULL, 0, pt, &effect));
    // Only forwarded calls are recorded, in order; DragLeave was never called.
    EXPECT_EQ((std::vector<std::string>{"enter", "over", "drop"}), browser.calls);
    target->Release();
    EXPECT_EQ(1, browser.refs) << "the wrapper let the browser's target go";
}

TEST(KejHtmlViewEvents, NewWindow3ReachesTheViewAndItsCancelGoesBack)
{
    RecordingView view;
    IDispatch* newBrowser = NULL;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    BSTR url = SysAllocString(L"http://intranet/新窗口.html");
    BSTR context = SysAllocString(L"http://intranet/");
    // The five event arguments: the new browser pointer and the cancel flag go by reference so the
    // view can write back, then flags, context and url by value.
    VARIANT args[5];
    for (VARIANT& a : args)
        VariantInit(&a);
    // Arguments come last first.
    V_VT(&args[4]) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&args[4]) = &newBrowser;
    V_VT(&args[3]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[3]) = &cancel;
    V_VT(&args[2]) = VT_I4;
    // The flags value is only checked for being passed on unchanged.
    V_I4(&args[2]) = 6;
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = context;
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = url;
    DISPPARAMS params = {args, NULL, 5, 0};

    // With cancelAnswer TRUE, the by-reference flag comes back as VARIANT_TRUE.
    view.OnControlEvent(DISPID_NEWWINDOW3, &params);
    ASSERT_EQ(1u, view.newWindows.size());
    EXPECT_EQ(L"http://intranet/|http://intranet/新窗口.html|6", view.newWindows[0]);
    EXPECT_EQ(VARIANT_TRUE, cancel);

    view.cancelAnswer = FALSE;
    // With cancelAnswer FALSE, the same flag is overwritten to VARIANT_FALSE, and newWindows now
    // holds two entries.
    view.OnControlEvent(DISPID_NEWWINDOW3, &params);
    EXPECT_EQ(VARIANT_FALSE, cancel);

    // A malformed event (wrong argument count) is passed over.
    params.cArgs = 2;
    // The count stays at two: the view checks cArgs before it reads any argument.
    view.OnControlEvent(DISPID_NEWWINDOW3, &params);
    EXPECT_EQ(2u, view.newWindows.size());
    SysFreeString(url);
    SysFreeString(context);
}

TEST(KejHtmlViewEvents, DocumentCompleteWithoutADocumentSaysSo)
{
    CKejHtmlView view;
    BSTR url = SysAllocString(L"about:blank");
    VARIANT urlValue;
    VariantInit(&urlValue);
    V_VT(&urlValue) = VT_BSTR;
    V_BSTR(&urlValue) = url;
    VARIANT args[2];
    // args[1], where the browser's dispatch would be, stays VT_EMPTY. args[0] holds the URL as a
    // VARIANT by reference.
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[0]) = &urlValue;
    DISPPARAMS params = {args, NULL, 2, 0};

    // An empty title accepts any dialog. The view reports the missing document in a message box,
    // which the watcher answers with OK.
    MessageBoxWatcher watcher(std::wstring(), IDOK);
    view.OnControlEvent(DISPID_DOCUMENTCOMPLETE, &params);
    watcher.Join();
    EXPECT_TRUE(watcher.Answered());
    EXPECT_EQ(L"Failed to get HTML document COM object", watcher.Text());
    // The document pointer stays null after the failure.
    EXPECT_EQ(nullptr, view.m_pDocument);
    SysFreeString(url);
}

TEST(KejHtmlViewWine, TheEngineIsMissingHereAndTheProbeRemembersIt)
{
    // Fails here, and a second call returns an equal HRESULT.
    HRESULT first = CHtmlView::ProbeHtmlEngine();
    EXPECT_TRUE(FAILED(first)) << "this platform runs without an HTML engine";
    EXPECT_EQ(first, CHtmlView::ProbeHtmlEngine());
}

TEST(KejHtmlViewWine, PlaceholderBecomesAnEmptyViewAndTheLogSaysWhy)
{
    TestLog log;
    // A dialog holding one static control with a client edge, which serves as the placeholder the
    // view replaces.
    CDialogTemplate t(L"html host", WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 200, 120);
    // 29010 is only the id that the test and CreateFromPlaceholder share.
    t.AddControl(L"STATIC", L"ab", 29010, WS_CHILD | WS_VISIBLE, 10, 12, 150, 80, WS_EX_CLIENTEDGE);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(t.Get()));
    HWND holder = ::GetDlgItem(dialog.m_hWnd, 29010);
    ASSERT_NE(nullptr, holder);
    RECT placeholder;
    ::GetWindowRect(holder, &placeholder);

    RecordingView view;
    // The view destroys the static, takes its id and screen rectangle, drops its client edge, and
    // calls OnInitialUpdate once.
    ASSERT_TRUE(view.CreateFromPlaceholder(&dialog, 29010));
    EXPECT_FALSE(::IsWindow(holder));
    EXPECT_EQ(view.m_hWnd, ::GetDlgItem(dialog.m_hWnd, 29010));
    RECT placed;
    view.GetWindowRect(&placed);
    EXPECT_TRUE(::EqualRect(&placeholder, &placed));
    EXPECT_TRUE(view.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(view.GetStyle() & WS_CLIPSIBLINGS);
    EXPECT_FALSE(view.GetExStyle() & WS_EX_CLIENTEDGE);
    // A view made from a placeholder is a member object and does not delete itself, unlike the
    // free-standing one in the last test.
    EXPECT_FALSE(view.m_clientEdgeAndDelete);
    EXPECT_EQ(1, view.initialUpdates);

    // No engine: no browser, an empty area, a log line with the reason.
    EXPECT_EQ(nullptr, view.GetBrowser());
    EXPECT_EQ(nullptr, view.GetControlSite());
    std::string text = log.Text();
    // Only the start of the error code is matched, so any code written starting with 0x8 passes.
    EXPECT_NE(std::string::npos, text.find("[ERROR]\t[9821]\thtml view: no HTML engine (error 0x8")) << text;
    // UpdateWindow forces the paint before the centre pixel is sampled; it must be the system
    // window colour.
    view.UpdateWindow();
    RECT client;
    view.GetClientRect(&client);
    HDC dc = ::GetDC(view.m_hWnd);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), ::GetPixel(dc, client.right / 2, client.bottom / 2));
    ::ReleaseDC(view.m_hWnd, dc);

    // The document operations do nothing and answer as documented.
    EXPECT_EQ(E_FAIL, view.Navigate2(L"http://intranet/"));
    EXPECT_TRUE(view.WriteHtml("<b>你好</b>"));
    EXPECT_FALSE(view.SetElementAttribute("user", "value", "alice"));
    EXPECT_TRUE(view.SubmitForm());
    EXPECT_EQ(nullptr, view.GetHtmlDocument());
    view.OnFilePrint();

    // Destroying the dialog takes the view's window; the member object stays.
    dialog.DestroyWindow();
    // Destroying the window resets m_hWnd to null; the object itself is a stack variable and is
    // not deleted.
    EXPECT_EQ(nullptr, view.m_hWnd);
}

TEST(KejHtmlViewWine, MissingPlaceholderCreatesNothing)
{
    CDialogTemplate t(L"html host", WS_POPUP | DS_SETFONT, 0, 0, 100, 60);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(t.Get()));
    CKejHtmlView view;
    // With no control 29010 nothing is created and m_hWnd stays null; a NULL parent is refused
    // too.
    EXPECT_FALSE(view.CreateFromPlaceholder(&dialog, 29010));
    EXPECT_EQ(nullptr, view.m_hWnd);
    EXPECT_FALSE(view.CreateFromPlaceholder(NULL, 29010));
    dialog.DestroyWindow();
}

TEST(KejHtmlViewWine, FreeStandingViewHasAnEdgeAndDeletesItself)
{
    TestLog log;
    CWnd parent;
    ASSERT_TRUE(CreateTestWindow(&parent));
    bool destroyed = false;
    // Allocated with new because a view created this way deletes itself when its window goes; the
    // flag observes that.
    RecordingView* view = new RecordingView;
    view->destroyed = &destroyed;
    RECT r = {0, 0, 120, 80};
    // Made with Create instead of from a placeholder, so the client edge is added.
    ASSERT_TRUE(view->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, r, &parent, 300));
    EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(view->GetStyle() & WS_CLIPSIBLINGS);
    HWND window = view->m_hWnd;
    ::DestroyWindow(window);
    EXPECT_TRUE(destroyed);
    parent.DestroyWindow();
}
