// VantriClient.exe: the one application object, with the conversation
// windows joined to the shell before it starts; the class library's entry
// point runs it.
#include "conversation/shell_hooks.h"
#include "shell/vantri_client_app.h"

static const bool g_conversationInstalled = (ConversationInstall(), true);
static CVantriClientApp theApp;
