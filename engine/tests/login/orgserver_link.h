// The tests' link to the scripted organisation server (tests/servers/orgserver):
// where it listens (from the port file the ctest fixture leaves, named by the
// environment variable VANTRI_ORGSERVER_PORTFILE) and its control channel (one
// JSON command a line, one JSON reply a line, over TCP on 127.0.0.1).
// Used by the login tests and the peer program, each from one thread.
#ifndef VANTRI_ENGINE_TESTS_LOGIN_ORGSERVER_LINK_H
#define VANTRI_ENGINE_TESTS_LOGIN_ORGSERVER_LINK_H

#include <winsock2.h>
#include <string>
#include <vector>
#include <json/json.h>

class OrgServerLink {
public:
    // Reads the port file. false (with why()) when it is missing or unreadable.
    bool Open();
    int xmppPort() const { return xmppPort_; }
    const std::string& domain() const { return domain_; }
    const std::string& why() const { return why_; }

    // Sends one command and returns the reply ({"ok": false, "error": ...}
    // when the channel fails).
    Json::Value Command(const Json::Value& command);
    // Command and true when the reply says ok.
    bool Ok(const Json::Value& command) { return Command(command).get("ok", false).asBool(); }

    // Clears the server's faults, shapes, sessions and rooms; returns the
    // transcript position from which this test's entries start.
    int Reset();
    // Position of the next transcript entry.
    int Mark();
    // Waits up to seconds for a transcript entry from position since that
    // matches (dir "in"/"out"/"event", user, contains). The entry, or null.
    Json::Value Wait(const Json::Value& match, int since, double seconds);
    // Entries from since that match.
    Json::Value Transcript(const Json::Value& match, int since);
    // One fault for requests matching match (stanza, ns, type, user, contains):
    // action "error", "conflict", "silence" or "drop", times times.
    bool Fault(const Json::Value& match, const char* action, int times = 1);
    // One drop of user's line at the next point of kind (before_read,
    // after_read, before_write, during_write, after_write; see the server's
    // chaos.py), with no drop of the resume that follows.
    bool DropOnce(const char* user, const char* kind);
    // Drops user's line now, as a dead line ends (a reset, no stream end);
    // *dropped (when given) gets the count of lines dropped. true when the
    // server took the command.
    bool Drop(const char* user, int* dropped = NULL);
    // The server's answers to the next resume requests, in order: "00"
    // resumes, "01" refuses, "garbage" answers nonsense, "silence" answers
    // nothing. true when the server took them.
    bool AnswerResumes(const std::vector<const char*>& answers);
    // A notice (headline) with body from the server to user; true when the
    // server took the command.
    bool Headline(const char* user, const std::string& body);

    static Json::Value Match(const char* dir, const char* contains, const char* user = NULL);

    ~OrgServerLink();

private:
    bool Connect();
    int xmppPort_ = 0;
    int controlPort_ = 0;
    std::string domain_;
    std::string why_;
    SOCKET control_ = INVALID_SOCKET;
    std::string pending_;
};

#endif
