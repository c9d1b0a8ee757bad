/*
 * chat_commands.cpp - CChat's toolbar commands, fonts, history pages and the
 * chat side of file transfer: the face picker, the discussion group with the
 * peer, mail to the peer, the screen capture, bold, italic, underline,
 * colour and font with font.dat, the profile card, the message manager, the
 * pages of stored history, sending a file, and what the transfer threads
 * report.
 *
 * The bodies still to be written are marked "to do"; until then the command
 * does nothing (the transfer report is shown in its simplest form).
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/transfer.h"

// to do: the face picker; the picked smiley goes into the input box.
LRESULT CChat::OnPickFace(WPARAM, LPARAM)
{
    return 0;
}

// to do: the discussion-group dialog with the peer as first member.
LRESULT CChat::OnCreateGroup(WPARAM, LPARAM)
{
    return 0;
}

// to do: the webmail compose page addressed to the peer.
LRESULT CChat::OnComposeMail(WPARAM, LPARAM)
{
    return 0;
}

// to do: the screen capture, inserted into the input box.
LRESULT CChat::OnScreenCapture(WPARAM, LPARAM)
{
    return 0;
}

// to do: the character format toggles, colour and font, kept in font.dat.
LRESULT CChat::OnBold(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnItalic(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnUnderline(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnFontColor(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnFontButton(WPARAM, LPARAM)
{
    return 0;
}

// to do: the peer's profile card.
LRESULT CChat::OnProfileCard(WPARAM, LPARAM)
{
    return 0;
}

// to do: the chat-history viewer.
LRESULT CChat::OnMessageManager(WPARAM, LPARAM)
{
    return 0;
}

// to do: the history pages of the side area.
LRESULT CChat::OnPageUp(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnPageDown(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnPageFirst(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CChat::OnPageLast(WPARAM, LPARAM)
{
    return 0;
}

// to do: the chat font record applied to the input box.
void CChat::ApplyFontSettings() {}

// to do: font.dat written from the chat font record.
void CChat::SaveFontSettings() {}

// to do: the last page of stored history into the history tab.
void CChat::LoadHistoryPage() {}

// to do: the file dialog, then TransferStartSend.
void CChat::OnSendFile() {}

void CChat::OnTransferSignal(const SendDataRecord* record)
{
    TransferHandleSignal(this, record);
}

// to do: the panels' reports (offer, progress, panel changes, result links).
LRESULT CChat::OnTransferReport(WPARAM, LPARAM lParam)
{
    TransferReport* report = (TransferReport*)lParam;
    if (report == NULL)
        return 0;
    switch (report->kind) {
    case TRANSFER_REPORT_NOTICE:
        AppendNotice(time(NULL), &view, report->text);
        break;
    case TRANSFER_REPORT_PLAIN_TEXT:
        if (report->text != NULL)
            view.AppendRtf(report->text, (int)strlen(report->text), TRUE);
        break;
    case TRANSFER_REPORT_MESSAGE_BOX:
        if (report->text != NULL)
            MessageBox(CString::FromGbk(report->text), L"Vantri", MB_OK);
        break;
    default:
        break;
    }
    TransferReportFree(report);
    return 0;
}
