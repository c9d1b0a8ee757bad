/* Resource ids of VTRActive.exe (shared by its resource script and its code). */
#ifndef VANTRI_LAUNCHER_RESOURCE_H
#define VANTRI_LAUNCHER_RESOURCE_H

#define IDS_APP_TITLE 103 /* "VTRActive" */
#define IDI_VTRACTIVE 107 /* the program icon */
#define IDI_SMALL 108     /* the same picture for small icon places */
#define IDC_VTRACTIVE 109 /* "VTRACTIVE" */

#define LAUNCHER_STRING_CHARS 100 /* room for a string-table text */

#endif
