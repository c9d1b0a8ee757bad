/*
 * object.cpp - CObject's run-time class record and the base-chain walk.
 */
#include "classlib/object.h"

const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), NULL};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c != NULL; c = c->m_pBaseClass) {
        if (c == base)
            return TRUE;
    }
    return FALSE;
}
