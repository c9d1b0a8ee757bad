// The MSXML class and interface ids that mingw-w64's msxml2.h declares but no
// import library defines: the version-independent DOMDocument of MSXML 3
// ("MSXML2.DOMDocument"; msxml2.h spells its id CLSID_DOMDocument2) and
// IXMLDOMDocument2. Defined once here for the whole program.
#include <windows.h>
#include <msxml2.h>

extern "C" const CLSID CLSID_DOMDocument2 = {0xf6d90f11, 0x9c73, 0x11d3, {0xb3, 0x2e, 0x00, 0xc0, 0x4f, 0x99, 0x0b, 0xb4}};
extern "C" const IID IID_IXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
