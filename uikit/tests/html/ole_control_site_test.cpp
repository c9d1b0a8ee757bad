/*
 * ole_control_site_test.cpp - the class library's control site hosting the
 * platform's real WebBrowser object (created even here, where it has no HTML
 * engine behind it), and the view's event dispatch.
 */
#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "classlib/html_view.h"
#include "classlib/ole_control_site.h"
#include "classlib/tests/test_windows.h"
#include "uikit/tests/html/html_test_util.h"

namespace {

// Collects the DISPID of each event the site forwards, in arrival order, and ignores the
// arguments.
class EventLog : public COleEventTarget {
public:
    std::vector<DISPID> ids;
    void OnControlEvent(DISPID id, DISPPARAMS* params) override
    {
        (void)params;
        ids.push_back(id);
    }
};

// Keeps every URL the view hands to its document-complete hook, and stores "(null)" when the view
// passes NULL, so a case with no usable URL still shows up as one entry.
class CompleteView : public CHtmlView {
public:
    std::vector<std::wstring> completed;
    void OnDocumentComplete(LPCWSTR url) override { completed.push_back(url != NULL ? url : L"(null)"); }
};

} // namespace

// Hosts the WebBrowser in a 320 x 240 container and checks four things: it goes in-place active as
// a child window with ID 0xE900 at the requested rectangle; events connect only once; MoveSite
// moves the window; DestroyControl gives back every reference and destroys the window.
TEST(OleControlSite, HostsTheWebBrowserInPlaceAndLetsItGo)
{
    CWnd container;
    ASSERT_TRUE(CreateTestWindow(&container, L"site host", 320, 240));
    container.ShowWindow(SW_SHOWNA);
    {
        // The site lives in an inner block so that it is destroyed before the container window it
        // uses.
        COleControlSite site(&container);
        // The rectangle is in container client coordinates: left 10, top 20, 200 wide and 120
        // tall.
        RECT r = {10, 20, 210, 140};
        ASSERT_EQ(S_OK, site.CreateControl(CLSID_WebBrowser, r, 0xE900));
        ASSERT_NE(nullptr, site.GetControlUnknown());
        EXPECT_TRUE(site.IsInPlaceActive());
        // A positive count shows that the control kept a reference to the site after creation.
        EXPECT_GT(site.GetRefCount(), 0) << "the browser holds our site";
        HWND browser = site.GetControlWindow();
        ASSERT_NE(nullptr, browser);
        EXPECT_TRUE(::IsChild(container.m_hWnd, browser));
        EXPECT_EQ(0xE900, ::GetDlgCtrlID(browser));
        RECT placed;
        ::GetWindowRect(browser, &placed);
        // GetWindowRect gives screen coordinates, so the result is converted back to container
        // client coordinates before it is compared with r.
        container.ScreenToClient(&placed);
        EXPECT_TRUE(::EqualRect(&r, &placed));

        EventLog events;
        EXPECT_EQ(S_OK, site.ConnectEvents(DIID_DWebBrowserEvents2, &events));
        // While the first connection stands, a second ConnectEvents on the same site is refused
        // with E_UNEXPECTED.
        EXPECT_EQ(E_UNEXPECTED, site.ConnectEvents(DIID_DWebBrowserEvents2, &events)) << "one connection only";

        IWebBrowser2* web = NULL;
        ASSERT_EQ(S_OK, site.GetControlUnknown()->QueryInterface(IID_IWebBrowser2, (void**)&web));
        // After VariantInit, empty is VT_EMPTY, and it is passed for every optional Navigate2
        // argument.
        VARIANT url, empty;
        VariantInit(&empty);
        VariantInit(&url);
        V_VT(&url) = VT_BSTR;
        V_BSTR(&url) = SysAllocString(L"about:blank");
        // Returns without waiting for a page that never comes here.
        EXPECT_EQ(S_OK, web->Navigate2(&url, &empty, &empty, &empty, &empty));
        // This frees the BSTR made for the URL, and the Release that follows balances the
        // reference QueryInterface added.
        VariantClear(&url);
        web->Release();

        RECT moved = {0, 0, 100, 50};
        site.MoveSite(moved);
        ::GetWindowRect(browser, &placed);
        container.ScreenToClient(&placed);
        EXPECT_TRUE(::EqualRect(&moved, &placed));

        // Once the control is destroyed, the site has no control pointer, is not active and holds
        // zero references, and the browser window no longer exists.
        site.DestroyControl();
        EXPECT_EQ(nullptr, site.GetControlUnknown());
        EXPECT_FALSE(site.IsInPlaceActive());
        EXPECT_EQ(0, site.GetRefCount()) << "every reference the browser took came back";
        EXPECT_FALSE(::IsWindow(browser));
    }
    container.DestroyWindow();
}

TEST(OleControlSite, ACreationThatFailsKeepsNothing)
{
    CWnd container;
    ASSERT_TRUE(CreateTestWindow(&container));
    COleControlSite site(&container);
    RECT r = {0, 0, 10, 10};
    // A class that is no control at all.
    EXPECT_TRUE(FAILED(site.CreateControl(GUID_NULL, r, 1)));
    EXPECT_EQ(nullptr, site.GetControlUnknown());
    EXPECT_EQ(0, site.GetRefCount());
    EventLog events;
    // With no control in place, ConnectEvents returns the same E_UNEXPECTED as a second connection
    // does.
    EXPECT_EQ(E_UNEXPECTED, site.ConnectEvents(DIID_DWebBrowserEvents2, &events));
    container.DestroyWindow();

    // A site built with no container refuses every creation with E_UNEXPECTED, even for the
    // WebBrowser class.
    COleControlSite orphan(NULL);
    EXPECT_EQ(E_UNEXPECTED, orphan.CreateControl(CLSID_WebBrowser, r, 1));
}

TEST(OleControlSite, AmbientUserModeIsOnAndTheRestUnknown)
{
    CWnd container;
    ASSERT_TRUE(CreateTestWindow(&container));
    COleControlSite site(&container);
    IDispatch* ambient = NULL;
    // The site answers IDispatch itself, and the control reads its ambient properties through that
    // interface.
    ASSERT_EQ(S_OK, site.ExternalQueryInterface(IID_IDispatch, (void**)&ambient));
    DISPPARAMS none = {};
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(S_OK, ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value,
                                    NULL, NULL));
    EXPECT_EQ(VT_BOOL, V_VT(&value));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&value));
    // The site does not answer the download-control ambient, so it reports DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, ambient->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                                     &none, &value, NULL, NULL));
    ambient->Release();
    // The count returns to zero after one Release, so ExternalQueryInterface added exactly one
    // reference.
    EXPECT_EQ(0, site.GetRefCount());
    container.DestroyWindow();
}

TEST(HtmlViewEvents, DocumentCompleteTakesTheUrlHoweverItIsPassed)
{
    CompleteView view;
    BSTR url = SysAllocString(L"http://intranet/公告.html");
    // inner wraps the same BSTR, giving the VT_BYREF | VT_VARIANT case a variant to point at.
    VARIANT inner;
    VariantInit(&inner);
    V_VT(&inner) = VT_BSTR;
    V_BSTR(&inner) = url;
    // Each case sets the type given to the URL argument and the text the view should record. A
    // VT_I4 holds no string, so the view passes NULL.
    struct Case {
        VARTYPE type;
        const wchar_t* expected;
    } cases[] = {
        {VT_BSTR, L"http://intranet/公告.html"},
        {VT_BYREF | VT_VARIANT, L"http://intranet/公告.html"},
        {VT_BYREF | VT_BSTR, L"http://intranet/公告.html"},
        {VT_I4, L"(null)"},
    };
    for (const Case& c : cases) {
        // DISPPARAMS lists its arguments in reverse. The URL is therefore args[0], and args[1]
        // stays VT_EMPTY in the browser-object slot.
        VARIANT args[2];
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        V_VT(&args[0]) = c.type;
        if (c.type == VT_BSTR)
            V_BSTR(&args[0]) = url;
        else if (c.type == (VT_BYREF | VT_VARIANT))
            V_VARIANTREF(&args[0]) = &inner;
        else if (c.type == (VT_BYREF | VT_BSTR))
            V_BSTRREF(&args[0]) = &url;
        else
            V_I4(&args[0]) = 3;
        // The fields are the argument array, no named-argument IDs, two positional arguments and
        // zero named ones.
        DISPPARAMS params = {args, NULL, 2, 0};
        view.completed.clear();
        view.OnControlEvent(DISPID_DOCUMENTCOMPLETE, &params);
        ASSERT_EQ(1u, view.completed.size());
        EXPECT_EQ(c.expected, view.completed[0]);
    }
    view.completed.clear();
    // A NULL argument block for DocumentComplete must record nothing. The same holds for any other
    // event, here TitleChange.
    view.OnControlEvent(DISPID_DOCUMENTCOMPLETE, NULL);
    view.OnControlEvent(DISPID_TITLECHANGE, NULL);
    EXPECT_TRUE(view.completed.empty());
    // url is freed only here, because args and inner borrow it and are never cleared.
    SysFreeString(url);
}
