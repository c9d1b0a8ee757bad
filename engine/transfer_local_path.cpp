// The local file of a transfer as the user chose it (a wide name from the
// open or save dialog): the GBK path the transfer's texts and the offer use,
// and the wide name that opens the file when GBK cannot hold it. No short
// (8.3) form is taken: sending "Größe.xlsx" offered "GRE~1.XLS", and where
// short names are off there was none, so nothing was sent.
#include "engine/transfer.h"

#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "foundation/foundation.h"

char* TransferGbkName(const wchar_t* text)
{
    if (text == NULL)
        return NULL;
    int length = (int)wcslen(text);
    // One "_" for each character GBK lacks; a pair of surrogates is one.
    wchar_t* kept = (wchar_t*)SysAllocZero((length + 1) * (int)sizeof(wchar_t));
    if (kept == NULL)
        return NULL;
    int out = 0;
    for (int i = 0; i < length;) {
        int units = IS_HIGH_SURROGATE(text[i]) && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
        kept[out++] = WideFitsCodePage(CHARSET_GBK, text + i, units) ? text[i] : L'_';
        if (units == 2 && kept[out - 1] != L'_')
            kept[out++] = text[i + 1];
        i += units;
    }
    char* gbk = WideToGbk(kept, out);
    free(kept);
    return gbk;
}

int TransferLocalPathOf(const wchar_t* path, char** gbk, wchar_t** wide)
{
    *gbk = NULL;
    *wide = NULL;
    if (path == NULL || path[0] == L'\0')
        return ERR_FILE_OPEN;
    *gbk = TransferGbkName(path);
    if (*gbk == NULL)
        return ERR_MEMORY;
    if (WideFitsCodePage(CHARSET_GBK, path, -1))
        return 0;
    *wide = (wchar_t*)SysAllocZero(((int)wcslen(path) + 1) * (int)sizeof(wchar_t));
    if (*wide == NULL) {
        free(*gbk);
        *gbk = NULL;
        return ERR_MEMORY;
    }
    wcscpy(*wide, path);
    return 0;
}
