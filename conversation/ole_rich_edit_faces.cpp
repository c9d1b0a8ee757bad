/*
 * ole_rich_edit_faces.cpp - turning face codes into smiley objects.
 *
 * On every change of the text the codes around the caret are looked at: the
 * text between the last embedded object before the caret and the first one
 * at or after it. An append at the end looks at its own text only (the text
 * before it was looked at when it came), and an inserted picture brings no
 * codes. Each ';' that begins a known alias whose face picture
 * exists is replaced, with the alias, by an animated smiley that the smiley
 * control inserts. Nothing happens while a selection is not empty or when
 * the smiley control could not be created.
 *
 * One change turns at most FaceObjectsAllowed codes into smileys. The
 * codes past them stay text, and the text up to the end of that change is
 * not looked at again while the caret stands after it, so that later changes
 * neither pick the flood up bit by bit nor wade through it.
 */
#include "conversation/ole_rich_edit.h"

#include <stdlib.h>

#include "conversation/face_files.h"
#include "smiley/blinkface.h"

// Texts up to this many characters are read into a buffer on the stack.
static const int FACE_SCAN_STACK_CHARS = 512;

int FaceObjectsAllowed(long length)
{
    if (length <= 0 || FACE_TEXT_BUDGET / length >= FACE_OBJECTS_PER_CHANGE)
        return FACE_OBJECTS_PER_CHANGE;
    long allowed = FACE_TEXT_BUDGET / length;
    return allowed > 0 ? (int)allowed : 1;
}

void COleRichEditCtrl::OnChange()
{
    ReplaceFaceCodes();
}

// The range [*start, *end) between the objects around caret; FALSE when an
// object cannot be read.
static BOOL ScanRange(IRichEditOle* ole, long caret, long* start, long* end)
{
    LONG count = ole->GetObjectCount();
    for (LONG i = count - 1; i >= 0; i--) {
        REOBJECT object;
        memset(&object, 0, sizeof(object));
        object.cbStruct = sizeof(object);
        if (FAILED(ole->GetObject(i, &object, REO_GETOBJ_NO_INTERFACES)))
            return FALSE;
        if (object.cp >= caret) {
            if (object.cp < *end)
                *end = object.cp;
        } else {
            *start = object.cp + 1;
            break;
        }
    }
    return TRUE;
}

// Set while smileys go in: an inserted smiley changes the text again.
static bool s_replacing;

void COleRichEditCtrl::ReplaceFaceCodes()
{
    if (s_replacing || m_insertCtrl == NULL || m_placingPicture)
        return;
    long caret = 0, selEnd = 0;
    GetSel(caret, selEnd);
    if (caret != selEnd)
        return;
    long start = 0;
    long end = GetWindowTextLength();
    if (m_faceFloor > end)
        m_faceFloor = 0; // the text was emptied or cut since
    if (m_appendFrom >= 0 && m_appendFrom <= caret) {
        // Walking the objects and reading from the last one would cost
        // more the longer the conversation, and the cap would shrink with it.
        start = m_appendFrom;
    } else {
        IRichEditOle* ole = GetIRichEditOle();
        if (ole == NULL)
            return;
        BOOL readable = ScanRange(ole, caret, &start, &end);
        ole->Release();
        if (!readable)
            return;
    }
    if (m_faceFloor > start && m_faceFloor <= caret)
        start = m_faceFloor;
    ReplaceFaceCodesIn(start, end);
}

void COleRichEditCtrl::ReplaceFaceCodesIn(long start, long end)
{
    if (s_replacing || m_insertCtrl == NULL || end <= start)
        return;
    s_replacing = true;
    wchar_t stackText[FACE_SCAN_STACK_CHARS + 2];
    wchar_t* text = stackText;
    if (end - start > FACE_SCAN_STACK_CHARS) {
        text = (wchar_t*)calloc((size_t)(end - start) + 1, sizeof(wchar_t));
        if (text == NULL)
            goto cleanup;
    }
    {
        TEXTRANGEW range = {{start, end}, text};
        long got = (long)SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
        text[got > 0 ? got : 0] = 0;
        long offset = 0;
        int inserted = 0;
        int allowed = FaceObjectsAllowed(end - start);
        for (wchar_t* semicolon = wcschr(text, L';'); semicolon != NULL; semicolon = wcschr(semicolon + 1, L';')) {
            unsigned int match = m_tokens.Match(semicolon + 1);
            int face = (int)(match & 0xFFFF);
            int aliasLength = (int)(match >> 16);
            if (face == TOKEN_NO_FACE)
                continue;
            CString path = GetFaceFilePath(face);
            if (path.IsEmpty())
                continue;
            if (inserted == allowed) {
                m_facesCapped = TRUE;
                m_faceFloor = end + offset;
                break;
            }
            inserted++;
            long at = start + (long)(semicolon - text) + offset;
            SetSel(at, at + aliasLength + 1);
            BSTR file = ::SysAllocString(path);
            m_insertCtrl->InsertAniSmiley((long)(LONG_PTR)m_hWnd, file, ::GetSysColor(COLOR_WINDOW), 0);
            ::SysFreeString(file);
            offset += 1 - (aliasLength + 1); // one object took the code's place
        }
    }
cleanup:
    if (text != stackText)
        free(text);
    s_replacing = false;
}

BOOL COleRichEditCtrl::TakeFacesCapped()
{
    BOOL capped = m_facesCapped;
    m_facesCapped = FALSE;
    return capped;
}
