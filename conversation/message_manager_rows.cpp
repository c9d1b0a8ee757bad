/*
 * message_manager_rows.cpp - writing one stored row into the viewer: a date
 * separator before the first row of a page and of each new day, the
 * header "name  HH:MM:SS" (green for the user's own rows, blue for the
 * peer's), then the body as RTF or as plain text.
 */
#include "conversation/message_manager.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "conversation/history_body.h"
#include "conversation/history_page_view.h"
#include "conversation/history_rtf.h"
#include "conversation/local_time.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "uikit/skin_path.h"

// Columns of a message-log row.
enum { COL_TFROM = 0, COL_TTIME = 5, COL_TBODY = 7, COL_TBODYTYPE = 8, ROW_COLUMNS = 10 };

long CMessageManager::StreamDocument(const char* rtf, int length)
{
    long start = 0, end = 0;
    if (m_replaceView) {
        m_replaceView = FALSE;
        m_view.ReplaceRangeRtf(rtf, length, 0, -1);
        return 0;
    }
    m_view.SetSel(-1, -1);
    m_view.GetSel(start, end);
    m_view.ReplaceRangeRtf(rtf, length, -1, -1);
    return start;
}

void CMessageManager::FlushRows()
{
    std::string document = HistoryDocument(m_pendingRows);
    HistoryRtfClear(&m_pendingRows);
    if (document.empty())
        return;
    long start = StreamDocument(document.c_str(), (int)document.size());
    if (!m_linePicture.IsEmpty()) {
        m_view.InsertPictureAt((int)start + m_linePictureAt, m_linePicture);
        m_linePicture.Empty();
    }
}

int CMessageManager::AddRow(void* userData, int columns, char** values, char** names)
{
    (void)names;
    CMessageManager* self = (CMessageManager*)userData;
    if (self == NULL || columns < ROW_COLUMNS)
        return 0;
    const char* from = values[COL_TFROM] != NULL ? values[COL_TFROM] : "";
    long long when = (long long)atoi(values[COL_TTIME] != NULL ? values[COL_TTIME] : "0");

    // The sender's name.
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    const char* own = account != NULL && account->jidParts != NULL ? account->jidParts->bareJid : NULL;
    bool isOwn = own != NULL && StrICompare(own, from) == 0;
    const char* name = from;
    char* ownName = isOwn ? AccountNameCopy(account) : NULL;
    if (isOwn) {
        if (ownName != NULL)
            name = ownName;
    } else {
        RosterContact* contact = RosterFindByJid(from);
        if (contact != NULL && contact->name != NULL && contact->name[0] != '\0')
            name = contact->name;
    }

    struct tm rowTime = {};
    struct tm lastTime = {};
    bool rowKnown = ConversationLocalTime(when, &rowTime);
    bool lastKnown = ConversationLocalTime(self->m_lastSeparatorTime, &lastTime);
    if (!rowKnown || !lastKnown || rowTime.tm_year != lastTime.tm_year || rowTime.tm_mon != lastTime.tm_mon ||
        rowTime.tm_mday != lastTime.tm_mday || self->m_dateSeparatorPending) {
        self->m_dateSeparatorPending = 1;
        self->m_lastSeparatorTime = when;
    }
    if (self->m_dateSeparatorPending && self->m_markLines) {
        // The separator's picture goes right after its line; a mark holds
        // its place until the page is in.
        char* text = HistorySeparatorText(rowTime.tm_year + 1900, rowTime.tm_mon + 1, rowTime.tm_mday);
        HistoryAddSeparator(&self->m_pendingRows, text);
        free(text);
        HistoryAddLineMark(&self->m_pendingRows);
        self->m_lineMarks++;
        self->m_dateSeparatorPending = 0;
    } else if (self->m_dateSeparatorPending) {
        // Without marks a document starts at each separator, so its
        // picture's place is known.
        self->FlushRows();
        char* text = HistorySeparatorText(rowTime.tm_year + 1900, rowTime.tm_mon + 1, rowTime.tm_mday);
        HistoryAddSeparator(&self->m_pendingRows, text);
        CString line = CString::FromGbk(text != NULL ? text : "");
        free(text);
        wchar_t* picture = GetSkinPathFromString(L"ChatDlgSkin\\HorizontalLine2.bmp");
        if (picture != NULL) {
            self->m_linePicture = picture;
            self->m_linePictureAt = line.GetLength() + 1;
            free(picture);
        }
        self->m_dateSeparatorPending = 0;
        HistoryAddHeader(&self->m_pendingRows, "", true);
    }

    char* header = HistoryHeaderText(name, rowTime.tm_hour, rowTime.tm_min, rowTime.tm_sec);
    HistoryAddHeader(&self->m_pendingRows, header, isOwn);
    free(header);
    free(ownName);

    const char* body = values[COL_TBODY] != NULL ? values[COL_TBODY] : "";
    int bodyType = values[COL_TBODYTYPE] != NULL ? atoi(values[COL_TBODYTYPE]) : 0;
    if (!HistoryBodyIsRtf(body, bodyType)) {
        HistoryAddPlain(&self->m_pendingRows, body);
    } else if (!HistoryAddRtfBody(&self->m_pendingRows, body)) {
        // A body the page cannot take in goes in as a document of its own.
        self->FlushRows();
        if (body[0] != '\0')
            self->StreamDocument(body, (int)strlen(body));
    }
    self->m_rowsShown++;
    return 0;
}

BOOL CMessageManager::PlaceLinePictures()
{
    return HistoryPlaceLinePictures(&m_view, m_lineMarks, L"ChatDlgSkin\\HorizontalLine2.bmp") ? TRUE : FALSE;
}
