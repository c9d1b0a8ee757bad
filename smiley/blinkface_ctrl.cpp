/*
 * CBlinkfaceCtrl: construction and destruction, interfaces, the hand-written
 * dispatch of IBlinkfaceCtrl2, the hint, and loading images through the cache
 * (see blinkface_ctrl.h).
 */
#include "smiley/blinkface_ctrl.h"

#include <algorithm>

#include "smiley/blinkface_state.h"
#include "smiley/gdiplus_runtime.h"
#include "smiley/image_prefetch.h"

// Type information shared by every control: the IBlinkfaceCtrl part is built on g_ctrlTypeInfo,
// while the control's own IDispatch answers GetTypeInfoCount and GetTypeInfo from g_ctrl2TypeInfo.
static CComTypeInfoHolder g_ctrlTypeInfo(&IID_IBlinkfaceCtrl);
static CComTypeInfoHolder g_ctrl2TypeInfo(&IID_IBlinkfaceCtrl2);
// Starts at zero as a static and is pre-incremented in each constructor, so the first control gets
// cookie 1 and later controls get 2, 3 and so on within the process.
static DWORD g_nextCookie;  // user values of inserted objects

static const DWORD CONTROL_WINDOW_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

// ---- IBlinkfaceCtrl part

CBlinkfaceStockProps::CBlinkfaceStockProps(CBlinkfaceCtrl* control)
    : CComDispatchPart<IBlinkfaceCtrl>(static_cast<IBlinkfaceCtrl2*>(control), &g_ctrlTypeInfo), m_control(control)
{
}

// The stock-property part keeps no state besides m_control; each of its methods forwards unchanged
// to the control that owns it.
STDMETHODIMP CBlinkfaceStockProps::put_BackColor(OLE_COLOR clr)
{
    return m_control->PutBackColor(clr);
}

STDMETHODIMP CBlinkfaceStockProps::get_BackColor(OLE_COLOR* pclr)
{
    return m_control->GetBackColor(pclr);
}

STDMETHODIMP CBlinkfaceStockProps::get_HWND(LONG* pHWND)
{
    return m_control->GetHwnd(pHWND);
}

STDMETHODIMP CBlinkfaceStockProps::LoadFromFile(BSTR bstrFileName)
{
    return m_control->LoadFromFile(bstrFileName);
}

STDMETHODIMP CBlinkfaceStockProps::LoadFromFileSized(BSTR bstrFileName, int nHeight)
{
    return m_control->LoadFromFileSized(bstrFileName, nHeight);
}

STDMETHODIMP CBlinkfaceStockProps::SetHostWindow(LONG hwndHostWindow, int nNotyfyMode)
{
    return m_control->SetHostWindow(hwndHostWindow, nNotyfyMode);
}

STDMETHODIMP CBlinkfaceStockProps::InsertAniSmiley(LONG hwndHostWindow, BSTR bstrFileName, OLE_COLOR clr, int cy)
{
    return m_control->InsertAniSmiley(hwndHostWindow, bstrFileName, clr, cy);
}

STDMETHODIMP CBlinkfaceStockProps::get_FileName(BSTR* pVal)
{
    return m_control->GetFileName(pVal);
}

// ---- IBlinkfacePrefetch part

STDMETHODIMP CBlinkfacePrefetchPart::QueryInterface(REFIID riid, void** ppv)
{
    // The part hands identity and reference counting to the control, so a QueryInterface through
    // it reaches the same object and its references keep the whole control alive.
    return m_control->QueryInterface(riid, ppv);
}

STDMETHODIMP_(ULONG) CBlinkfacePrefetchPart::AddRef()
{
    return m_control->AddRef();
}

STDMETHODIMP_(ULONG) CBlinkfacePrefetchPart::Release()
{
    return m_control->Release();
}

STDMETHODIMP CBlinkfacePrefetchPart::PrefetchFiles(const wchar_t* const* files, int count, int height)
{
    // A positive count with no array is refused; a negative count is queued as zero files, and a
    // negative result from the queue becomes E_FAIL.
    if (count > 0 && files == NULL)
        return E_POINTER;
    return ImagePrefetchQueue(files, count > 0 ? count : 0, height) < 0 ? E_FAIL : S_OK;
}

STDMETHODIMP CBlinkfacePrefetchPart::PendingFiles(int* pending)
{
    if (pending == NULL)
        return E_POINTER;
    *pending = ImagePrefetchPending();
    return S_OK;
}

// ---- object

CBlinkfaceCtrl::CBlinkfaceCtrl()
    : CComControlBase(&CLSID_BlinkfaceCtrl, CONTROL_WINDOW_STYLE),
      m_stockProps(this),
      m_prefetch(this),
      m_strip(NULL),
      m_delays(NULL),
      m_frameCount(0),
      m_transparent(1),
      m_currentFrame(0),
      m_frameTimer(0),
      m_hostWindow(NULL),
      m_positioned(0),
      m_notifyMode(0),
      m_selectionFlags(0),
      m_tooltipShown(0),
      m_cookie(++g_nextCookie),
      m_objectIndex(-1)
{
    // Sizes and the draw rectangle start empty until an image loads; the first live control starts
    // GDI+, and each control joins the shared list that the destructor leaves.
    m_frameSize.cx = 0;
    m_frameSize.cy = 0;
    SetRectEmpty(&m_drawRect);
    if (g_blinkface.instanceCount == 0)
        StartGdiplus();
    g_blinkface.instanceCount++;
    g_blinkface.controls.push_back(this);
}

CBlinkfaceCtrl::~CBlinkfaceCtrl()
{
    // Unload runs first so this control's frame timer and strip are released while the shared
    // state still exists; the tooltip owner is cleared so no pointer to a destroyed control stays
    // in g_blinkface.
    Unload();
    if (g_blinkface.tooltipOwner == this) {
        HideTooltip();
        g_blinkface.tooltipOwner = NULL;
    }
    std::vector<CBlinkfaceCtrl*>& controls = g_blinkface.controls;
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
    g_blinkface.instanceCount--;
    // Only the last control to go kills the sweep timer and releases the shared state, mirroring
    // the GDI+ start of the first constructor.
    if (g_blinkface.instanceCount == 0) {
        if (controls.empty() && g_blinkface.sweepTimer) {
            KillTimer(NULL, g_blinkface.sweepTimer);
            g_blinkface.sweepTimer = 0;
        }
        ReleaseSharedState();
    }
}

CBlinkfaceCtrl* BlinkfaceCtrlCreate()
{
    // With nothrow new an allocation failure returns NULL to the caller; otherwise the control
    // takes a reference for the caller before it is returned.
    CBlinkfaceCtrl* control = new (std::nothrow) CBlinkfaceCtrl();
    if (control)
        control->InternalAddRef();
    return control;
}

const ComInterfaceEntry* CBlinkfaceCtrl::GetInterfaceTable()
{
    // IDispatch maps to IBlinkfaceCtrl2 so late-bound calls reach the hand-written Invoke below;
    // IBlinkfaceCtrl and IBlinkfacePrefetch are not listed because QueryInterface answers them
    // with the part objects before this table is consulted.
    static const ComInterfaceEntry table[] = {
        {&IID_IBlinkfaceCtrl2, VT_COM_OFFSET(CBlinkfaceCtrl, IBlinkfaceCtrl2)},
        {&IID_IDispatch, VT_COM_OFFSET(CBlinkfaceCtrl, IBlinkfaceCtrl2)},
        VT_COM_CONTROL_ENTRIES(CBlinkfaceCtrl),
        {NULL, 0},
    };
    return table;
}

STDMETHODIMP CBlinkfaceCtrl::QueryInterface(REFIID riid, void** ppv)
{
    // With a NULL ppv both checks fail and the request falls through to the table lookup.
    if (ppv && IsEqualIID(riid, IID_IBlinkfaceCtrl)) {
        m_stockProps.AddRef();
        *ppv = static_cast<IBlinkfaceCtrl*>(&m_stockProps);
        return S_OK;
    }
    if (ppv && IsEqualIID(riid, IID_IBlinkfacePrefetch)) {
        m_prefetch.AddRef();
        *ppv = static_cast<IBlinkfacePrefetch*>(&m_prefetch);
        return S_OK;
    }
    return ComQueryInterfaceTable(this, GetInterfaceTable(), riid, ppv);
}

// ---- IDispatch of IBlinkfaceCtrl2

STDMETHODIMP CBlinkfaceCtrl::GetTypeInfoCount(UINT* pctinfo)
{
    return g_ctrl2TypeInfo.GetTypeInfoCount(pctinfo);
}

STDMETHODIMP CBlinkfaceCtrl::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo)
{
    return g_ctrl2TypeInfo.GetTypeInfo(iTInfo, ppTInfo);
}

STDMETHODIMP CBlinkfaceCtrl::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    // Matching is case-insensitive and each name is resolved on its own: for {"sethint", "Foo"}
    // the ids become {4, DISPID_UNKNOWN} and the call returns DISP_E_UNKNOWNNAME while the known
    // id is still filled in.
    static const struct {
        const wchar_t* name;
        DISPID id;
    } names[] = {{L"bstrHint", 0}, {L"SetHint", 4}, {L"GetHint", 5}, {L"ShowHint", 6}};
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < cNames; i++) {
        rgDispId[i] = DISPID_UNKNOWN;
        for (size_t k = 0; k < sizeof(names) / sizeof(names[0]); k++) {
            if (rgszNames[i] && _wcsicmp(rgszNames[i], names[k].name) == 0)
                rgDispId[i] = names[k].id;
        }
        if (rgDispId[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Fills excep from the thread's error information after a failed method.
static HRESULT ReportFailure(HRESULT hr, EXCEPINFO* excep)
{
    // Without an EXCEPINFO the method's own HRESULT goes back to the caller; with one, the caller
    // gets DISP_E_EXCEPTION and finds the real code in scode, with source and description taken
    // from the thread's error object when one is set.
    if (!excep)
        return hr;
    ZeroMemory(excep, sizeof(*excep));
    excep->scode = hr;
    IErrorInfo* info = NULL;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetSource(&excep->bstrSource);
        info->GetDescription(&excep->bstrDescription);
        info->GetHelpFile(&excep->bstrHelpFile);
        info->GetHelpContext(&excep->dwHelpContext);
        info->Release();
    }
    return DISP_E_EXCEPTION;
}

STDMETHODIMP CBlinkfaceCtrl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                    VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!pDispParams)
        return DISP_E_BADVARTYPE;
    // More than one argument is refused for every member up front; each case then checks its exact
    // count.
    if (pDispParams->cArgs > 1)
        return DISP_E_BADPARAMCOUNT;
    HRESULT hr;
    switch (dispIdMember) {
    case 4: {
        if (pDispParams->cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        VARIANT text;
        VariantInit(&text);
        // The single argument is coerced to a string, so a number 12 becomes "12"; when coercion
        // fails puArgErr names argument 0.
        if (FAILED(VariantChangeType(&text, &pDispParams->rgvarg[0], 0, VT_BSTR))) {
            if (puArgErr)
                *puArgErr = 0;
            return DISP_E_TYPEMISMATCH;
        }
        hr = SetHint(V_BSTR(&text));
        VariantClear(&text);
        break;
    }
    case 5: {
        if (pDispParams->cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        BSTR text = NULL;
        hr = GetHint(&text);
        // On success the BSTR's ownership moves into the result variant; when the caller gave no
        // result slot or the call failed it is freed here.
        if (SUCCEEDED(hr) && pVarResult) {
            VariantInit(pVarResult);
            V_VT(pVarResult) = VT_BSTR;
            V_BSTR(pVarResult) = text;
        } else {
            SysFreeString(text);
        }
        break;
    }
    case 6:
        if (pDispParams->cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        hr = ShowHint();
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    if (FAILED(hr))
        return ReportFailure(hr, pExcepInfo);
    return hr;
}

// ---- IBlinkfaceCtrl2

STDMETHODIMP CBlinkfaceCtrl::SetHint(BSTR bstrHint)
{
    // Assigning with the BSTR's stored length keeps embedded nulls, and a NULL BSTR clears the
    // hint to empty.
    m_hint.assign(bstrHint ? bstrHint : L"", bstrHint ? SysStringLen(bstrHint) : 0);
    return S_OK;
}

STDMETHODIMP CBlinkfaceCtrl::GetHint(BSTR* bstrHint)
{
    if (!bstrHint)
        return E_POINTER;
    *bstrHint = SysAllocStringLen(m_hint.c_str(), (UINT)m_hint.size());
    return *bstrHint ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBlinkfaceCtrl::ShowHint()
{
    ShowTooltip();
    return S_OK;
}

// ---- images

HRESULT CBlinkfaceCtrl::LoadFromFile(BSTR bstrFileName)
{
    return LoadFromFileSized(bstrFileName, 0);
}

HRESULT CBlinkfaceCtrl::LoadFromFileSized(BSTR bstrFileName, int nHeight)
{
    // The name is stored before any check, so GetFileName reports the requested file even when
    // loading then fails.
    const wchar_t* name = bstrFileName ? bstrFileName : L"";
    m_fileName = name;
    if (GdiplusUnavailable())
        return E_FAIL;
    Unload();

    // The cache is looked up by name and height together; LoadFromFile passes height 0.
    ImageItem* item = ImageCacheFind(name, nHeight);
    m_strip = item->Load(name, nHeight);
    m_delays = item->GetDelays();
    m_frameCount = item->GetFrameCount();
    m_frameSize = item->GetFrameSize();
    // Any failure calls Unload again, so the control is left with no strip, no frames and a zero
    // extent.
    if (!m_strip || m_frameSize.cx == 0 || m_frameSize.cy == 0) {
        Unload();
        return E_FAIL;
    }

    HDC screen = GetDC(NULL);
    int perInchX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    int perInchY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(NULL, screen);
    // The extent is in HIMETRIC units, 2540 per inch. A 20x20 frame at 96 dpi gives cx =
    // MulDiv(22, 2540, 96) = 582 (two extra pixels of width) and cy = MulDiv(20, 2540, 96) = 508;
    // a dpi of zero falls back to 96.
    m_sizeExtent.cx = MulDiv(m_frameSize.cx + 2, 2540, perInchX > 0 ? perInchX : 96);
    m_sizeExtent.cy = MulDiv(m_frameSize.cy, 2540, perInchY > 0 ? perInchY : 96);
    return S_OK;
}

HRESULT CBlinkfaceCtrl::GetFileName(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = SysAllocStringLen(m_fileName.c_str(), (UINT)m_fileName.size());
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

void CBlinkfaceCtrl::Unload()
{
    // The frame timer is killed and removed from the shared timer map, and every field returns to
    // its empty value, so Unload can run repeatedly, as the destructor and LoadFromFileSized both
    // do.
    if (m_frameTimer) {
        KillTimer(NULL, m_frameTimer);
        g_blinkface.frameTimers.erase(m_frameTimer);
    }
    ImageCacheReleaseStrip(m_strip);
    m_frameTimer = 0;
    m_strip = NULL;
    m_delays = NULL;
    m_frameCount = 0;
    m_currentFrame = 0;
    m_frameSize.cx = 0;
    m_frameSize.cy = 0;
    m_sizeExtent.cx = 0;
    m_sizeExtent.cy = 0;
}
