// Face codes and picture marks in place of a message's objects (see
// face_codes.h).
#include "conversation/face_codes.h"

#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "conversation/chat_rtf.h"
#include "conversation/face_aliases.h"
#include "foundation/thread_error.h"

int FaceNumberOfFile(const wchar_t* faceFolder, const wchar_t* file)
{
    size_t folderLength = faceFolder != NULL ? wcslen(faceFolder) : 0;
    // The prefix is compared without regard to case. One backslash after the folder is skipped, so
    // the folder may be given with or without its trailing one.
    if (folderLength == 0 || file == NULL || _wcsnicmp(file, faceFolder, folderLength) != 0)
        return -1;
    const wchar_t* name = file + folderLength;
    if (*name == L'\\')
        name++;
    // The rest must be exactly three digits and ".gif": "007.GIF" gives 7, while "036.gif" gives
    // 36, which is not below FACE_COUNT and so yields -1.
    if (wcslen(name) != 7 || _wcsicmp(name + 3, L".gif") != 0 || !iswdigit(name[0]) || !iswdigit(name[1]) ||
        !iswdigit(name[2]))
        return -1;
    int face = _wtoi(name);
    return face < FACE_COUNT ? face : -1;
}

// The code of a smiley file: a picked one's by its path, else the face
// folder's by its number; "" for none. *picked tells which.
static CString CodeOfSmiley(const CString& file, const PickedFaceList& picked, const wchar_t* faceFolder,
                            bool* wasPicked)
{
    *wasPicked = false;
    if (file.IsEmpty())
        return CString();
    // Picked smileys are searched first, with an exact path compare, and the first match wins. A
    // picked file lying in the face folder therefore keeps its picked code.
    for (const auto& p : picked)
        if (p.second == file) {
            *wasPicked = true;
            return p.first;
        }
    int face = FaceNumberOfFile(faceFolder, file);
    return face >= 0 ? CString(ChatFaceCodes[face]) : CString();
}

// The mark of a picture group added to pictures; "" when it cannot be added.
static CString MarkOfPicture(RtfPictureMarks* pictures, const char* group)
{
    int index = RtfPictureMarksAdd(pictures, group);
    if (index < 0)
        return CString();
    char mark[RTF_PICTURE_MARK_SIZE];
    RtfPictureMarkText(pictures, index, mark);
    return CString(mark);
}

// Whether text holds nothing but objects and white space.
static bool OnlyObjects(const wchar_t* text)
{
    // 0xFFFC is the character that stands for each object in inputText. NULL text counts as
    // objects only.
    for (; text != NULL && *text != 0; text++)
        if (*text != 0xFFFC && !iswspace(*text))
            return false;
    return true;
}

void FaceCodesMake(const FaceCodeObject* objects, int count, const PickedFaceList& picked, const wchar_t* faceFolder,
                   const wchar_t* inputText, unsigned long markSet, FaceCodes* out)
{
    out->codes.clear();
    RtfPictureMarksInit(&out->pictures, markSet);
    // With no objects this starts false, so an input without objects is never a line of picked
    // faces.
    bool allPicked = count > 0;
    for (int i = 0; i < count; i++) {
        const FaceCodeObject& object = objects[i];
        bool wasPicked = false;
        CString code;
        if (object.readable)
            code = CodeOfSmiley(object.smileyFile, picked, faceFolder, &wasPicked);
        // An unreadable object leaves wasPicked false and gets no entry in codes, so its object
        // stays and the line of codes is ruled out.
        allPicked = allPicked && wasPicked;
        if (!object.readable)
            continue;
        // A picture's mark replaces any smiley code. When no mark can be made, the code from the
        // lookup, usually "", is kept.
        if (object.picture) {
            CString mark = MarkOfPicture(&out->pictures, object.pictureGroup);
            if (!mark.IsEmpty())
                code = mark;
        }
        // Empty codes are stored too, since "" tells the send path to keep that object.
        out->codes.push_back(std::make_pair(object.position, code));
    }
    out->onlyPickedFaces = allPicked && OnlyObjects(inputText);
}

void FaceCodesClear(FaceCodes* codes)
{
    codes->codes.clear();
    codes->onlyPickedFaces = false;
    RtfPictureMarksClear(&codes->pictures);
}

char* FaceCodesLine(const FaceCodes* codes, int* length)
{
    *length = 0;
    CString line;
    for (const auto& c : codes->codes)
        line += c.second;
    // Each step's NULL carries through to a NULL result. The GBK and template buffers are freed
    // whatever the outcome.
    char* gbk = line.DupGbk();
    char* rtf = gbk != NULL ? ChatFillRtfTemplate(NoticeRtfTemplate, gbk, (int)strlen(gbk)) : NULL;
    char* cut = rtf != NULL ? RtfWithoutLastParagraph(rtf, (int)strlen(rtf), length) : NULL;
    free(rtf);
    free(gbk);
    return cut;
}

char* RtfWithoutLastParagraph(const char* rtf, int length, int* outLength)
{
    char* copy = (char*)calloc((size_t)length + 1, 1);
    if (copy == NULL) {
        SetError(ERR_MEMORY, NULL);
        *outLength = 0;
        return NULL;
    }
    memcpy(copy, rtf, (size_t)length);
    int end = length;
    // The scan steps back over closing braces, line ends and spaces to reach the last text. For
    // "…x\par\r\n}" it stops just after "\par".
    while (end > 0 && (copy[end - 1] == '}' || copy[end - 1] == '\r' || copy[end - 1] == '\n' || copy[end - 1] == ' '))
        end--;
    // The trailing bytes, "\r\n}" (3) in that example, move 4 bytes left, so the length shrinks by
    // 4. Without a final "\par" the copy is returned whole.
    if (end >= 4 && memcmp(copy + end - 4, "\\par", 4) == 0) {
        int tail = length - end;
        memmove(copy + end - 4, copy + end, (size_t)tail);
        length -= 4;
        copy[length] = 0;
    }
    *outLength = length;
    return copy;
}

char* FaceCodesFinish(char* rtf, int length, const RtfPictureMarks* pictures, int* outLength)
{
    *outLength = 0;
    if (rtf == NULL)
        return NULL;
    // realloc adds the byte for the NUL. On failure the original buffer is freed, so rtf is
    // consumed on every path.
    char* terminated = (char*)realloc(rtf, (size_t)length + 1);
    if (terminated == NULL) {
        free(rtf);
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    terminated[length] = 0;
    // When RtfPutPictures returns NULL, the terminated text is returned as it is. The length is
    // measured again because the groups change it.
    char* with = RtfPutPictures(terminated, pictures);
    if (with != NULL) {
        free(terminated);
        terminated = with;
    }
    *outLength = (int)strlen(terminated);
    return terminated;
}
