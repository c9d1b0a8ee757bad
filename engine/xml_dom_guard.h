// What is kept away from the platform's XML parser. Wine's MSXML, which the
// client runs on, fails on some malformed text worse than by refusing it: an
// XML declaration whose version has some thirty digits overruns its stack, and
// comment openers inside a start tag or an unclosed or malformed comment take
// it time growing with the square of their count (16,000 of them: a second).
// XmlDomLoadBstr asks XmlDomInputAccepted first and treats a refused text as
// one that did not load. What is refused is not well-formed XML, or declares a
// version, encoding or standalone value that no XML 1 stream writes, so a
// well-formed stream loses nothing.
#ifndef VANTRI_ENGINE_XML_DOM_GUARD_H
#define VANTRI_ENGINE_XML_DOM_GUARD_H

// Longest version number accepted after "1." in an XML declaration.
#define XML_DECLARATION_MAX_VERSION_DIGITS 9

// false when text (length UTF-16 units; NUL not needed) holds an XML
// declaration that is not of the form version, encoding, standalone with a
// version "1." and at most XML_DECLARATION_MAX_VERSION_DIGITS digits, a "<"
// inside a start tag (before its ">"), or a comment that does not end at its
// first "--" with "-->"; true otherwise (also for NULL or empty text).
// Linear in length; no allocation; any thread.
bool XmlDomInputAccepted(const wchar_t* text, int length);

#endif
