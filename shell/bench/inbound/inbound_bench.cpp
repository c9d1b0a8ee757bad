// Benchmark of received messages without body text (chat-state notices,
// standard delivery receipts) as the main window takes them in (never run by
// ctest): 10,000 such stanzas parsed into records and handed to
// InboundMessageTake with a real messagelog.db, beside the bare parse of the
// same stanzas into records, and beside what taking them in cost before
// they were told apart (each read and written to the log as an empty
// message; one run: each row is a write of the database). Median of 5 runs
// of the others; prints "name: value unit".
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/stanza_records.h"
#include "engine/xml_dom.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"
#include "shell/inbound_message.h"

namespace {

const int STANZAS = 10000;
const int RUNS = 5;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The stanzas as a standard client sends them: chat states and receipts.
std::vector<std::wstring> EmptyStanzas()
{
    std::vector<std::wstring> stanzas;
    for (int i = 0; i < STANZAS; i++) {
        wchar_t text[512];
        const wchar_t* child = i % 2 == 0 ? L"<composing xmlns=\"http://jabber.org/protocol/chatstates\"/>"
                                          : L"<received xmlns=\"urn:xmpp:receipts\" id=\"m1\"/>";
        swprintf(text, 512, L"<message type=\"chat\" id=\"e%d\" from=\"bob@vantri.test/slix\" to=\"alice@vantri.test\">%ls</message>",
                 i, child);
        stanzas.push_back(text);
    }
    return stanzas;
}

enum Work { PARSE_ONLY, TAKE_IN, READ_AND_LOG };

// Milliseconds to parse every stanza into a record and then: nothing, hand
// it to InboundMessageTake as the main window does, or read it and write its
// log row as every message was before.
double Run(const std::vector<std::wstring>& stanzas, Work work)
{
    Account* account = g_clientContext->account;
    double start = SysPreciseMs();
    for (const std::wstring& stanza : stanzas) {
        bool loaded = false;
        IXMLDOMDocument2* document = XmlDomLoad(stanza.c_str(), -1, &loaded);
        MessageRecord* record = loaded ? ParseMessageStanza(document) : NULL;
        if (document != NULL)
            document->Release();
        if (record == NULL)
            continue;
        InboundMessage message;
        if (work == TAKE_IN && InboundMessageTake(record, &message, account, NULL, NULL) == 0)
            InboundMessageClear(&message);
        if (work == READ_AND_LOG && InboundMessageRead(record, &message) == 0) {
            InboundMessageLog(&message, record, account);
            InboundMessageClear(&message);
        }
        MessageRecordFree(record);
    }
    return SysPreciseMs() - start;
}

} // namespace

int main()
{
    SysInit();
    SetConfigDefaults();
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    g_clientContext = new ClientContext();
    InitClientTables();
    InitGlobals();
    Account* account = g_clientContext->account;
    account->jid = StrDup("alice@vantri.test");
    account->jidParts = JidParse("alice@vantri.test/office");
    account->sessionId = StrDup("bench");
    account->status = ACCOUNT_STATUS_ONLINE;
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    std::string folder = std::string(base) + "vantri_inbound_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    DeleteFileA((folder + "\\messagelog.db").c_str());
    if (MessageLogOpen(folder.c_str(), &account->messageDb) != 0) {
        fprintf(stderr, "no messagelog.db in %s\n", folder.c_str());
        return 2;
    }
    std::vector<std::wstring> stanzas = EmptyStanzas();
    std::vector<double> taken, parsed, logged;
    for (int i = 0; i < RUNS; i++) {
        parsed.push_back(Run(stanzas, PARSE_ONLY));
        taken.push_back(Run(stanzas, TAKE_IN));
    }
    logged.push_back(Run(stanzas, READ_AND_LOG));
    printf("empty_messages_taken_in: %.1f ms\n", Median(taken));
    printf("empty_messages_parsed_baseline: %.1f ms\n", Median(parsed));
    printf("empty_messages_read_and_logged_as_before: %.1f ms\n", Median(logged));
    MessageLogClose(&account->messageDb);
    return 0;
}
