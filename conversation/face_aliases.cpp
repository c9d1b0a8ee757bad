/*
 * face_aliases.cpp - the alias table of the faces and their face codes.
 * Several faces share one emoticon; the lowest face number wins when typed.
 */
#include "conversation/face_aliases.h"

const wchar_t* const FaceAliasTable[FACE_COUNT] = {
    L";微笑 ;:O ;wx",  L";可爱 ;:~ ;ka",  L";呲牙 ;:* ;cy",  L";发怒 ;:| ;fn",  L";抠鼻 ;8-) ;kb",
    L";惊讶 ;:O ;jy",  L";撇嘴 ;:~ ;pz",  L";色   ;:* ;se",  L";发呆 ;:| ;fd",  L";得意 ;8-) ;dy",
    L";流泪 ;:< ;ll",  L";害羞 ;:$ ;hx",  L";闭嘴 ;:X ;bz",  L";睡   ;:Z ;sj",  L";大哭 ;:'( ;dk",
    L";尴尬 ;:< ;gg",  L";可怜 ;:$ ;kl",  L";快哭 ;:X ;kk",  L";流汗 ;:Z ;lh",  L";难过 ;:'( ;ng",
    L";敲打 ;:< ;qd",  L";衰   ;:$ ;sh",  L";左哼 ;:X ;zh",  L";右哼 ;:Z ;yh",  L";亲亲 ;:'( ;qq",
    L";坏笑 ;:< ;ax",  L";奋斗 ;:$ ;ed",  L";擦汗 ;:X ;ch",  L";委屈 ;:Z ;wq",  L";阴险 ;:'( ;yx",
    L";拜拜 ;:< ;bb",  L";鄙视 ;:$ ;ps",  L";笑   ;:X ;xi",  L";疑问 ;:Z ;yw",  L";晕   ;:'( ;yu",
    L";抓狂 ;:< ;kz",
};

const wchar_t* const ChatFaceCodes[FACE_COUNT] = {
    L";wx", L";ka", L";cy", L";fn", L";kb", L";jy", L";pz", L";se", L";fd", L";dy", L";ll", L";hx",
    L";bz", L";sj", L";dk", L";gg", L";kl", L";kk", L";lh", L";ng", L";qd", L";sh", L";zh", L";yh",
    L";qq", L";ax", L";ed", L";ch", L";wq", L";yx", L";bb", L";ps", L";xi", L";yw", L";yu", L";kz",
};
