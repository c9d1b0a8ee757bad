/*
 * Reference counting and QueryInterface for objects of vt_com servers, the
 * generic creator used by class factories, and the class factory itself.
 * An object derives from CComObjectRoot, lists its interfaces in a table of
 * ComInterfaceEntry and adds VT_COM_IUNKNOWN(Class) to its body. Objects are
 * apartment-threaded: their count is touched only on their own thread.
 */
#ifndef VT_CLASSLIB_COM_OBJECT_H
#define VT_CLASSLIB_COM_OBJECT_H

#include <new>

#include "classlib/com/com_module.h"

// One interface an object answers: its id and where it sits in the object.
struct ComInterfaceEntry {
    const IID* iid;  // NULL ends the table
    INT_PTR offset;  // offset of the interface pointer from the object's start
};

// Offset of interface Itf inside Class (a base class of it).
#define VT_COM_OFFSET(Class, Itf) ((INT_PTR) static_cast<Itf*>(reinterpret_cast<Class*>(0x1000)) - 0x1000)

// Answers QueryInterface from a table: IID_IUnknown gives the first entry.
// Adds a reference to what it returns; E_NOINTERFACE / E_POINTER otherwise.
HRESULT ComQueryInterfaceTable(void* object, const ComInterfaceEntry* table, REFIID riid, void** ppv);

// The reference count of an object; it holds one module lock while it lives.
class CComObjectRoot {
public:
    CComObjectRoot() : m_refCount(0) { ComGetModule().Lock(); }
    virtual ~CComObjectRoot() { ComGetModule().Unlock(); }

    // Called once after construction with one reference held; a failure
    // destroys the object.
    virtual HRESULT FinalConstruct() { return S_OK; }

    ULONG InternalAddRef() { return (ULONG)++m_refCount; }
    ULONG InternalRelease()
    {
        LONG left = --m_refCount;
        if (left == 0)
            delete this;
        return (ULONG)left;
    }

protected:
    LONG m_refCount;
};

// IUnknown of a class deriving from CComObjectRoot whose static GetInterfaceTable
// returns its interface table.
#define VT_COM_IUNKNOWN(Class)                                                                   \
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override                                  \
    {                                                                                            \
        return ComQueryInterfaceTable(static_cast<Class*>(this), Class::GetInterfaceTable(), riid, ppv); \
    }                                                                                            \
    STDMETHOD_(ULONG, AddRef)() override { return InternalAddRef(); }                            \
    STDMETHOD_(ULONG, Release)() override { return InternalRelease(); }

// Creates a T (default constructor), runs FinalConstruct and queries riid.
template <class T>
HRESULT ComCreateInstance(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = NULL;
    T* object = new (std::nothrow) T();
    if (!object)
        return E_OUTOFMEMORY;
    object->InternalAddRef();
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr))
        hr = object->QueryInterface(riid, ppv);
    object->InternalRelease();
    return hr;
}

// The class factory the module hands out for one class (no aggregation).
class CComClassFactory : public IClassFactory, public CComObjectRoot {
public:
    explicit CComClassFactory(ComCreatorFunc create) : m_create(create) {}

    static const ComInterfaceEntry* GetInterfaceTable();
    VT_COM_IUNKNOWN(CComClassFactory)

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override;
    STDMETHOD(LockServer)(BOOL lock) override;

private:
    ComCreatorFunc m_create;
};

#endif
