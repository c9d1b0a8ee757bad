// The control's two dual interfaces through COM: IBlinkfaceCtrl2's own
// dispatch (names, argument checks, hint text), IBlinkfaceCtrl's dispatch from
// the type library, and the stock properties.
#include "smiley/tests/smiley_test_support.h"

#include <olectl.h>

namespace {

// control comes from NewControl and hint is the same object's IBlinkfaceCtrl2; both are released
// before the base fixture tears down.
class BlinkfaceDispatchTest : public SmileyComTest {
protected:
    void SetUp() override
    {
        SmileyComTest::SetUp();
        control = NewControl();
        ASSERT_NE(nullptr, control);
        ASSERT_EQ(S_OK, control->QueryInterface(IID_IBlinkfaceCtrl2, (void**)&hint));
    }
    void TearDown() override
    {
        if (hint)
            hint->Release();
        if (control)
            control->Release();
        SmileyComTest::TearDown();
    }

    // For a property put, Automation requires the single named argument DISPID_PROPERTYPUT;
    // methods and gets pass no named arguments. 0x409 is the English (US) locale.
    HRESULT Call(IDispatch* target, DISPID id, WORD flags, VARIANT* args, UINT count, VARIANT* result,
                 UINT* argError = NULL)
    {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {args, flags == DISPATCH_PROPERTYPUT ? &named : NULL, count,
                             flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        EXCEPINFO excep = {};
        return target->Invoke(id, IID_NULL, 0x409, flags, &params, result, &excep, argError);
    }

    std::wstring Hint()
    {
        BSTR text = NULL;
        EXPECT_EQ(S_OK, hint->GetHint(&text));
        // The length comes from SysStringLen, so embedded nulls are kept, and a NULL BSTR gives an
        // empty string.
        std::wstring value(text ? text : L"", SysStringLen(text));
        SysFreeString(text);
        return value;
    }

    IBlinkfaceCtrl* control = nullptr;
    IBlinkfaceCtrl2* hint = nullptr;
};

}  // namespace

TEST_F(BlinkfaceDispatchTest, DefaultInterfaceAnswersIDispatch)
{
    IDispatch* dispatch = NULL;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IDispatch, (void**)&dispatch));
    // Asking the control for IDispatch yields the IBlinkfaceCtrl2 pointer, matching
    // IBlinkfaceCtrl2 as the coclass default checked at the end of this file.
    EXPECT_EQ(static_cast<IDispatch*>(hint), dispatch);
    dispatch->Release();

    IUnknown* a = NULL;
    IUnknown* b = NULL;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IUnknown, (void**)&a));
    ASSERT_EQ(S_OK, hint->QueryInterface(IID_IUnknown, (void**)&b));
    EXPECT_EQ(a, b) << "one identity for both interfaces";
    a->Release();
    b->Release();
}

TEST_F(BlinkfaceDispatchTest, HintNamesAreFoundIgnoringCase)
{
    // SetHint, GetHint and ShowHint answer 4, 5 and 6, and BstrHint answers 0; FileName belongs to
    // IBlinkfaceCtrl, not to this dispatch, so it is unknown.
    struct Case {
        const wchar_t* name;
        HRESULT hr;
        DISPID id;
    } cases[] = {
        {L"SetHint", S_OK, 4},  {L"gethint", S_OK, 5},  {L"showhint", S_OK, 6},
        {L"BSTRHINT", S_OK, 0}, {L"Hint", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {L"FileName", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        // The id starts at 12345 to prove that a failed lookup overwrites it with DISPID_UNKNOWN.
        DISPID id = 12345;
        EXPECT_EQ(c.hr, hint->GetIDsOfNames(IID_NULL, &name, 1, 0x409, &id));
        EXPECT_EQ(c.id, id);
    }
}

TEST_F(BlinkfaceDispatchTest, InvokeSetsAndReadsTheHint)
{
    VARIANT arg;
    V_VT(&arg) = VT_I4;
    // The integer 42 is coerced to the text "42" on its way to SetHint through Invoke.
    V_I4(&arg) = 42;
    EXPECT_EQ(S_OK, Call(hint, 4, DISPATCH_METHOD, &arg, 1, NULL));
    EXPECT_EQ(L"42", Hint());

    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(S_OK, Call(hint, 5, DISPATCH_METHOD, NULL, 0, &result));
    ASSERT_EQ(VT_BSTR, V_VT(&result));
    EXPECT_STREQ(L"42", V_BSTR(&result));
    VariantClear(&result);

    Bstr text(L"笑脸 smile");
    EXPECT_EQ(S_OK, hint->SetHint(text.value));
    EXPECT_EQ(L"笑脸 smile", Hint());
    // ShowHint succeeds through Invoke on a control that has no host window.
    EXPECT_EQ(S_OK, Call(hint, 6, DISPATCH_METHOD, NULL, 0, NULL));
}

TEST_F(BlinkfaceDispatchTest, InvokeRejectsBadCalls)
{
    VARIANT two[2];
    V_VT(&two[0]) = VT_I4;
    V_I4(&two[0]) = 1;
    V_VT(&two[1]) = VT_I4;
    V_I4(&two[1]) = 2;
    VARIANT unknown;
    V_VT(&unknown) = VT_UNKNOWN;
    V_UNKNOWN(&unknown) = NULL;

    // A NULL DISPPARAMS is answered with DISP_E_BADVARTYPE, before any member lookup.
    EXPECT_EQ(DISP_E_BADVARTYPE, hint->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, NULL, NULL, NULL, NULL));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(hint, 4, DISPATCH_METHOD, two, 2, NULL));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(hint, 4, DISPATCH_METHOD, NULL, 0, NULL));
    // GetHint and ShowHint take no arguments, so a count of 1 is rejected even with valid data.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(hint, 5, DISPATCH_METHOD, two, 1, NULL));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(hint, 6, DISPATCH_METHOD, two, 1, NULL));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(hint, 7, DISPATCH_METHOD, NULL, 0, NULL));
    UINT argError = 99;
    // A VT_UNKNOWN cannot become hint text; argError names argument 0 as the offending one.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(hint, 4, DISPATCH_METHOD, &unknown, 1, NULL, &argError));
    EXPECT_EQ(0u, argError);
    // A fresh control's hint is empty, and none of the rejected calls above changed it.
    EXPECT_EQ(L"", Hint()) << "failed calls leave the hint alone";
}

TEST_F(BlinkfaceDispatchTest, TypeInformationOfBothInterfaces)
{
    UINT count = 0;
    // A NULL count pointer gives E_POINTER; one type info exists, and it describes
    // IBlinkfaceCtrl2.
    EXPECT_EQ(E_POINTER, hint->GetTypeInfoCount(NULL));
    ASSERT_EQ(S_OK, hint->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    ITypeInfo* info = NULL;
    ASSERT_EQ(S_OK, hint->GetTypeInfo(0, 0x409, &info));
    TYPEATTR* attr = NULL;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(IID_IBlinkfaceCtrl2, attr->guid));
    info->ReleaseTypeAttr(attr);
    info->Release();

    IProvideClassInfo* provider = NULL;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IProvideClassInfo, (void**)&provider));
    ASSERT_EQ(S_OK, provider->GetClassInfo(&info));
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(CLSID_BlinkfaceCtrl, attr->guid));
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    info->ReleaseTypeAttr(attr);
    info->Release();
    provider->Release();
}

TEST_F(BlinkfaceDispatchTest, ControlInterfaceIsDispatchedFromTheTypeLibrary)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"FileName"), const_cast<LPOLESTR>(L"LoadFromFile"),
                        const_cast<LPOLESTR>(L"BackColor"), const_cast<LPOLESTR>(L"HWND")};
    DISPID ids[4] = {};
    // Each name is looked up alone: FileName 5, LoadFromFile 1, and the stock DISPIDs for
    // BackColor and HWND.
    ASSERT_EQ(S_OK, control->GetIDsOfNames(IID_NULL, names, 1, 0x409, &ids[0]));
    ASSERT_EQ(S_OK, control->GetIDsOfNames(IID_NULL, names + 1, 1, 0x409, &ids[1]));
    ASSERT_EQ(S_OK, control->GetIDsOfNames(IID_NULL, names + 2, 1, 0x409, &ids[2]));
    ASSERT_EQ(S_OK, control->GetIDsOfNames(IID_NULL, names + 3, 1, 0x409, &ids[3]));
    EXPECT_EQ(5, ids[0]);
    EXPECT_EQ(1, ids[1]);
    EXPECT_EQ(DISPID_BACKCOLOR, ids[2]);
    EXPECT_EQ(DISPID_HWND, ids[3]);

    std::wstring path = FixturePath(L"anim4.gif");
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = SysAllocString(path.c_str());
    // Loading the fixture through DISPID 1 and reading FileName through DISPID 5 must return the
    // same path.
    EXPECT_EQ(S_OK, Call(control, 1, DISPATCH_METHOD, &arg, 1, NULL));
    VariantClear(&arg);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(S_OK, Call(control, 5, DISPATCH_PROPERTYGET, NULL, 0, &result));
    ASSERT_EQ(VT_BSTR, V_VT(&result));
    EXPECT_EQ(path, V_BSTR(&result));
    VariantClear(&result);

    V_VT(&arg) = VT_I4;
    V_I4(&arg) = 0x00336699;
    EXPECT_EQ(S_OK, Call(control, DISPID_BACKCOLOR, DISPATCH_PROPERTYPUT, &arg, 1, NULL));
    OLE_COLOR color = 0;
    EXPECT_EQ(S_OK, control->get_BackColor(&color));
    EXPECT_EQ(0x00336699u, color);
    // window starts at 1 so the check proves get_HWND wrote 0.
    LONG window = 1;
    EXPECT_EQ(S_OK, control->get_HWND(&window));
    EXPECT_EQ(0, window) << "windowless";
}

TEST_F(BlinkfaceDispatchTest, TypeLibraryNamesTheControlAndItsInterfaces)
{
    ITypeLib* lib = NULL;
    // REGKIND_NONE loads the type library from the DLL without registering it.
    ASSERT_EQ(S_OK, LoadTypeLibEx(BlinkfaceDllPath().c_str(), REGKIND_NONE, &lib));
    TLIBATTR* libAttr = NULL;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&libAttr));
    EXPECT_TRUE(IsEqualGUID(LIBID_Blinkface, libAttr->guid));
    EXPECT_EQ(1, libAttr->wMajorVerNum);
    EXPECT_EQ(0, libAttr->wMinorVerNum);
    EXPECT_EQ(0x409u, libAttr->lcid);
    lib->ReleaseTLibAttr(libAttr);

    struct Case {
        const GUID* guid;  // NULL: the library itself
        const wchar_t* name;
        const wchar_t* help;
        WORD flags;        // type flags that must be set
    } cases[] = {
        {NULL, L"Blinkface", L"Blinkface 1.0 Type Library", 0},
        {&CLSID_BlinkfaceCtrl, L"BlinkfaceCtrl", L"BlinkfaceCtrl Class", TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
        {&IID_IBlinkfaceCtrl, L"IBlinkfaceCtrl", L"IBlinkfaceCtrl Interface",
         TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
        {&IID_IBlinkfaceCtrl2, L"IBlinkfaceCtrl2", L"IBlinkfaceCtrl2 Interface",
         TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ITypeInfo* info = NULL;
        BSTR name = NULL, help = NULL;
        if (c.guid) {
            ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(*c.guid, &info));
            ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, &name, &help, NULL, NULL));
            TYPEATTR* attr = NULL;
            ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
            // Flags of the dispatch side and, for a dual interface, its vtable side are merged,
            // and only the required bits are checked, so extra flags pass.
            WORD flags = attr->wTypeFlags;
            info->ReleaseTypeAttr(attr);
            // A dual interface: its vtable side carries the automation flag.
            HREFTYPE ref = 0;
            ITypeInfo* vtable = NULL;
            if ((flags & TYPEFLAG_FDUAL) && SUCCEEDED(info->GetRefTypeOfImplType((UINT)-1, &ref)) &&
                SUCCEEDED(info->GetRefTypeInfo(ref, &vtable))) {
                ASSERT_EQ(S_OK, vtable->GetTypeAttr(&attr));
                EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
                flags |= attr->wTypeFlags;
                vtable->ReleaseTypeAttr(attr);
                vtable->Release();
            }
            EXPECT_EQ(c.flags, flags & c.flags);
        } else {
            // Index -1 documents the type library itself rather than one of its types.
            ASSERT_EQ(S_OK, lib->GetDocumentation(-1, &name, &help, NULL, NULL));
        }
        EXPECT_STREQ(c.name, name);
        EXPECT_STREQ(c.help, help);
        SysFreeString(name);
        SysFreeString(help);
        if (info)
            info->Release();
    }

    // The coclass: IBlinkfaceCtrl2 by default, then IBlinkfaceCtrl.
    ITypeInfo* coclass = NULL;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_BlinkfaceCtrl, &coclass));
    const IID* expected[] = {&IID_IBlinkfaceCtrl2, &IID_IBlinkfaceCtrl};
    // The coclass lists two interfaces: only the first, IBlinkfaceCtrl2, carries the default flag,
    // and the second is IBlinkfaceCtrl.
    for (UINT i = 0; i < 2; i++) {
        INT implFlags = 0;
        HREFTYPE ref = 0;
        ITypeInfo* itf = NULL;
        TYPEATTR* attr = NULL;
        ASSERT_EQ(S_OK, coclass->GetImplTypeFlags(i, &implFlags));
        EXPECT_EQ(i == 0, (implFlags & IMPLTYPEFLAG_FDEFAULT) != 0);
        ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(i, &ref));
        ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(ref, &itf));
        ASSERT_EQ(S_OK, itf->GetTypeAttr(&attr));
        EXPECT_TRUE(IsEqualGUID(*expected[i], attr->guid)) << i;
        itf->ReleaseTypeAttr(attr);
        itf->Release();
    }
    coclass->Release();
    lib->Release();
}
