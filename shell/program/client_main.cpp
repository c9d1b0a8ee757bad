// VantriClient.exe: the one application object; the class library's entry
// point runs it.
#include "shell/vantri_client_app.h"

static CVantriClientApp theApp;
