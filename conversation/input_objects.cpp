// Embedded objects of a rich edit (see input_objects.h).
#include "conversation/input_objects.h"

#include <richole.h>

#include "smiley/blinkface.h"

int InputObjectCount(CRichEditCtrl& edit)
{
    IRichEditOle* ole = edit.GetIRichEditOle();
    if (ole == NULL)
        return 0;
    int count = (int)ole->GetObjectCount();
    ole->Release();
    return count;
}

BOOL InputObjectRead(IRichEditOle* ole, int index, InputObject* out)
{
    REOBJECT reo = {};
    reo.cbStruct = sizeof(reo);
    // With REO_GETOBJ_POLEOBJ, GetObject hands back poleobj holding a reference that this function
    // must release or pass on.
    if (FAILED(ole->GetObject(index, &reo, REO_GETOBJ_POLEOBJ)))
        return FALSE;
    out->position = reo.cp;
    IBlinkfaceCtrl* smiley = NULL;
    // A smiley is kept only as its file name and both of its interfaces are released. out->object
    // is set only for other objects, so the caller owns a reference just for those.
    if (reo.poleobj != NULL && SUCCEEDED(reo.poleobj->QueryInterface(IID_IBlinkfaceCtrl, (void**)&smiley))) {
        BSTR name = NULL;
        if (SUCCEEDED(smiley->get_FileName(&name)) && name != NULL)
            out->smileyFile = name;
        // SysFreeString accepts NULL, so this frees name whether or not get_FileName filled it.
        SysFreeString(name);
        smiley->Release();
        reo.poleobj->Release();
    } else {
        out->object = reo.poleobj; // keeps the reference
    }
    return TRUE;
}

BOOL InputObjectAt(CRichEditCtrl& edit, int index, InputObject* out)
{
    IRichEditOle* ole = edit.GetIRichEditOle();
    if (ole == NULL)
        return FALSE;
    // Releasing ole after the read is needed because GetIRichEditOle added a reference.
    // out->object holds its own reference from GetObject.
    BOOL read = InputObjectRead(ole, index, out);
    ole->Release();
    return read;
}
