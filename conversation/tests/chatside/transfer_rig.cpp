#include "conversation/tests/chatside/transfer_rig.h"

#include "engine/stanza_records.h"

bool ViewStandIn::Called(const std::string& call) const
{
    // Exact match against every recorded call, in any position.
    for (const std::string& c : calls)
        if (c == call)
            return true;
    return false;
}

Rig::Rig(const std::string& peerJid, const std::string& peerName, int x) : chat(peerJid, peerName)
{
    stand.window = chat.window;
    parent.Attach(chat.window);
    SetWindowPos(chat.window, NULL, x, 40, 300, 260, SWP_NOZORDER | SWP_NOACTIVATE);
    // ok is false as soon as one creation fails, because && stops at the first failure; transfers
    // is built either way.
    ok = stand.view.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 290, 100), &parent, 13400) &&
         stand.host.CStatic::Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 100, 290, 250), &parent,
                                    IDC_CHAT_TRANSFER_HOST) &&
         stand.host.Create(&parent, chat.chat());
    transfers = new CChatTransfers(chat.chat(), &stand);
    chat.route = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_TRANSFER_REPORT: transfers->OnReport(wParam, lParam); return true;
        case WM_TRANSFER_SENDPANEL: transfers->OnSendPanel(wParam, lParam); return true;
        case WM_TRANSFER_CANCEL_SEND: transfers->OnCancelSend(wParam, lParam); return true;
        case WM_TRANSFER_CANCEL_RECEIVE: transfers->OnCancelReceive(wParam, lParam); return true;
        case WM_TRANSFER_REFUSE: transfers->OnRefuse(wParam, lParam); return true;
        case WM_TRANSFER_SAVE_AS:
        case WM_TRANSFER_RECEIVE: transfers->OnReceive(wParam, lParam); return true;
        case WM_LINK_TYPE2: transfers->OnOpenFileLink(wParam, lParam); return true;
        case WM_LINK_TYPE3: transfers->OnOpenFolderLink(wParam, lParam); return true;
        case WM_TRANSFER_LIST_EMPTY: transfers->OnListEmpty(wParam, lParam); return true;
        default: return false;
        }
    };
}

Rig::~Rig()
{
    // The route is cleared before transfers is deleted, so a message handled during teardown
    // cannot reach the deleted object.
    chat.route = nullptr;
    delete transfers;
    stand.host.DestroyWindow();
    stand.view.DestroyWindow();
    parent.Detach();
}

std::wstring Rig::ViewText()
{
    return std::wstring((LPCWSTR)stand.view.GetWindowText());
}

int Rig::Signal(int result, const char* transferId, const std::string& fileName, int size, int port)
{
    SendDataRecord record = {};
    record.from = (char*)chat.peerJid.c_str();
    record.fileName = (char*)fileName.c_str();
    record.result = result;
    record.size = size;
    record.port = port;
    record.sendId = (char*)transferId;
    return transfers->OnTransferSignal(&record);
}

void PressPanelButton(CChildWindow* panel, int id)
{
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(panel->m_hWnd, id));
}
