/*
 * chat_send.cpp - CChat sends what the input box holds: smileys become face
 * codes, peers of this client (and rooms) get the RTF (packed from 10,241
 * bytes on), other peers UTF-8 plain text. The message is echoed under the
 * own header, the receipt later marks it, and timer 3 writes it to the
 * message log.
 */
#include "conversation/chat_dlg.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include <algorithm>
#include <string>

#include "conversation/chat_rtf.h"
#include "conversation/face_aliases.h"
#include "conversation/history_flag.h"
#include "conversation/rtf_picture.h"
#include "docformat/rtf_picture_marks.h"
#include "engine/account.h"
#include "engine/message_db.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/user_settings.h"
#include "foundation/charset.h"
#include "foundation/hash_table.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "foundation/zip_base64.h"
#include "shell/font_settings.h"
#include "smiley/blinkface.h"

// Bytes a message body may have: the server ends the connection of a
// stanza larger than it takes (Prosody's default: 256 KiB for the stanza).
#define CHAT_BODY_LIMIT (240 * 1024)
// Input RTF shorter than this with a blank text is not echoed.
#define CHAT_BLANK_RTF_LIMIT 230
// Start indent of echoed paragraphs, in twips.
#define CHAT_ECHO_INDENT 250

static Account* OwnAccount()
{
    return g_clientContext != NULL ? g_clientContext->account : NULL;
}


// Whether text holds only white space (or nothing).
static bool IsBlank(const wchar_t* text)
{
    for (; *text != 0; text++)
        if (!iswspace(*text))
            return false;
    return true;
}

// Embedded objects (smileys, pictures) of a rich edit.
static int ObjectsIn(CRichEditCtrl& edit)
{
    IRichEditOle* ole = edit.GetIRichEditOle();
    if (ole == NULL)
        return 0;
    int count = (int)ole->GetObjectCount();
    ole->Release();
    return count;
}

// One embedded object of the input box: where it stands, and either its
// smiley file or (an object that is no smiley) the object itself.
struct InputObject {
    LONG position = -1;
    CString smileyFile;          // "" when the object is no smiley
    IOleObject* object = NULL;   // held for a picture; released by the owner
};

// Object index of the rich edit; FALSE when it cannot be read.
static BOOL ReadInputObject(IRichEditOle* ole, int index, InputObject* out)
{
    REOBJECT reo = {};
    reo.cbStruct = sizeof(reo);
    if (FAILED(ole->GetObject(index, &reo, REO_GETOBJ_POLEOBJ)))
        return FALSE;
    out->position = reo.cp;
    IBlinkfaceCtrl* smiley = NULL;
    if (reo.poleobj != NULL && SUCCEEDED(reo.poleobj->QueryInterface(IID_IBlinkfaceCtrl, (void**)&smiley))) {
        BSTR name = NULL;
        if (SUCCEEDED(smiley->get_FileName(&name)) && name != NULL)
            out->smileyFile = name;
        SysFreeString(name);
        smiley->Release();
        reo.poleobj->Release();
    } else {
        out->object = reo.poleobj; // keeps the reference
    }
    return TRUE;
}

// What keeps the input's objects from going out: an object that is neither
// a smiley nor a picture whose pixels can be read (the rich edit writes no
// object into its RTF, and only pictures are written for it here), or, when
// measure is set, pictures that written and packed pass the body limit.
enum ObjectTrouble { OBJECTS_TRAVEL, OBJECT_UNREADABLE, PICTURES_TOO_LARGE };

static ObjectTrouble CheckObjects(CRichEditCtrl& input, BOOL measure)
{
    IRichEditOle* ole = input.GetIRichEditOle();
    if (ole == NULL)
        return OBJECTS_TRAVEL;
    ObjectTrouble trouble = OBJECTS_TRAVEL;
    std::string groups;
    int objects = (int)ole->GetObjectCount();
    for (int i = 0; i < objects && trouble == OBJECTS_TRAVEL; i++) {
        InputObject item;
        if (!ReadInputObject(ole, i, &item) || item.object == NULL)
            continue;
        char* group = measure ? RtfPictureOfObject(item.object) : NULL;
        if (measure ? group == NULL : !RtfPictureAvailable(item.object))
            trouble = OBJECT_UNREADABLE;
        else if (group != NULL)
            groups += group;
        free(group);
        item.object->Release();
    }
    ole->Release();
    if (trouble == OBJECTS_TRAVEL && groups.size() >= CHAT_ZIP_THRESHOLD) {
        char* packed = ZipBase64((int)groups.size(), groups.data());
        if (packed == NULL || strlen(packed) > CHAT_BODY_LIMIT)
            trouble = PICTURES_TOO_LARGE;
        free(packed);
    }
    return trouble;
}

BOOL CChat::PeerTakesRtf() const
{
    RosterContact* contact = RosterFindByJid(peerJid);
    if (contact != NULL)
        return contact->resource == NULL || contact->resource[0] == 0 ||
               StrICompare(contact->resource, "VantriClient") == 0;
    return RoomFind(peerJid) != NULL;
}

LRESULT CChat::OnSendMessage(WPARAM, LPARAM)
{
    Account* account = OwnAccount();
    char* inputRtf = NULL;
    int inputLength = 0;
    char* send = NULL;
    char* echo = NULL;
    int sendLength = 0, echoLength = 0;
    char messageId[CHAT_MESSAGE_ID_SIZE] = {0};
    CString scratchText;
    int headerPosition = -1;
    if (account != NULL && account->settings != NULL && account->settings->sendingBarred) {
        MessageBox(L"您被禁止发言", L"Vantri", MB_OK | MB_ICONWARNING);
        goto cleanup;
    }
    if (g_clientContext == NULL || !g_clientContext->online) {
        MessageBox(L"离线状态不能发送信息", L"Vantri", MB_OK | MB_ICONWARNING);
        goto cleanup;
    }
    if (input.GetWindowTextLength() == 0)
        goto cleanup;
    input.GetRtf(&inputRtf, &inputLength);
    if (inputRtf == NULL || inputLength == 0)
        goto cleanup;
    {
        // Nothing goes out and the input stays as it is while an object
        // cannot go out.
        BOOL rtfForm = PeerTakesRtf();
        ObjectTrouble trouble = CheckObjects(input, rtfForm);
        if (trouble != OBJECTS_TRAVEL) {
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_PICTURE_FAILED,
                     "fail to send picture: %s", trouble == OBJECT_UNREADABLE ? "not readable" : "too large");
            MessageBox(trouble == OBJECT_UNREADABLE ? L"图片无法发送" : L"图片过大，无法发送", L"Vantri",
                       MB_OK | MB_ICONWARNING);
            goto cleanup;
        }
        FacesToCodes(inputRtf, inputLength, &send, &sendLength, &echo, &echoLength);
        char* packed = rtfForm && send != NULL && sendLength >= CHAT_ZIP_THRESHOLD ? ZipBase64(sendLength, send) : NULL;
        if (packed != NULL && strlen(packed) > CHAT_BODY_LIMIT) {
            // The server would end the connection on it.
            free(packed);
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_TOO_LARGE,
                     "fail to send message: too large");
            MessageBox(L"消息过大，无法发送", L"Vantri", MB_OK | MB_ICONWARNING);
            goto cleanup;
        }
        WritePendingLog();
        free(lastEcho);
        lastEcho = echo;
        echo = NULL;
        scratchText = scratch.GetWindowText();
        const char* ownJid = account != NULL ? account->jid : NULL;
        if (rtfForm) {
            // A message that failed to pack goes out unpacked.
            if (packed != NULL)
                XMPPSendChatMessage(messageId, peerJid, ownJid, packed, 1, sendLength);
            else if (send != NULL)
                XMPPSendChatMessage(messageId, peerJid, ownJid, send, 0, 0);
            free(packed);
        } else {
            // Plain text carries no picture.
            char* gbk = scratchText.DupGbk();
            RtfDropPictureMarks(gbk);
            char* utf8 = gbk != NULL ? GbkToUtf8(gbk) : NULL;
            if (utf8 != NULL && utf8[0] != 0)
                XMPPSendChatMessage(messageId, peerJid, ownJid, utf8, 0, 0);
            free(utf8);
            free(gbk);
        }
    }
    input.ShowWindow(SW_SHOW);
    input.SetFocus();

    // Echo under the own header, unless the message was blank.
    if (SysLockMutex(-1, historyMutex) != 0)
        goto cleanup;
    {
        char* again = NULL;
        int againLength = 0;
        input.GetRtf(&again, &againLength);
        free(again);
        // Blank: white space only, and nothing else (a picture, a smiley)
        // in the input. Short RTF tells that on Windows; this rich edit's
        // RTF of a few spaces is longer, so the objects are counted too.
        if ((againLength < CHAT_BLANK_RTF_LIMIT || ObjectsIn(input) == 0) && IsBlank(scratchText)) {
            if (historyMutex != NULL)
                ReleaseMutex(historyMutex);
            goto cleanup;
        }
        char* ownName = AccountDisplayName(OwnAccount());
        headerPosition = AppendOwnHeader(&view, ownName != NULL ? ownName : "", time(NULL), FALSE);
        free(ownName);
        if (lastEcho != NULL)
            view.AppendRtf(lastEcho, (int)strlen(lastEcho), FALSE);
        if (historyMutex != NULL)
            ReleaseMutex(historyMutex);
    }
    input.TakeFacesCapped(); // the view's notice below tells it
    NoticeCappedFaces();
    if (headerPosition > 0 && messageId[0] != 0 && SysLockMutex(-1, historyMutex) == 0) {
        // Every mark so far stands before the new header.
        int unmarked = headerPosition - (int)receiptMarks.size();
        HashPut(receiptTable, messageId, (void*)(intptr_t)unmarked, receiptTable != NULL ? receiptTable->flags : 0);
        if (historyMutex != NULL)
            ReleaseMutex(historyMutex);
    }
    // Empty the input and give it the chat font again.
    input.SetWindowText(L"");
    {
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
    WaitForLogTimer();
    awaitingReceipts++;
cleanup:
    free(inputRtf);
    free(send);
    free(echo);
    return 0;
}

// The RTF with its last paragraph mark (the "\par" before the closing brace)
// dropped, as a new NUL-terminated heap text of *outLength bytes.
static char* WithoutLastParagraph(const char* rtf, int length, int* outLength)
{
    char* copy = (char*)calloc((size_t)length + 1, 1);
    if (copy == NULL) {
        SetError(ERR_MEMORY, NULL);
        *outLength = 0;
        return NULL;
    }
    memcpy(copy, rtf, (size_t)length);
    int end = length;
    while (end > 0 && (copy[end - 1] == '}' || copy[end - 1] == '\r' || copy[end - 1] == '\n' || copy[end - 1] == ' '))
        end--;
    if (end >= 4 && memcmp(copy + end - 4, "\\par", 4) == 0) {
        int tail = length - end;
        memmove(copy + end - 4, copy + end, (size_t)tail);
        length -= 4;
        copy[length] = 0;
    }
    *outLength = length;
    return copy;
}

// The face number of a smiley file of the skin's face folder (0..35), or -1.
static int FaceNumberOfFile(const CString& faceFolder, const wchar_t* file)
{
    size_t folderLength = wcslen(faceFolder);
    if (folderLength == 0 || _wcsnicmp(file, faceFolder, folderLength) != 0)
        return -1;
    const wchar_t* name = file + folderLength;
    if (*name == L'\\')
        name++;
    if (wcslen(name) != 7 || _wcsicmp(name + 3, L".gif") != 0 || !iswdigit(name[0]) || !iswdigit(name[1]) ||
        !iswdigit(name[2]))
        return -1;
    int face = _wtoi(name);
    return face < FACE_COUNT ? face : -1;
}

void CChat::FacesToCodes(const char* inputRtf, int inputLength, char** send, int* sendLength, char** echo,
                         int* echoLength)
{
    *send = *echo = NULL;
    *sendLength = *echoLength = 0;
    EnsureScratch();
    IRichEditOle* ole = input.GetIRichEditOle();
    int objects = ole != NULL ? (int)ole->GetObjectCount() : 0;
    DWORD mask = scratch.SetEventMask(0); // the scratch keeps codes as text
    scratch.SetWindowText(L"");

    // The face code of each smiley object, in order (empty: not a face), and
    // for each picture a mark that its RTF group takes the place of once the
    // text is RTF (the rich edit writes no picture into its RTF).
    std::vector<std::pair<LONG, CString>> codes;
    RtfPictureMarks pictures;
    RtfPictureMarksInit(&pictures, ::GetTickCount() ^ (unsigned long)(uintptr_t)this);
    BOOL allPicked = objects > 0;
    for (int i = 0; i < objects; i++) {
        InputObject item;
        if (!ReadInputObject(ole, i, &item)) {
            allPicked = FALSE;
            continue;
        }
        const CString& file = item.smileyFile;
        CString code;
        BOOL picked = FALSE;
        for (const auto& p : pickedFaces)
            if (!file.IsEmpty() && p.second == file) {
                code = p.first;
                picked = TRUE;
                break;
            }
        if (!picked) {
            allPicked = FALSE;
            int face = file.IsEmpty() ? -1 : FaceNumberOfFile(faceFolder, file);
            if (face >= 0)
                code = ChatFaceCodes[face];
        }
        if (item.object != NULL) {
            char* group = RtfPictureOfObject(item.object);
            int index = RtfPictureMarksAdd(&pictures, group);
            free(group);
            if (index >= 0) {
                char mark[RTF_PICTURE_MARK_SIZE];
                RtfPictureMarkText(&pictures, index, mark);
                code = mark;
            }
            item.object->Release();
        }
        codes.push_back(std::make_pair(item.position, code));
    }
    if (ole != NULL)
        ole->Release();
    CString inputText = input.GetWindowText();
    CString withoutObjects;
    for (int i = 0; i < inputText.GetLength(); i++)
        if (inputText[i] != 0xFFFC && !iswspace(inputText[i]))
            withoutObjects += inputText[i];

    if (objects > 0 && allPicked && withoutObjects.IsEmpty()) {
        // Only picked smileys: their codes as one green line.
        CString line;
        for (const auto& c : codes)
            line += c.second;
        char* gbk = line.DupGbk();
        char* rtf = gbk != NULL ? ChatFillRtfTemplate(NoticeRtfTemplate, gbk, (int)strlen(gbk)) : NULL;
        if (rtf != NULL) {
            int length = 0;
            char* cut = WithoutLastParagraph(rtf, (int)strlen(rtf), &length);
            if (cut != NULL)
                scratch.AppendRtf(cut, length, FALSE);
            free(cut);
        }
        free(rtf);
        free(gbk);
    } else {
        // The rich edit stops writing RTF at the first object it cannot
        // write, a smiley among them, and the text after it would be lost:
        // the smileys become their codes in the input itself, from the last
        // to the first so that the earlier positions hold, and the input's
        // RTF is read again. (The input is emptied after the send.)
        char* rewritten = NULL;
        int rewrittenLength = 0;
        if (objects > 0) {
            DWORD inputMask = input.SetEventMask(0);
            for (auto c = codes.rbegin(); c != codes.rend(); ++c) {
                if (c->first < 0 || c->second.IsEmpty())
                    continue;
                char* gbk = c->second.DupGbk();
                if (gbk != NULL)
                    input.ReplaceRange((int)strlen(gbk), gbk, c->first, c->first + 1);
                free(gbk);
            }
            input.SetEventMask(inputMask);
            input.GetRtf(&rewritten, &rewrittenLength);
        }
        int bodyLength = 0;
        char* body = rewritten != NULL ? WithoutLastParagraph(rewritten, rewrittenLength, &bodyLength)
                                       : WithoutLastParagraph(inputRtf, inputLength, &bodyLength);
        if (body != NULL)
            scratch.AppendRtf(body, bodyLength, FALSE);
        free(body);
        free(rewritten);
    }
    scratch.GetRtf(send, sendLength);
    pickedFaces.clear();
    scratch.SetSel(0, -1);
    PARAFORMAT format = {};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = CHAT_ECHO_INDENT;
    scratch.SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&format);
    scratch.SetSel(-1, -1);
    scratch.GetRtf(echo, echoLength);
    scratch.SetEventMask(mask);
    // The echo and the send are used as C texts: terminate them.
    for (char** text : {send, echo}) {
        int length = text == send ? *sendLength : *echoLength;
        if (*text == NULL)
            continue;
        char* terminated = (char*)realloc(*text, (size_t)length + 1);
        if (terminated == NULL) {
            free(*text);
            *text = NULL;
            continue;
        }
        terminated[length] = 0;
        *text = terminated;
    }
    // The pictures' groups in place of their marks.
    for (char** text : {send, echo}) {
        char* with = *text != NULL ? RtfPutPictures(*text, &pictures) : NULL;
        if (with != NULL) {
            free(*text);
            *text = with;
        }
    }
    RtfPictureMarksClear(&pictures);
    *sendLength = *send != NULL ? (int)strlen(*send) : 0;
    *echoLength = *echo != NULL ? (int)strlen(*echo) : 0;
}

// Appends a header line of name at t in rtfTemplate; returns the caret
// position at the end afterwards, or -1 when the text could not be built.
static int AppendHeader(CChat* chat, COleRichEditCtrl* view, const char* rtfTemplate, const char* name, time_t t,
                        BOOL historyRow)
{
    char* text = ChatHeaderText(name, t, historyRow != FALSE);
    if (text == NULL)
        return -1;
    if (!ChatSameDay(t, chat->lastDate) || chat->dateSeparatorPending) {
        BOOL separate = historyRow && chat->dateSeparatorPending;
        chat->dateSeparatorPending = 1;
        chat->lastDate = t;
        if (separate)
            chat->AppendDateSeparator(view);
    }
    char* rtf = ChatFillRtfTemplate(rtfTemplate, text, (int)strlen(text));
    free(text);
    if (rtf == NULL)
        return -1;
    view->AppendRtf(rtf, (int)strlen(rtf), FALSE);
    free(rtf);
    view->SetSel(-1, -1);
    long start = 0, end = 0;
    view->GetSel(start, end);
    return (int)end;
}

int CChat::AppendOwnHeader(COleRichEditCtrl* target, const char* name, time_t t, BOOL historyRow)
{
    return AppendHeader(this, target, NoticeRtfTemplate, name, t, historyRow);
}

void CChat::AppendPeerHeader(COleRichEditCtrl* target, const char* name, time_t t, BOOL historyRow)
{
    AppendHeader(this, target, PeerRtfTemplate, name, t, historyRow);
}

void CChat::AppendDateSeparator(COleRichEditCtrl* target)
{
    char* text = ChatDateText(lastDate);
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
    dateSeparatorPending = 0;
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
    if (awaitingReceipts == 0 || id == NULL)
        return;
    if (SysLockMutex(-1, historyMutex) == 0) {
        if (HashContains(receiptTable, id)) {
            int position = (int)(intptr_t)HashFind(receiptTable, id);
            if (position > 2) {
                // The marks of earlier messages stand before this header,
                // whether they went in before or after it was written.
                auto later = std::lower_bound(receiptMarks.begin(), receiptMarks.end(), position - 1);
                receiptShift = (int)(later - receiptMarks.begin());
                wchar_t* mark = GetSkinPath(L"image\\reach.bmp");
                if (mark != NULL) {
                    view.InsertPictureAt(position + receiptShift - 1, mark);
                    receiptMarks.insert(later, position - 1);
                }
                free(mark);
            }
        }
        if (historyMutex != NULL)
            ReleaseMutex(historyMutex);
    }
    TakeHistoryAppended(); // the mark itself is no append
    awaitingReceipts--;
}

void CChat::WaitForLogTimer()
{
    SetTimer(CHAT_TIMER_MESSAGE_LOG, 300, NULL);
    logPending = 1;
    logOrder = ChatNextLogOrder();
}

void CChat::WritePendingLog()
{
    if (!logPending)
        return;
    KillTimer(CHAT_TIMER_MESSAGE_LOG);
    logPending = 0;
    logTick = 1;
    WriteMessageLog();
}

void CChat::WriteMessageLog()
{
    Account* account = OwnAccount();
    if (lastEcho == NULL || account == NULL)
        return;
    // The log's text column holds the message's plain text.
    char* plain = ChatLogText(lastEcho);
    MessageLogEntry entry = {};
    entry.tfrom = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    entry.tfromResource = account->jidParts != NULL ? account->jidParts->resource : NULL;
    entry.tto = peerJid;
    entry.ttoResource = NULL;
    entry.tsessionid = g_clientContext != NULL ? g_clientContext->sessionId : NULL;
    entry.plainText = plain != NULL ? plain : "";
    entry.tbody = lastEcho;
    entry.tbodytype = 1;
    int result = MessageLogInsert(&entry, &account->messageDb);
    if (result != MESSAGE_DB_OK)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SENT_NOT_LOGGED,
                 "fail to log a sent message(%d)", result);
    free(plain);
    free(lastEcho);
    lastEcho = NULL;
}
