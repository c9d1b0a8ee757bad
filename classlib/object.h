/*
 * object.h - CObject and run-time class information.
 *
 * A class that wants its name and base known at run time writes
 * DECLARE_DYNAMIC(Class) in its body and IMPLEMENT_DYNAMIC(Class, Base) in its
 * source; RUNTIME_CLASS(Class) names the record and IsKindOf walks the bases.
 * The records are static constants: no registration, no threads.
 */
#ifndef VANTRI_CLASSLIB_OBJECT_H
#define VANTRI_CLASSLIB_OBJECT_H

#include <windows.h>

struct CRuntimeClass {
    const char* m_lpszClassName;       // the class's own name, e.g. "CSubclassWnd"
    int m_nObjectSize;                 // sizeof the class
    const CRuntimeClass* m_pBaseClass; // NULL for CObject

    // TRUE when this class is base or equal to itself along the base chain.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CArchive; // never defined: serialising is not part of this layer

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() {}
    // Kept for the classes that list it among their virtual operations; does nothing.
    virtual void Serialize(CArchive& ar) { (void)ar; }
    // TRUE when the object's class is cls or derives from it.
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    static const CRuntimeClass classCObject;

protected:
    CObject() {}
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                    \
public:                                                         \
    static const CRuntimeClass class##cls;                      \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(cls, base)                                                        \
    const CRuntimeClass cls::class##cls = {#cls, (int)sizeof(cls), RUNTIME_CLASS(base)};   \
    const CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }

#endif
