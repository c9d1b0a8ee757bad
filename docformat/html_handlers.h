/*
 * html_handlers.h - the HTML tag handlers.
 *
 * The HTML reader's tag table (built by HtmlAddHandlers in its constructor)
 * maps a lower-case tag name to a stateless handler; each tag read calls
 * Handle(reader, tag). "Not closing" below means an opening tag without a
 * trailing slash, "closing only" an end tag.
 */
#ifndef VANTRI_DOCFORMAT_HTML_HANDLERS_H
#define VANTRI_DOCFORMAT_HTML_HANDLERS_H

#include <map>
#include <memory>
#include <string>

namespace DoxEngine {

class HtmlReader;
struct HtmlTag;

class HtmlBaseHandler {
public:
    virtual ~HtmlBaseHandler() {}
    virtual void Handle(HtmlReader& reader, const HtmlTag& tag) = 0;
};

/* br: a single paragraph break for every form of the tag. */
class BrHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

/* p: a double paragraph break when opening. */
class PHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class ScriptHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class IframeHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class BHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class IHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class UHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

/* div: justification from the align attribute; the end tag clears it. */
class DivHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

/* center: centred until the end tag. */
class CenterHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

/* li: an asterisk before the item, a paragraph break after it. */
class LiHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class TableHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

class TrHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

/* td and th. */
class TdHandler : public HtmlBaseHandler {
public:
    void Handle(HtmlReader& reader, const HtmlTag& tag) override;
};

/* Fills an HTML reader's tag table, one handler object per entry. */
void HtmlAddHandlers(std::map<std::string, std::shared_ptr<HtmlBaseHandler>>& table);

}  // namespace DoxEngine

#endif
