/*
 * ole_callback.h - COleRichEditCtrl::IExRichEditOleCallback: the rich edit's
 * OLE callback. It gives each embedded object a sub-storage of one temporary
 * compound file ("REOLEStorage1", "REOLEStorage2", ...) and refuses pasted
 * data whose first offered format is 0xC074 or 0xC00A. Reference counted; it
 * deletes itself at zero. UI thread.
 */
#ifndef VANTRI_CONVERSATION_OLE_CALLBACK_H
#define VANTRI_CONVERSATION_OLE_CALLBACK_H

#include "conversation/ole_rich_edit.h"

// The two registered clipboard format numbers whose paste is refused.
#define REFUSED_PASTE_FORMAT_1 0xC074
#define REFUSED_PASTE_FORMAT_2 0xC00A

class COleRichEditCtrl::IExRichEditOleCallback : public IRichEditOleCallback {
public:
    // Creates the root storage; Root() is NULL when that failed (every
    // GetNewStorage then fails).
    IExRichEditOleCallback();
    virtual ~IExRichEditOleCallback();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetNewStorage(LPSTORAGE* storage) override;
    STDMETHODIMP GetInPlaceContext(LPOLEINPLACEFRAME* frame, LPOLEINPLACEUIWINDOW* doc,
                                   LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP ShowContainerUI(BOOL show) override;
    STDMETHODIMP QueryInsertObject(LPCLSID clsid, LPSTORAGE storage, LONG cp) override;
    STDMETHODIMP DeleteObject(LPOLEOBJECT object) override;
    STDMETHODIMP QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD reco, BOOL really,
                                 HGLOBAL metaPict) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
    STDMETHODIMP GetClipboardData(CHARRANGE* range, DWORD reco, LPDATAOBJECT* data) override;
    STDMETHODIMP GetDragDropEffect(BOOL drag, DWORD keyState, LPDWORD effect) override;
    STDMETHODIMP GetContextMenu(WORD selType, LPOLEOBJECT object, CHARRANGE* range, HMENU* menu) override;

    IStorage* Root() const { return m_root; }
    int StorageCount() const { return m_storageCount; }

private:
    LONG m_refs = 0;
    int m_storageCount = 0;
    IStorage* m_root = NULL;
};

#endif
