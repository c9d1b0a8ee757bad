/*
 * Registry-script reader and runner (see com_registrar.h). The script is read
 * token by token and acted on while it is read: each key is created, or
 * deleted, as its line is reached.
 */
#include "classlib/com/com_registrar.h"

#include <shlwapi.h>

#include <string>

namespace {

// Reads a registry script converted from UTF-8 to wide text and carries it out while reading it.
// Next cuts tokens and substitutes %NAME%, Take and Peek give one token of lookahead, and RunBody
// handles one braced body of key and val lines, calling itself for each nested body. A Runner
// carries all shared state: the read position, the replacement table, the direction, the per-user
// flag and the two outcomes. A parse error stops the run at once with E_FAIL and leaves what was
// already written in place. A registry error is recorded by Fail and the run goes on, so the first
// such error is what ComRegistryScriptRun returns.
struct Token {
    std::wstring text;
    bool quoted;
};

// One Runner per run; pos and end point into the caller's wide text, which must stay unchanged
// while the Runner is in use.
struct Runner {
    const wchar_t* pos;
    const wchar_t* end;
    const ComReplacement* replacements;
    int count;
    bool reg;
    bool perUser;
    HRESULT failure;  // first registry failure
    bool broken;      // the script does not parse

    // One-token lookahead: while haveToken is true, token holds what Peek read, and the next Take
    // hands it out without reading again.
    Token token;
    bool haveToken;
};

bool IsDelimiter(wchar_t c)
{
    // A quote ends an unquoted token too, so abc'def' reads as the two tokens abc and def.
    return c == L'{' || c == L'}' || c == L'=' || c == L'\'' || iswspace(c);
}

// Replaces %NAME% in text; false when a name is unknown or a % is unclosed.
bool Substitute(Runner& r, std::wstring& text)
{
    // The result is built in out and copied back only on success. Example: a%%b gives a%b.
    // Inserted values are not scanned again, so a percent sign inside a value stays as it is.
    std::wstring out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != L'%') {
            out += text[i];
            continue;
        }
        size_t close = text.find(L'%', i + 1);
        if (close == std::wstring::npos)
            return false;
        std::wstring name = text.substr(i + 1, close - i - 1);
        if (name.empty()) {
            out += L'%';
        } else {
            int k = 0;
            // Names are compared ignoring case, and the first matching entry wins; an unknown name
            // fails the whole token.
            while (k < r.count && _wcsicmp(r.replacements[k].name, name.c_str()) != 0)
                k++;
            if (k == r.count)
                return false;
            out += r.replacements[k].value;
        }
        i = close;
    }
    text = out;
    return true;
}

// Reads the next token into r.token; false at the end or on a broken token.
bool Next(Runner& r)
{
    // Running out of text here is the normal end and leaves broken false.
    while (r.pos < r.end && iswspace(*r.pos))
        r.pos++;
    if (r.pos >= r.end)
        return false;
    r.token.text.clear();
    r.token.quoted = false;
    wchar_t c = *r.pos;
    if (c == L'{' || c == L'}' || c == L'=') {
        r.token.text = c;
        r.pos++;
        return true;
    }
    if (c == L'\'') {
        r.pos++;
        for (;;) {
            if (r.pos >= r.end) {
                r.broken = true;
                return false;
            }
            if (*r.pos == L'\'') {
                // Two quotes inside a quoted token give one quote, so 'it''s' reads as it's; a
                // quote that is never closed marks the script broken.
                if (r.pos + 1 < r.end && r.pos[1] == L'\'') {
                    r.token.text += L'\'';
                    r.pos += 2;
                    continue;
                }
                r.pos++;
                break;
            }
            r.token.text += *r.pos++;
        }
        r.token.quoted = true;
    } else {
        while (r.pos < r.end && !IsDelimiter(*r.pos))
            r.token.text += *r.pos++;
    }
    // Substitution runs on quoted and unquoted tokens alike, after '' has been undone.
    if (!Substitute(r, r.token.text)) {
        r.broken = true;
        return false;
    }
    return true;
}

// Takes the next token; the caller checks it.
bool Take(Runner& r)
{
    if (r.haveToken) {
        r.haveToken = false;
        return true;
    }
    return Next(r);
}

bool Peek(Runner& r)
{
    // Because Next's result is stored, at the end or on a broken token haveToken stays false, and
    // the following Take reads again and gets false again.
    if (!r.haveToken)
        r.haveToken = Next(r);
    return r.haveToken;
}

bool Is(const Token& t, const wchar_t* word)
{
    // Quoted tokens never match a keyword, so 'val' in quotes is an ordinary key name; unquoted
    // matching ignores case.
    return !t.quoted && _wcsicmp(t.text.c_str(), word) == 0;
}

void Fail(Runner& r, LONG err)
{
    if (SUCCEEDED(r.failure))
        r.failure = HRESULT_FROM_WIN32(err);
}

// Reads "s|d 'value'" after an '='; false when broken.
bool ReadTypedValue(Runner& r, DWORD* type, std::wstring* value)
{
    // The type letter must be unquoted and the value quoted, as in d '0x10'.
    if (!Take(r) || r.token.quoted)
        return false;
    if (Is(r.token, L"s"))
        *type = REG_SZ;
    else if (Is(r.token, L"d"))
        *type = REG_DWORD;
    else
        return false;
    if (!Take(r) || !r.token.quoted)
        return false;
    *value = r.token.text;
    return true;
}

void WriteValue(Runner& r, HKEY key, const wchar_t* name, DWORD type, const std::wstring& value)
{
    LONG err;
    if (type == REG_DWORD) {
        // Base 0 takes decimal, 0x hex and leading-0 octal: '0x10' gives 16, '010' gives 8, and
        // text that is no number gives 0.
        DWORD number = (DWORD)wcstoul(value.c_str(), NULL, 0);
        err = RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE*)&number, sizeof(number));
    } else {
        err = RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(),
                             (DWORD)((value.size() + 1) * sizeof(wchar_t)));
    }
    if (err != ERROR_SUCCESS)
        Fail(r, err);
}

void DeleteKeyTree(Runner& r, HKEY parent, const wchar_t* name)
{
    LONG err = (LONG)SHDeleteKeyW(parent, name);
    // A key that is already missing counts as deleted.
    if (err == ERROR_FILE_NOT_FOUND)
        err = ERROR_SUCCESS;
    if (err != ERROR_SUCCESS)
        Fail(r, err);
}

// Reads key lines up to the closing brace. parent is NULL while only reading
// (below a key that is being skipped or deleted).
bool RunBody(Runner& r, HKEY parent)
{
    for (;;) {
        // Input that ends before the closing brace is a parse error.
        if (!Take(r))
            return false;
        if (!r.token.quoted && r.token.text == L"}")
            return true;

        if (Is(r.token, L"val")) {
            // The val line is parsed in full even when nothing is written, so reading stays in
            // step under a NULL parent.
            if (!Take(r))
                return false;
            std::wstring name = r.token.text;
            DWORD type;
            std::wstring value;
            if (!Take(r) || r.token.text != L"=" || r.token.quoted || !ReadTypedValue(r, &type, &value))
                return false;
            if (parent && r.reg) {
                WriteValue(r, parent, name.c_str(), type, value);
            } else if (parent) {
                LONG err = RegDeleteValueW(parent, name.c_str());
                if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND)
                    Fail(r, err);
            }
            continue;
        }

        bool noRemove = false, forceRemove = false, deleteKey = false;
        if (Is(r.token, L"NoRemove") || Is(r.token, L"ForceRemove") || Is(r.token, L"Delete")) {
            noRemove = Is(r.token, L"NoRemove");
            forceRemove = Is(r.token, L"ForceRemove");
            deleteKey = Is(r.token, L"Delete");
            if (!Take(r))
                return false;
        }
        if (!r.token.quoted && (r.token.text == L"{" || r.token.text == L"}" || r.token.text == L"="))
            return false;
        std::wstring name = r.token.text;

        bool hasDefault = false, hasBody = false;
        DWORD type = REG_SZ;
        std::wstring value;
        if (Peek(r) && !r.token.quoted && r.token.text == L"=") {
            Take(r);
            if (!ReadTypedValue(r, &type, &value))
                return false;
            hasDefault = true;
        }
        if (Peek(r) && !r.token.quoted && r.token.text == L"{") {
            Take(r);
            hasBody = true;
        }
        // Peek can meet a broken token and return false without stopping the run; this check keeps
        // a half-read line from touching the registry.
        if (r.broken)
            return false;

        // key stays NULL when the body is only to be read: below a NULL parent, for Delete, after
        // a failed create, for a key that unregistering deletes, or for a NoRemove key that cannot
        // be opened.
        HKEY key = NULL;
        if (parent && r.reg) {
            // ForceRemove and Delete remove the whole tree first; Delete then creates nothing.
            if (forceRemove || deleteKey)
                DeleteKeyTree(r, parent, name.c_str());
            if (!deleteKey) {
                LONG err = RegCreateKeyExW(parent, name.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL);
                if (err != ERROR_SUCCESS) {
                    Fail(r, err);
                    key = NULL;
                } else if (hasDefault) {
                    WriteValue(r, key, NULL, type, value);
                }
            }
        } else if (parent) {
            if (noRemove) {
                if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
                    key = NULL;
            } else {
                // When unregistering, every key without NoRemove is deleted with all it holds,
                // whatever its modifier, and its body is then only read.
                DeleteKeyTree(r, parent, name.c_str());
            }
        }
        // The body runs while key is open, and key is closed afterwards whether or not the body
        // parsed.
        bool ok = !hasBody || RunBody(r, key);
        if (key)
            RegCloseKey(key);
        if (!ok)
            return false;
    }
}

// Opens the key a root name stands for; NULL for an unknown name.
HKEY OpenRoot(const Runner& r, const std::wstring& name, bool* close)
{
    *close = false;
    const wchar_t* n = name.c_str();
    if (!_wcsicmp(n, L"HKCR") || !_wcsicmp(n, L"HKEY_CLASSES_ROOT")) {
        // Per-user registration writes classes under HKEY_CURRENT_USER\Software\Classes and
        // creates that key if needed; that handle is the only one the caller must close, as *close
        // tells it.
        if (!r.perUser)
            return HKEY_CLASSES_ROOT;
        HKEY key = NULL;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) !=
            ERROR_SUCCESS)
            return NULL;
        *close = true;
        return key;
    }
    if (!_wcsicmp(n, L"HKCU") || !_wcsicmp(n, L"HKEY_CURRENT_USER"))
        return HKEY_CURRENT_USER;
    if (!_wcsicmp(n, L"HKLM") || !_wcsicmp(n, L"HKEY_LOCAL_MACHINE"))
        return HKEY_LOCAL_MACHINE;
    return NULL;
}

}  // namespace

HRESULT ComRegistryScriptRun(const char* script, int length, const ComReplacement* replacements, int count, bool reg,
                             bool perUser)
{
    if (!script || length < 0)
        return E_INVALIDARG;
    if (length >= 3 && (unsigned char)script[0] == 0xEF && (unsigned char)script[1] == 0xBB &&
        (unsigned char)script[2] == 0xBF) {
        script += 3;
        length -= 3;
    }
    std::wstring text;
    if (length > 0) {
        // The first call checks the UTF-8 and measures it, and invalid bytes give E_FAIL; the
        // second call converts into the sized string. An empty script gives empty text and S_OK.
        int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, script, length, NULL, 0);
        if (wide <= 0)
            return E_FAIL;
        text.resize(wide);
        MultiByteToWideChar(CP_UTF8, 0, script, length, &text[0], wide);
    }

    Runner r;
    r.pos = text.c_str();
    r.end = r.pos + text.size();
    r.replacements = replacements;
    r.count = count;
    r.reg = reg;
    r.perUser = perUser;
    r.failure = S_OK;
    r.broken = false;
    r.haveToken = false;

    // Each top-level entry is a root name followed by a braced body; the loop ends when Take finds
    // no more tokens.
    while (Take(r)) {
        bool close = false;
        HKEY root = OpenRoot(r, r.token.text, &close);
        if (!root || r.token.quoted)
            return E_FAIL;
        // The && chain stops at the first failed check, so RunBody runs only after an unquoted
        // opening brace.
        bool ok = Take(r) && !r.token.quoted && r.token.text == L"{" && RunBody(r, root);
        if (close)
            RegCloseKey(root);
        if (!ok)
            return E_FAIL;
    }
    // Take also returns false on a broken token, so broken tells a bad last token apart from a
    // clean end.
    if (r.broken)
        return E_FAIL;
    return r.failure;
}
