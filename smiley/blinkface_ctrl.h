/*
 * CBlinkfaceCtrl, the animated-smiley ActiveX control: one instance lives in a
 * rich edit for every smiley, as a windowless OLE object that shows a strip of
 * frames from the image cache, animates itself with thread timers and draws
 * itself into its host rich edit; InsertAniSmiley, called on any instance,
 * makes and inserts such an object. IBlinkfaceCtrl2 (the default interface) is
 * dispatched by hand, IBlinkfaceCtrl from the type library.
 * Apartment-threaded: every call comes on the thread that owns the rich edits.
 * Implementation: blinkface_ctrl.cpp (object, dispatch, image), smiley_host.cpp
 * (insertion, host subclassing, hint), smiley_draw.cpp (animation, drawing).
 */
#ifndef VT_SMILEY_BLINKFACE_CTRL_H
#define VT_SMILEY_BLINKFACE_CTRL_H

#include <windows.h>
#include <richedit.h>
#include <richole.h>

#include <string>

#include "classlib/com/com_control.h"
#include "classlib/com/com_dispatch.h"
#include "smiley/blinkface.h"
#include "smiley/blinkface_prefetch.h"
#include "smiley/image_cache.h"

class CBlinkfaceCtrl;

// IBlinkfaceCtrl of a control: stock properties and the smiley methods,
// forwarded to the control.
class CBlinkfaceStockProps : public CComDispatchPart<IBlinkfaceCtrl> {
public:
    CBlinkfaceStockProps(CBlinkfaceCtrl* control);

    STDMETHOD(put_BackColor)(OLE_COLOR clr) override;
    STDMETHOD(get_BackColor)(OLE_COLOR* pclr) override;
    STDMETHOD(get_HWND)(LONG* pHWND) override;
    STDMETHOD(LoadFromFile)(BSTR bstrFileName) override;
    STDMETHOD(LoadFromFileSized)(BSTR bstrFileName, int nHeight) override;
    STDMETHOD(SetHostWindow)(LONG hwndHostWindow, int nNotyfyMode) override;
    STDMETHOD(InsertAniSmiley)(LONG hwndHostWindow, BSTR bstrFileName, OLE_COLOR clr, int cy) override;
    STDMETHOD(get_FileName)(BSTR* pVal) override;

private:
    CBlinkfaceCtrl* m_control;
};

// IBlinkfacePrefetch of a control: queues files on the module's decoder.
class CBlinkfacePrefetchPart : public IBlinkfacePrefetch {
public:
    explicit CBlinkfacePrefetchPart(CBlinkfaceCtrl* control) : m_control(control) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(PrefetchFiles)(const wchar_t* const* files, int count, int height) override;
    STDMETHOD(PendingFiles)(int* pending) override;

private:
    CBlinkfaceCtrl* m_control;
};

struct SmileyDrawClip;

class CBlinkfaceCtrl : public IBlinkfaceCtrl2, public CComControlBase, public CComObjectRoot {
public:
    CBlinkfaceCtrl();
    ~CBlinkfaceCtrl() override;

    static const ComInterfaceEntry* GetInterfaceTable();
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return InternalRelease(); }

    // IDispatch of IBlinkfaceCtrl2
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IBlinkfaceCtrl2
    STDMETHOD(SetHint)(BSTR bstrHint) override;
    STDMETHOD(GetHint)(BSTR* bstrHint) override;
    STDMETHOD(ShowHint)() override;

    // IBlinkfaceCtrl (through CBlinkfaceStockProps)
    HRESULT LoadFromFile(BSTR bstrFileName);
    HRESULT LoadFromFileSized(BSTR bstrFileName, int nHeight);
    HRESULT SetHostWindow(LONG hwndHostWindow, int nNotyfyMode);
    HRESULT InsertAniSmiley(LONG hwndHostWindow, BSTR bstrFileName, OLE_COLOR clr, int cy);
    HRESULT GetFileName(BSTR* pVal);

    // Drops the image: frame timer, cache reference, frames and extent.
    void Unload();
    void ShowTooltip();
    void HideTooltip();

    // Drawing and animation (smiley_draw.cpp).
    HRESULT FireViewChange() override;
    HRESULT OnDrawAdvanced(ComDrawInfo& di) override;
    HRESULT OnDraw(ComDrawInfo& di) override;
    void OnBackColorChanged() override;
    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    void UpdatePosition(HWND host);
    bool IsOwnObject(IRichEditOle* ole, LONG index, REOBJECT* reo);
    LONG FindOwnObject(IRichEditOle* ole, REOBJECT* reo);
    void SetPosition(int left, int bottom, DWORD zoom, DWORD flags);
    HRESULT DoDraw(ComDrawInfo& di, bool fromTimer);
    void DrawFrame(HDC hdc, const RECT& rect, int width, int height, int frameWidth, int frameHeight);
    bool IsDrawVisible(const ComDrawInfo& di);
    bool SetDrawClip(HDC hdc, const RECT& bounds, bool timerForm, SmileyDrawClip* clip);
    void RestoreDrawClip(HDC hdc, SmileyDrawClip* clip);
    // Period of the current frame: its delay, once more for every 60 objects
    // in the host rich edit (ms).
    UINT FrameInterval();
    void StartFrameTimer();
    static void CALLBACK FrameTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    void OnFrameTimer();

    // Read-only views for the module and for tests.
    HWND GetHostWindow() const { return m_hostWindow; }
    ImageStrip GetStrip() const { return m_strip; }
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_currentFrame; }
    SIZE GetFrameSize() const { return m_frameSize; }
    const int* GetDelays() const { return m_delays; }
    bool IsTransparent() const { return m_transparent != 0; }
    bool IsPositioned() const { return m_positioned != 0; }
    RECT GetDrawRect() const { return m_drawRect; }
    DWORD GetSelectionFlags() const { return m_selectionFlags; }
    UINT_PTR GetFrameTimer() const { return m_frameTimer; }
    DWORD GetObjectCookie() const { return m_cookie; }
    bool IsTooltipShown() const { return m_tooltipShown != 0; }
    // Index of the own object in the host at the last position update; -1
    // when it was not found (or before the first update).
    LONG GetObjectIndex() const { return m_objectIndex; }

private:
    CBlinkfaceStockProps m_stockProps;  // IBlinkfaceCtrl
    CBlinkfacePrefetchPart m_prefetch;  // IBlinkfacePrefetch
    std::wstring m_hint;
    ImageStrip m_strip;                 // shared with the cache entry, not owned
    const int* m_delays;                // shared with the cache entry
    int m_frameCount;
    SIZE m_frameSize;                   // pixels
    int m_transparent;                  // 1: no background fill
    int m_currentFrame;
    UINT_PTR m_frameTimer;              // pending frame timer, 0 = none
    HWND m_hostWindow;                  // the rich edit that holds the object
    std::wstring m_fileName;            // last file given to LoadFromFileSized
    RECT m_drawRect;                    // host window coordinates
    BYTE m_positioned;
    int m_notifyMode;                   // stored, never read
    DWORD m_selectionFlags;             // REO_SELECTED | REO_INVERTEDSELECT
    int m_tooltipShown;
    DWORD m_cookie;                     // REOBJECT.dwUser of the control's own object
    LONG m_objectIndex;                 // where the own object was last found, -1 = not yet
};

// Makes a control with one reference held by the caller; NULL without memory.
CBlinkfaceCtrl* BlinkfaceCtrlCreate();

#endif
