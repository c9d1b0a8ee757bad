/*
 * chat_send.cpp - CChat sends what the input box holds: smileys become face
 * codes, peers of this client (and rooms) get the RTF (packed from 10,241
 * bytes on), other peers UTF-8 plain text. The message is echoed under the
 * own header, the receipt later marks it, and timer 3 writes it to the
 * message log. The order of those steps is the session's (ChatSession::Send);
 * what is decided lives in window-free units: the checks, the body, the
 * echo, the receipt entry and the log row in outgoing_message.h, the codes
 * in place of the input's objects in face_codes.h, the echo's indent and its
 * join with the own header in docformat/rtf_transform.h. This file is the
 * session's ChatTextMaker (it reads the edits) and the part of its view
 * that writes headers, echoes and receipt marks.
 */
#include "conversation/chat_dlg.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "conversation/chat_rtf.h"
#include "conversation/face_codes.h"
#include "conversation/history_flag.h"
#include "conversation/input_objects.h"
#include "conversation/outgoing_message.h"
#include "conversation/rtf_picture.h"
#include "docformat/rtf_transform.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/mutex_guard.h"
#include "foundation/threads.h"
#include "shell/font_settings.h"

// Start indent of echoed paragraphs, in twips.
static const LONG CHAT_ECHO_INDENT = 250;

// What keeps the input's objects from going out: an object that is neither
// a smiley nor a picture whose pixels can be read (the rich edit writes no
// object into its RTF, and only pictures are written for it here), or, when
// measure is set, pictures that written and packed pass the body limit.
static OutgoingRefusal CheckInputObjects(CRichEditCtrl& input, bool measure)
{
    IRichEditOle* ole = input.GetIRichEditOle();
    if (ole == NULL)
        return OUTGOING_OK;
    OutgoingRefusal refusal = OUTGOING_OK;
    std::string groups;
    int objects = (int)ole->GetObjectCount();
    for (int i = 0; i < objects && refusal == OUTGOING_OK; i++) {
        InputObject item;
        if (!InputObjectRead(ole, i, &item) || item.object == NULL)
            continue;
        char* group = measure ? RtfPictureOfObject(item.object) : NULL;
        if (measure ? group == NULL : !RtfPictureAvailable(item.object))
            refusal = OUTGOING_PICTURE_UNREADABLE;
        else if (group != NULL)
            groups += group;
        free(group);
        item.object->Release();
    }
    ole->Release();
    return refusal == OUTGOING_OK ? OutgoingCheckPictureGroups(groups.data(), groups.size()) : refusal;
}

OutgoingRefusal CChat::CheckObjects(bool rtfForm)
{
    return CheckInputObjects(input, rtfForm);
}

char* CChat::InputRtf(int* length)
{
    char* rtf = NULL;
    *length = 0;
    if (input.GetWindowTextLength() > 0)
        input.GetRtf(&rtf, length);
    return rtf;
}

void CChat::MakeText(const char* inputRtf, int inputLength, char** send, int* sendLength, char** echo,
                     int* echoLength, CString* text)
{
    FacesToCodes(inputRtf, inputLength, send, sendLength, echo, echoLength);
    *text = scratch.GetWindowText();
}

void CChat::InputNow(int* rtfLength, int* objects)
{
    char* again = NULL;
    *rtfLength = 0;
    input.GetRtf(&again, rtfLength);
    free(again);
    *objects = InputObjectCount(input);
}

// The caret position at the end of target.
static int EndOf(COleRichEditCtrl* target)
{
    target->SetSel(-1, -1);
    long start = 0, end = 0;
    target->GetSel(start, end);
    return (int)end;
}

// Appends rtf (length bytes) to target; returns the end afterwards.
static int AppendWithEnd(COleRichEditCtrl* target, const char* rtf, int length)
{
    target->AppendRtf(rtf, length, FALSE);
    return EndOf(target);
}

// Where the paragraph that starts at from ends: the position after its
// mark (its header text may have lost characters to smileys); -1 when the
// view holds no mark within length + 1 characters of from.
static int ParagraphEnd(COleRichEditCtrl& view, long from, int length)
{
    CString text = view.GetTextRange(from, from + length + 1);
    int mark = text.Find(L'\r');
    return mark >= 0 ? (int)from + mark + 1 : -1;
}

// One stream-in where the header and the echo would take two (the rich
// edit's cost of an append grows with the text it holds); the two apart
// when they cannot be joined.
int CChat::AppendOwnMessage(const char* name, time_t t, const char* body)
{
    // Frozen as an incoming message's append is: the new lines are painted
    // once, not once for the header and again for the body.
    view.FreezeRedraw();
    char* text = HeaderText(&view, name, t, FALSE);
    char* header = text != NULL ? ChatFillRtfTemplate(NoticeRtfTemplate, text, (int)strlen(text)) : NULL;
    int joinedLength = 0;
    char* joined = header != NULL && body != NULL
                       ? RtfJoinDocuments(header, (int)strlen(header), body, (int)strlen(body), &joinedLength)
                       : NULL;
    int position = -1;
    if (joined != NULL) {
        int from = EndOf(&view);
        view.AppendRtf(joined, joinedLength, FALSE);
        position = ParagraphEnd(view, from, CString::FromGbk(text).GetLength());
    } else {
        if (header != NULL)
            position = AppendWithEnd(&view, header, (int)strlen(header));
        if (body != NULL)
            view.AppendRtf(body, (int)strlen(body), FALSE);
    }
    free(joined);
    free(header);
    free(text);
    view.ThawRedraw();
    return position;
}

// Empties the input and gives it the chat font again.
void CChat::ResetInput()
{
    input.SetWindowText(L"");
    ChatFont* font = ChatFontRecord();
    input.m_bold = font->bold;
    input.m_italic = font->italic;
    input.m_underline = font->underline;
    input.SetSel(0, -1);
    input.SetBold();
    input.SetItalic();
    input.SetUnderline();
    input.SetFontFace(font->face);
    input.SetFontColor(font->colour);
    input.SetFontSize(font->size);
    input.SetSel(-1, -1);
}

LRESULT CChat::OnSendMessage(WPARAM, LPARAM)
{
    session_.Send();
    return 0;
}

void CChat::ShowRefusal(OutgoingRefusal refusal)
{
    MessageBox(OutgoingRefusalReport(refusal), L"Vantri", MB_OK | MB_ICONWARNING);
}

void CChat::FocusInput()
{
    input.ShowWindow(SW_SHOW);
    input.SetFocus();
}

void CChat::NoticeEchoFaces()
{
    input.TakeFacesCapped(); // the view's notice below tells it
    NoticeCappedFaces();
}

// The input's objects as the face codes take them; *groups gets the picture
// groups read (heap texts the caller frees once the codes are made).
static std::vector<FaceCodeObject> ReadFaceObjects(CRichEditCtrl& input, std::vector<char*>* groups)
{
    std::vector<FaceCodeObject> objects;
    IRichEditOle* ole = input.GetIRichEditOle();
    int count = ole != NULL ? (int)ole->GetObjectCount() : 0;
    for (int i = 0; i < count; i++) {
        InputObject item;
        FaceCodeObject object;
        object.readable = InputObjectRead(ole, i, &item) != FALSE;
        object.position = item.position;
        object.smileyFile = item.smileyFile;
        if (item.object != NULL) {
            char* group = RtfPictureOfObject(item.object);
            object.picture = true;
            object.pictureGroup = group;
            groups->push_back(group);
            item.object->Release();
        }
        objects.push_back(object);
    }
    if (ole != NULL)
        ole->Release();
    return objects;
}

// The rich edit stops writing RTF at the first object it cannot write, a
// smiley among them, and the text after it would be lost: the objects'
// codes go into the input itself, from the last to the first so that the
// earlier positions hold, and the input's RTF is read again (the input is
// emptied after the send). Returns that RTF (inputRtf when the input holds
// no object) without its last paragraph: heap text of *length bytes.
static char* InputWithCodes(COleRichEditCtrl& input, const FaceCodes& codes, int objects, const char* inputRtf,
                            int inputLength, int* length)
{
    char* rewritten = NULL;
    int rewrittenLength = 0;
    if (objects > 0) {
        DWORD inputMask = input.SetEventMask(0);
        for (auto c = codes.codes.rbegin(); c != codes.codes.rend(); ++c) {
            char* gbk = c->first >= 0 && !c->second.IsEmpty() ? c->second.DupGbk() : NULL;
            if (gbk != NULL)
                input.ReplaceRange((int)strlen(gbk), gbk, c->first, c->first + 1);
            free(gbk);
        }
        input.SetEventMask(inputMask);
        input.GetRtf(&rewritten, &rewrittenLength);
    }
    char* body = rewritten != NULL ? RtfWithoutLastParagraph(rewritten, rewrittenLength, length)
                                   : RtfWithoutLastParagraph(inputRtf, inputLength, length);
    free(rewritten);
    return body;
}

// The face codes of the input's objects and picked smileys (pictures in
// folder, seed for the picture marks) into *codes; returns the objects' count.
static int MakeFaceCodes(COleRichEditCtrl& input, const std::vector<std::pair<CString, CString>>& picked,
                         const CString& folder, unsigned long seed, FaceCodes* codes)
{
    std::vector<char*> groups;
    std::vector<FaceCodeObject> objects = ReadFaceObjects(input, &groups);
    FaceCodesMake(objects.data(), (int)objects.size(), picked, folder, input.GetWindowText(), seed, codes);
    for (char* group : groups)
        free(group);
    return (int)objects.size();
}

// Indents every paragraph of edit by the echo's start indent.
static void IndentAll(CRichEditCtrl& edit)
{
    edit.SetSel(0, -1);
    PARAFORMAT format = {};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = CHAT_ECHO_INDENT;
    edit.SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&format);
    edit.SetSel(-1, -1);
}

void CChat::FacesToCodes(const char* inputRtf, int inputLength, char** send, int* sendLength, char** echo,
                         int* echoLength)
{
    *send = *echo = NULL;
    *sendLength = *echoLength = 0;
    EnsureScratch();
    DWORD mask = scratch.SetEventMask(0); // the scratch keeps codes as text
    scratch.SetWindowText(L"");
    FaceCodes codes;
    int objects = MakeFaceCodes(input, pickedFaces, faceFolder, ::GetTickCount() ^ (unsigned long)(uintptr_t)this,
                                &codes);
    int bodyLength = 0;
    char* body = codes.onlyPickedFaces
                     ? FaceCodesLine(&codes, &bodyLength) // only picked smileys: one green line of codes
                     : InputWithCodes(input, codes, objects, inputRtf, inputLength, &bodyLength);
    if (body != NULL)
        scratch.AppendRtf(body, bodyLength, FALSE);
    free(body);
    scratch.GetRtf(send, sendLength);
    pickedFaces.clear();
    // The echo is the same text indented: made on its RTF, or by the
    // scratch where the RTF holds what is not indented there.
    *echo = *send != NULL ? RtfIndentParagraphs(*send, *sendLength, CHAT_ECHO_INDENT, echoLength) : NULL;
    if (*echo == NULL) {
        IndentAll(scratch);
        scratch.GetRtf(echo, echoLength);
    }
    scratch.SetEventMask(mask);
    // Both are used as C texts, with the pictures' groups in place of their marks.
    *send = FaceCodesFinish(*send, *sendLength, &codes.pictures, sendLength);
    *echo = FaceCodesFinish(*echo, *echoLength, &codes.pictures, echoLength);
    FaceCodesClear(&codes);
}

char* CChat::HeaderText(COleRichEditCtrl* target, const char* name, time_t t, BOOL historyRow)
{
    char* text = ChatHeaderText(name, t, historyRow != FALSE);
    if (text == NULL)
        return NULL;
    bool separate = false;
    if (session_.NewDay(t, historyRow != FALSE, &separate) && separate)
        AppendDateSeparator(target);
    return text;
}

// Appends a header line of name at t in rtfTemplate; returns the caret
// position at the end afterwards, or -1 when the text could not be built.
int CChat::AppendHeaderTo(COleRichEditCtrl* target, const char* rtfTemplate, const char* name, time_t t,
                          BOOL historyRow)
{
    char* text = HeaderText(target, name, t, historyRow);
    if (text == NULL)
        return -1;
    char* rtf = ChatFillRtfTemplate(rtfTemplate, text, (int)strlen(text));
    free(text);
    int end = rtf != NULL ? AppendWithEnd(target, rtf, (int)strlen(rtf)) : -1;
    free(rtf);
    return end;
}

int CChat::AppendOwnHeader(COleRichEditCtrl* target, const char* name, time_t t, BOOL historyRow)
{
    return AppendHeaderTo(target, NoticeRtfTemplate, name, t, historyRow);
}

void CChat::AppendPeerHeader(COleRichEditCtrl* target, const char* name, time_t t, BOOL historyRow)
{
    AppendHeaderTo(target, PeerRtfTemplate, name, t, historyRow);
}

// One stream-in where a header and a body would take two: the rich edit's
// cost of an append grows with the text it holds.
void CChat::AppendPeerMessage(COleRichEditCtrl* target, const char* name, time_t t, const char* text)
{
    char* header = HeaderText(target, name, t, FALSE);
    char* rtf = header != NULL ? ChatPeerMessageRtf(header, (int)strlen(header), text, (int)strlen(text))
                               : ChatFillRtfTemplate(BodyRtfTemplate, text, (int)strlen(text));
    if (rtf != NULL)
        target->AppendRtf(rtf, (int)strlen(rtf), FALSE);
    free(rtf);
    free(header);
}

void CChat::AppendDateSeparator(COleRichEditCtrl* target)
{
    char* text = ChatDateText(session_.LastDate());
    if (text != NULL) {
        char* rtf = ChatFillRtfTemplate(DateRtfTemplate, text, (int)strlen(text));
        if (rtf != NULL)
            target->AppendRtf(rtf, (int)strlen(rtf), FALSE);
        free(rtf);
        free(text);
    }
    wchar_t* line = GetSkinPath(L"ChatDlgSkin\\HorizontalLine.bmp");
    if (line != NULL) {
        target->SetSel(-1, -1);
        target->InsertPicture(line);
        free(line);
    }
    session_.DateWritten();
    char* empty = ChatFillRtfTemplate(NoticeRtfTemplate, "", 0);
    if (empty != NULL)
        target->AppendRtf(empty, (int)strlen(empty), FALSE);
    free(empty);
}

LRESULT CChat::OnMessageReached(WPARAM, LPARAM lParam)
{
    char* id = (char*)lParam;
    MarkMessageReached(id);
    free(id);
    return 0;
}

void CChat::MarkMessageReached(const char* id)
{
    if (session_.AwaitingReceipts() == 0 || id == NULL)
        return;
    {
        SysMutexGuard lock(-1, session_.HistoryLock());
        if (lock.held())
            session_.Reached(id, this);
    }
    TakeHistoryAppended(); // the mark itself is no append
}

bool CChat::MarkReceipt(int at)
{
    wchar_t* mark = GetSkinPath(L"image\\reach.bmp");
    if (mark == NULL)
        return false;
    // Frozen from the mark's place: the view paints its line and what
    // follows once, after the picture is in.
    view.FreezeRedraw(at);
    view.InsertPictureAt(at, mark);
    view.ThawRedraw();
    free(mark);
    return true;
}

void CChat::StartLogTimer()
{
    SetTimer(CHAT_TIMER_MESSAGE_LOG, 300, NULL);
}

void CChat::StopLogTimer()
{
    KillTimer(CHAT_TIMER_MESSAGE_LOG);
}
