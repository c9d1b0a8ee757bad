/*
 * A dual interface implemented as a part of another object: its IUnknown goes
 * to the owning object, its IDispatch to the module's type library. An object
 * uses it when two of its dual interfaces must be dispatched differently (each
 * part has its own IDispatch). The owner answers QueryInterface for Itf with
 * the part. Apartment-threaded, like its owner.
 */
#ifndef VT_CLASSLIB_COM_DISPATCH_H
#define VT_CLASSLIB_COM_DISPATCH_H

#include "classlib/com/com_typeinfo.h"

template <class Itf>
class CComDispatchPart : public Itf {
public:
    CComDispatchPart(IUnknown* owner, CComTypeInfoHolder* typeInfo) : m_owner(owner), m_typeInfo(typeInfo) {}
    virtual ~CComDispatchPart() {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override { return m_owner->QueryInterface(riid, ppv); }
    STDMETHOD_(ULONG, AddRef)() override { return m_owner->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_owner->Release(); }

    STDMETHOD(GetTypeInfoCount)(UINT* count) override { return m_typeInfo->GetTypeInfoCount(count); }
    STDMETHOD(GetTypeInfo)(UINT index, LCID, ITypeInfo** info) override
    {
        return m_typeInfo->GetTypeInfo(index, info);
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return m_typeInfo->GetIDsOfNames(names, count, ids);
    }
    STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                      UINT* argError) override
    {
        return m_typeInfo->Invoke(this, id, flags, params, result, excep, argError);
    }

protected:
    IUnknown* m_owner;
    CComTypeInfoHolder* m_typeInfo;
};

#endif
