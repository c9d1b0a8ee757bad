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

#include "conversation/history_rtf.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "uikit/skin_path.h"

// Columns of a message-log row.
enum { COL_TFROM = 0, COL_TTIME = 5, COL_TBODY = 7, COL_TBODYTYPE = 8, ROW_COLUMNS = 10 };

// The local calendar time of t; false when it cannot be converted.
static bool LocalTime(long long t, struct tm* out)
{
    __time64_t value = (__time64_t)t;
    return _localtime64_s(out, &value) == 0;
}

void CMessageManager::FlushRows()
{
    std::string document = HistoryDocument(m_pendingRtf);
    m_pendingRtf.clear();
    if (!document.empty())
        m_view.AppendRtf(document.c_str(), (int)document.size(), FALSE);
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
    if (isOwn) {
        if (account->name != NULL && account->name[0] != '\0')
            name = account->name;
    } else {
        RosterContact* contact = RosterFindByJid(from);
        if (contact != NULL && contact->name != NULL && contact->name[0] != '\0')
            name = contact->name;
    }

    struct tm rowTime = {};
    struct tm lastTime = {};
    bool rowKnown = LocalTime(when, &rowTime);
    bool lastKnown = LocalTime(self->m_lastSeparatorTime, &lastTime);
    if (!rowKnown || !lastKnown || rowTime.tm_year != lastTime.tm_year || rowTime.tm_mon != lastTime.tm_mon ||
        rowTime.tm_mday != lastTime.tm_mday || self->m_dateSeparatorPending) {
        self->m_dateSeparatorPending = 1;
        self->m_lastSeparatorTime = when;
    }
    if (self->m_dateSeparatorPending) {
        char* text = HistorySeparatorText(rowTime.tm_year + 1900, rowTime.tm_mon + 1, rowTime.tm_mday);
        HistoryAddSeparator(&self->m_pendingRtf, text);
        free(text);
        wchar_t* line = GetSkinPathFromString(L"ChatDlgSkin\\HorizontalLine2.bmp");
        if (line != NULL) {
            self->FlushRows();
            self->m_view.SetSel(-1, -1);
            self->m_view.InsertPicture(line);
            free(line);
        }
        self->m_dateSeparatorPending = 0;
        HistoryAddHeader(&self->m_pendingRtf, "", true);
    }

    char* header = HistoryHeaderText(name, rowTime.tm_hour, rowTime.tm_min, rowTime.tm_sec);
    HistoryAddHeader(&self->m_pendingRtf, header, isOwn);
    free(header);

    const char* body = values[COL_TBODY] != NULL ? values[COL_TBODY] : "";
    int bodyType = values[COL_TBODYTYPE] != NULL ? atoi(values[COL_TBODYTYPE]) : 0;
    if (bodyType == 1) {
        // An RTF body is a document of its own.
        self->FlushRows();
        self->m_view.AppendRtf(body, (int)strlen(body), FALSE);
    } else {
        HistoryAddPlain(&self->m_pendingRtf, body);
    }
    self->m_rowsShown++;
    return 0;
}
