// The platform DOM (MSXML DOMDocument, COM) as the engine uses it: one new
// document per stanza or answer, made through a class factory that each thread
// obtains once and keeps (creating documents through CoCreateInstance costs
// about twenty times more). COM is initialised on a thread the first time the
// thread asks for a document, when the thread has not done so itself.
// Threads: the connection thread, and any thread that parses XML; each thread
// has its own factory, used only on that thread.
#ifndef VANTRI_ENGINE_XML_DOM_H
#define VANTRI_ENGINE_XML_DOM_H

#include <windows.h>
#include <msxml2.h>

// A new empty DOM document with one reference (the caller releases it), made
// through the calling thread's cached class factory. NULL when COM or MSXML is
// not available on this thread (nothing recorded).
IXMLDOMDocument2* XmlDomCreate(void);

// A new document holding the parsed text (length characters; -1: up to the
// terminating NUL). Returns the document, or NULL when it could not be made.
// *loaded is set to true when the text parsed; on false the document is still
// returned so that its parseError can be read (caller releases it). Text that
// XmlDomInputAccepted refuses is not handed to the parser: the document stays
// empty and *loaded false.
IXMLDOMDocument2* XmlDomLoad(const wchar_t* text, int length, bool* loaded);

// The same for a text that already is a BSTR (it stays the caller's).
IXMLDOMDocument2* XmlDomLoadBstr(BSTR text, bool* loaded);

// Releases the calling thread's cached class factory (for threads that end
// with CoUninitialize). The next XmlDomCreate on the thread obtains a new one.
void XmlDomThreadRelease(void);

// Loads the platform's XML library (msxml3.dll) on a short-lived background
// thread and keeps it loaded for the run, so that the first stanza parsed
// after a login does not wait for the library to load. Any thread; returns at
// once; nothing happens when the thread cannot start (the first document
// then loads the library as before).
void XmlDomPreload(void);

#endif
