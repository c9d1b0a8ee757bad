/*
 * Registry scripts of vt_com servers: the text a server keeps in a "REGISTRY"
 * resource that says which keys and values registration writes and which of
 * them unregistration removes. Used by CComServerModule; any thread.
 *
 * Script form (UTF-8, names and values in single quotes, '' for a quote):
 *     HKCR
 *     {
 *         NoRemove CLSID
 *         {
 *             ForceRemove '%CLSID%' = s 'My Object'
 *             {
 *                 InprocServer32 = s '%MODULE%'
 *                 {
 *                     val ThreadingModel = s 'apartment'
 *                 }
 *             }
 *         }
 *     }
 * Roots: HKCR (the user's classes root when registering per user), HKCU, HKLM.
 * A key may carry "= s 'text'" or "= d 'number'" as its default value, and a
 * body of sub-keys and "val Name = s|d 'value'" lines. Modifiers: NoRemove
 * (unregistering keeps the key and only walks its body), ForceRemove
 * (registering first deletes the key with everything under it), Delete
 * (registering deletes the key). Unregistering deletes every other key with all
 * it holds. %NAME% is replaced inside every token; %% gives one percent sign.
 */
#ifndef VT_CLASSLIB_COM_REGISTRAR_H
#define VT_CLASSLIB_COM_REGISTRAR_H

#include "classlib/com/com_module.h"

// Runs a script of length bytes: reg = true registers, false unregisters;
// perUser sends HKCR to HKEY_CURRENT_USER\Software\Classes. Returns S_OK, E_FAIL
// for a script that does not parse or names an unknown %NAME%, or the
// registry's failure (HRESULT_FROM_WIN32) for the first key or value that could
// not be written. Keys and values already absent are not failures when
// unregistering.
HRESULT ComRegistryScriptRun(const char* script, int length, const ComReplacement* replacements, int count, bool reg,
                             bool perUser);

#endif
