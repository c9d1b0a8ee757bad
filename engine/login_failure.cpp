// Logins that cannot succeed (see login_failure.h). Receive thread.
#include "engine/login_failure.h"

#include <stdlib.h>

#include "engine/client_context.h"
#include "engine/iq_answer.h"
#include "engine/iq_dispatcher.h"
#include "engine/xmpp_event_table.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

const char* LoginFailureName(int reason)
{
    // Each reason has its own text; 0 or any other value gives "unknown".
    switch (reason) {
    case LOGIN_FAILURE_NO_DIGEST: return "no digest authentication offered";
    case LOGIN_FAILURE_AUTH_QUERY_REFUSED: return "authentication fields refused";
    case LOGIN_FAILURE_AUTH_REFUSED: return "authentication refused";
    case LOGIN_FAILURE_DIRECTORY_REFUSED: return "directory query refused";
    default: return "unknown";
    }
}

void XMPPLoginImpossible(int reason, IXMLDOMDocument2* answer, const wchar_t* errorPath, const char* detail)
{
    // The server's condition is read only when both an answer and an error path are given;
    // otherwise only detail can be logged.
    char* condition = answer != NULL && errorPath != NULL ? IqAnswerErrorCondition(answer, errorPath) : NULL;
    // An empty condition counts as none: detail is logged instead, or "no error condition" when
    // detail is NULL too.
    LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_LOGIN_FAILURE,
             "login cannot succeed: %s (server: %s)", LoginFailureName(reason),
             condition != NULL && condition[0] != 0 ? condition : (detail != NULL ? detail : "no error condition"));
    free(condition);
    // The stream is ended before the event is fired.
    XMPPCloseAndDisconnect();
    // The reason travels as the event's pointer argument, widened through INT_PTR.
    XMPPFireCallback((void*)(INT_PTR)reason, XMPP_EV_LOGIN_IMPOSSIBLE);
}
