/*
 * html_entities.h - the named character entities the HTML reader knows.
 *
 * The 96 Latin-1 entities of HTML 4.01 (nbsp 160 through yuml 255) and
 * quot, amp, lt and gt. Names are case-sensitive (&Eacute; is 201,
 * &eacute; 233). Used by HtmlReader to build its entity table.
 */
#ifndef VANTRI_DOCFORMAT_HTML_ENTITIES_H
#define VANTRI_DOCFORMAT_HTML_ENTITIES_H

#include <map>
#include <string>

namespace DoxEngine {

/* Fills table with every entity name and its character code. */
void HtmlAddEntities(std::map<std::string, int>& table);

}  // namespace DoxEngine

#endif
