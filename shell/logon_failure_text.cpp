// The logon's messages for logins the server cannot complete (see
// logon_failure_text.h).
#include "shell/logon_failure_text.h"

#include "engine/login_failure.h"

// Each known LoginFailure reason maps to a message naming what the server lacks. The default case
// covers every other int, so the result is never NULL.
const wchar_t* LogonFailureText(int reason)
{
    switch (reason) {
    case LOGIN_FAILURE_NO_DIGEST:
        // This reason does not mean a wrong password. It says the client will not send the
        // password in plain text.
        return L"无法登录：服务器不支持摘要认证，只接受明文密码。为保护您的密码，客户端不会以明文发送密码。"
               L"请联系管理员为服务器开启摘要认证。";
    case LOGIN_FAILURE_AUTH_QUERY_REFUSED:
        return L"无法登录：服务器拒绝了登录方式的查询，没有提供本客户端所需的认证方式。"
               L"请检查服务器地址设置，或联系管理员。";
    case LOGIN_FAILURE_AUTH_REFUSED:
        return L"无法登录：服务器拒绝了本次登录，并非账号或密码不对，而是服务器出错或缺少登录服务。"
               L"请稍后再试，或联系管理员。";
    case LOGIN_FAILURE_DIRECTORY_REFUSED:
        return L"无法登录：服务器不提供本单位的组织架构和通讯录服务。"
               L"请确认服务器地址是本单位的通讯服务器，或联系管理员。";
    default:
        return L"无法登录：服务器无法完成本次登录。请联系管理员。";
    }
}
