// AvatarInfo: an avatar description file avatar.xml and its picture, for the
// own account (users\<jid>\conf) or a contact (users\<own jid>\roster\<jid>).
// Written on the receive thread (vCard answers, photo pushes) and on the UI
// thread (avatar dialog); one writer at a time per avatar.
#ifndef VANTRI_ENGINE_AVATAR_H
#define VANTRI_ENGINE_AVATAR_H

#define AVATAR_KIND_CONTACT 1 // any other kind is the own avatar

struct AvatarInfo {
    int kind;       // AVATAR_KIND_CONTACT, or the own avatar
    char* mimeType; // e.g. "image/png" (heap text)
    char* photo;    // picture file name within the avatar folder (heap text)
    char* jid;      // whose avatar (heap text)
};

// New heap text: the folder of the avatar (contact: GetRosterDir of the jid;
// own: program folder\users\<jid>\conf). NULL without a jid.
char* AvatarFolder(AvatarInfo* avatar);

// Stores a copy of the jid, reads avatar.xml from the avatar's folder. Returns
// 0 read, 1 file missing or not parsable (parse error logged, code 842), 2 no
// element. An "avatar" root (any case) sets the type and photo from its
// children.
int AvatarLoad(AvatarInfo* avatar, const char* jid);

// Writes avatar.xml anew into the avatar's folder. Returns 0, or a negative
// code (recorded) when it could not be written (an old file then stays).
int AvatarSave(AvatarInfo* avatar);

// New heap text: folder + "\" + photo file name; NULL when there is no photo.
char* AvatarImagePath(AvatarInfo* avatar);

// Decodes base64 (characters outside the alphabet skipped) into the picture
// named by the MIME type ("image/gif" avatar.gif, "image/jpg" or "image/jpeg"
// avatar.jpeg, "image/png" avatar.png), replacing an existing file; stores the
// MIME type and the photo name. Returns 0, or 1 for a NULL text, a text that
// decodes to no bytes or an unknown type (the stored picture stays), or a
// negative code (recorded) when the picture cannot be written.
int AvatarSaveBase64(const char* mimeType, AvatarInfo* avatar, const char* base64);

// Copies a picked picture (.gif, .jpg/.jpeg, .png by its ending, any case) into
// the avatar folder as avatar.gif/avatar.jpeg/avatar.png, replacing the old one;
// stores the MIME type and photo name. Returns 0, 1 for another file type, or a
// negative code (recorded) when the copy failed.
int AvatarCopyFile(AvatarInfo* avatar, const char* pickedPath);

// New base64 text (no line breaks) of the picture; NULL when there is no photo
// or the file is missing or unreadable. The caller frees it.
char* AvatarImageBase64(AvatarInfo* avatar);

// Frees the texts and the record; NULL is ignored.
void AvatarInfoFree(AvatarInfo* avatar);

#endif
