// Avatars: avatar.xml and the avatar picture of the own account (conf folder)
// or of a contact (its roster folder). Receive thread (vCard answers, photo
// pushes) and UI thread (avatar dialog).
#include "engine/avatar.h"

#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/user_files.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "foundation/xml_nesting.h"

char* AvatarFolder(AvatarInfo* avatar)
{
    if (avatar == NULL || avatar->jid == NULL)
        return NULL;
    // A contact avatar's folder comes from GetRosterDir. The own avatar's jid must pass the
    // folder-name check, otherwise no folder (NULL) results.
    if (avatar->kind == AVATAR_KIND_CONTACT)
        return GetRosterDir(avatar->jid);
    if (!JidIsSafeFolderName(avatar->jid))
        return NULL;
    return AccountUserDir(avatar->jid, "conf");
}

// New heap text: the avatar folder + "\" + name; NULL without a folder.
static char* AvatarFilePath(AvatarInfo* avatar, const char* name)
{
    char* folder = AvatarFolder(avatar);
    // The folder text is freed whether or not a path was built from it.
    char* path = folder != NULL ? StrPrintf("%s\\%s", folder, name) : NULL;
    free(folder);
    return path;
}

// Stores the picture's MIME type and file name after it was written.
static void SetPicture(AvatarInfo* avatar, const char* mimeType, const char* name)
{
    // Callers set these only after the file was written, so the stored type and photo name always
    // refer to a picture on disk.
    StrAssign(&avatar->mimeType, mimeType);
    StrAssign(&avatar->photo, name);
}

int AvatarLoad(AvatarInfo* avatar, const char* jid)
{
    if (avatar == NULL)
        return 1;
    // The jid is stored first because AvatarFilePath derives the folder from avatar->jid. It stays
    // stored even when the load then fails.
    StrAssign(&avatar->jid, jid);
    char* path = AvatarFilePath(avatar, "avatar.xml");
    char* text = path != NULL ? ReadWholeFile(path) : NULL;
    if (text == NULL) {
        free(path);
        return 1;
    }
    TiXmlDocument document;
    bool parsed = XmlParseBounded(&document, text, TIXML_ENCODING_UTF8);
    free(text);
    if (!parsed) {
        // The path is still needed for this message, so it is freed only after logging.
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_AVATAR_CONFIG_PARSE,
                 "Error in ServerConfig file(%s): %s", path, document.ErrorDesc());
        free(path);
        return 1;
    }
    free(path);
    const TiXmlElement* root = document.FirstChildElement();
    // A document with no element returns 2 and leaves type and photo untouched.
    if (root == NULL)
        return 2;
    // A root with another name still returns 0, with type and photo unchanged.
    if (StrICompare(root->Value(), "avatar") == 0) {
        for (const TiXmlElement* child = root->FirstChildElement(); child != NULL;
             child = child->NextSiblingElement()) {
            // An empty element gives "" rather than NULL. Unknown children are ignored, and when
            // an element repeats, the last one wins.
            const char* value = child->GetText() != NULL ? child->GetText() : "";
            if (StrICompare(child->Value(), "type") == 0)
                StrAssign(&avatar->mimeType, value);
            else if (StrICompare(child->Value(), "photo") == 0)
                StrAssign(&avatar->photo, value);
        }
    }
    return 0;
}

int AvatarSave(AvatarInfo* avatar)
{
    char* path = AvatarFilePath(avatar, "avatar.xml");
    if (path == NULL)
        return ERR_FILE_CREATE;
    // The MIME type is XML-escaped before it goes into the document.
    char* type = XmlEscape(avatar->mimeType != NULL ? avatar->mimeType : "");
    char* text = StrPrintf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<avatar>\r\n<type>%s</type>\r\n"
                           "<photo>%s</photo>\r\n</avatar>",
                           type != NULL ? type : "", avatar->photo != NULL ? avatar->photo : "");
    // Both the escaped type and the document text must exist. Otherwise ERR_MEMORY is returned and
    // no file is touched.
    int result = (text != NULL && type != NULL) ? UserFileReplace(path, text, (int)strlen(text)) : ERR_MEMORY;
    free(type);
    free(text);
    free(path);
    return result;
}

char* AvatarImagePath(AvatarInfo* avatar)
{
    // The photo name comes from avatar.xml; only a plain file name inside the
    // avatar folder is taken.
    if (avatar == NULL || avatar->photo == NULL || !JidIsSafeFolderName(avatar->photo))
        return NULL;
    // The photo name has passed the same check as a folder name, so it is used as a single name
    // inside the avatar folder.
    return AvatarFilePath(avatar, avatar->photo);
}

// Picture file name of a MIME type; NULL for a type without one.
static const char* PictureNameOfType(const char* mimeType)
{
    if (mimeType == NULL)
        return NULL;
    // Matching ignores case, and both "image/jpg" and "image/jpeg" map to avatar.jpeg.
    if (StrICompare(mimeType, "image/gif") == 0)
        return "avatar.gif";
    if (StrICompare(mimeType, "image/jpg") == 0 || StrICompare(mimeType, "image/jpeg") == 0)
        return "avatar.jpeg";
    if (StrICompare(mimeType, "image/png") == 0)
        return "avatar.png";
    return NULL;
}

int AvatarSaveBase64(const char* mimeType, AvatarInfo* avatar, const char* base64)
{
    const char* name = PictureNameOfType(mimeType);
    // An unknown type, a missing text or a missing record returns 1 before any path is built or
    // memory taken.
    if (base64 == NULL || name == NULL || avatar == NULL)
        return 1;
    char* path = AvatarFilePath(avatar, name);
    if (path == NULL)
        return ERR_FILE_CREATE;
    int length = (int)strlen(base64);
    // The extra zeroed byte leaves room beyond what Base64DecodeRoom reports for the decoded
    // bytes.
    unsigned char* bytes = (unsigned char*)SysAllocZero(Base64DecodeRoom(length) + 1);
    int result = ERR_MEMORY;
    if (bytes != NULL) {
        int size = Base64Decode(base64, length, bytes);
        // A text that decodes to nothing (blanks, padding, stray characters)
        // is no picture: the one stored stays.
        result = size > 0 ? UserFileReplace(path, bytes, size) : 1;
        // The MIME type is stored as given, so "image/jpg" stays "image/jpg" even though the file
        // is named avatar.jpeg.
        if (result == 0)
            SetPicture(avatar, mimeType, name);
    }
    free(bytes);
    free(path);
    return result;
}

int AvatarCopyFile(AvatarInfo* avatar, const char* pickedPath)
{
    const char* name = NULL;
    const char* type = NULL;
    // The ending of the picked file picks both the stored name and the type, so ".jpg" is stored
    // as image/jpeg.
    if (pickedPath != NULL && StrIEndsWith(pickedPath, ".gif")) {
        name = "avatar.gif";
        type = "image/gif";
    } else if (pickedPath != NULL && (StrIEndsWith(pickedPath, ".jpg") || StrIEndsWith(pickedPath, ".jpeg"))) {
        name = "avatar.jpeg";
        type = "image/jpeg";
    } else if (pickedPath != NULL && StrIEndsWith(pickedPath, ".png")) {
        name = "avatar.png";
        type = "image/png";
    }
    // A NULL path or an unsupported ending leaves name NULL and returns 1.
    if (name == NULL || avatar == NULL)
        return 1;
    char* target = AvatarFilePath(avatar, name);
    if (target == NULL)
        return ERR_FILE_CREATE;
    int result = UserFileReplaceByCopy(target, pickedPath);
    free(target);
    // Type and name change only after the copy succeeded. On failure the previous picture's values
    // stay.
    if (result == 0)
        SetPicture(avatar, type, name);
    return result;
}

char* AvatarImageBase64(AvatarInfo* avatar)
{
    char* path = AvatarImagePath(avatar);
    if (path == NULL)
        return NULL;
    int size = 0;
    char* bytes = ReadFileData(path, &size);
    free(path);
    if (bytes == NULL)
        return NULL;
    // The extra zeroed byte ends the encoded text, since the buffer is otherwise sized by
    // Base64EncodeRoom.
    char* text = (char*)SysAllocZero(Base64EncodeRoom(size, false) + 1);
    if (text != NULL)
        Base64Encode(bytes, size, text, false);
    free(bytes);
    return text;
}

void AvatarInfoFree(AvatarInfo* avatar)
{
    if (avatar == NULL)
        return;
    // Each text and then the record are released with free.
    free(avatar->mimeType);
    free(avatar->photo);
    free(avatar->jid);
    free(avatar);
}
