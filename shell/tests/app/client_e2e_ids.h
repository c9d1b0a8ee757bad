// The real client's window ids, element ids and commands that the
// end-to-end tests drive it by (as another program would: by number), and
// the account they sign in as. One place for the tests of shell/tests/app
// and shell/tests/prosody.
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_IDS_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_IDS_H

// The account the tests sign in as.
const char kAlice[] = "alice@vantri.test";

// Upper bound (seconds) of a wait on what the scripted server records.
const double kServerWaitS = 60;

// The main window's menu commands.
const int kExitCommand = 32797;
// Its status menu's commands.
enum {
    CMD_OFFLINE = 32779,
    CMD_INVISIBLE = 32780,
    CMD_AWAY_NO_REPLY = 32781,
    CMD_BUSY = 32782,
    CMD_ONLINE = 32783,
    CMD_AWAY_NOT_HERE = 32784,
    CMD_AWAY_WORKING = 32785,
};
// The main window's own picture (a static control).
const int kMainAvatar = 9991;

// Skin elements shared by the contact dialogs.
const int kOkElement = 32918;
const int kCloseElement = 32908;
const int kFindElement = 29013;
const int kAddElement = 29015;

// The chat window: its conversation view, its input box, its
// discussion-group and send-file elements, and a transfer panel's receive,
// refuse and cancel buttons.
const int kChatView = 13400;
const int kChatInput = 13500;
const int kChatGroupElement = 14900;
const unsigned kSendFileCommand = 15000;
const int kReceiveButton = 24000;
const int kRefuseButton = 26000;
const int kCancelButton = 21000;

// The capture dialog's finish button.
const int kCaptureFinish = 16600;

#endif
