// The tests' link to the scripted organisation server (see orgserver_link.h).
#include "engine/tests/login/orgserver_link.h"

#include <stdio.h>
#include <stdlib.h>
#include <fstream>
#include <sstream>

namespace {

std::string ToLine(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value) + "\n";
}

// Parses text into *out and returns false on malformed JSON; the reader's error text is discarded.
bool Parse(const std::string& text, Json::Value* out)
{
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream stream(text);
    return Json::parseFromStream(reader, stream, out, &errors);
}

}  // namespace

bool OrgServerLink::Open()
{
    const char* path = getenv("VANTRI_ORGSERVER_PORTFILE");
    if (path == NULL || path[0] == '\0') {
        why_ = "VANTRI_ORGSERVER_PORTFILE is not set (run through ctest: fixture orgserver)";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why_ = std::string("cannot read ") + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    Json::Value ports;
    if (!Parse(text.str(), &ports)) {
        why_ = std::string("bad port file ") + path;
        return false;
    }
    // A key missing from the port file reads as 0 here, which makes Open return false; domain
    // defaults to empty.
    xmppPort_ = ports.get("xmpp", 0).asInt();
    controlPort_ = ports.get("control", 0).asInt();
    domain_ = ports.get("domain", "").asString();
    return xmppPort_ > 0 && controlPort_ > 0;
}

OrgServerLink::~OrgServerLink()
{
    if (control_ != INVALID_SOCKET)
        closesocket(control_);
}

bool OrgServerLink::Connect()
{
    // The control socket is opened lazily on first use and kept for later commands. After a failed
    // connect control_ stays invalid, so the next Command tries again.
    if (control_ != INVALID_SOCKET)
        return true;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // controlPort_ comes from Open, which must have succeeded first; otherwise it is 0.
    address.sin_port = htons((u_short)controlPort_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, (sockaddr*)&address, sizeof(address)) != 0) {
        closesocket(s);
        return false;
    }
    control_ = s;
    return true;
}

Json::Value OrgServerLink::Command(const Json::Value& command)
{
    Json::Value failed;
    failed["ok"] = false;
    if (!Connect()) {
        failed["error"] = "control channel unreachable";
        return failed;
    }
    std::string line = ToLine(command);
    size_t sent = 0;
    // send may take only part of the line, so the loop resends the rest until all of it is out.
    while (sent < line.size()) {
        int n = send(control_, line.data() + sent, (int)(line.size() - sent), 0);
        if (n <= 0) {
            failed["error"] = "send failed";
            return failed;
        }
        sent += (size_t)n;
    }
    // Replies are read into pending_, which keeps any bytes after the first newline. A reply split
    // across recv calls is joined, and a second line that arrived in the same read waits for the
    // next Command.
    for (;;) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string reply = pending_.substr(0, end);
            // The line is removed before parsing, so a malformed reply is consumed and does not
            // block later ones.
            pending_.erase(0, end + 1);
            Json::Value value;
            if (!Parse(reply, &value)) {
                failed["error"] = "bad reply";
                return failed;
            }
            return value;
        }
        char buffer[65536];
        int n = recv(control_, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            failed["error"] = "control channel closed";
            return failed;
        }
        pending_.append(buffer, (size_t)n);
    }
}

int OrgServerLink::Reset()
{
    Json::Value command;
    command["op"] = "reset";
    // 0 when the reply lacks seq, which includes every failed reply.
    return Command(command).get("seq", 0).asInt();
}

int OrgServerLink::Mark()
{
    Json::Value command;
    command["op"] = "mark";
    return Command(command).get("seq", 0).asInt();
}

Json::Value OrgServerLink::Wait(const Json::Value& match, int since, double seconds)
{
    Json::Value command;
    command["op"] = "wait";
    command["match"] = match;
    command["since"] = since;
    command["timeout"] = seconds;
    Json::Value reply = Command(command);
    // Any reply without ok true yields a null value, which PeerProcess::Start tests with isNull.
    return reply.get("ok", false).asBool() ? reply["entry"] : Json::Value();
}

Json::Value OrgServerLink::Transcript(const Json::Value& match, int since)
{
    Json::Value command;
    command["op"] = "transcript";
    command["match"] = match;
    command["since"] = since;
    // A failed reply has no entries, so this yields a null value, whose size is 0.
    return Command(command)["entries"];
}

bool OrgServerLink::Fault(const Json::Value& match, const char* action, int times)
{
    Json::Value command;
    command["op"] = "fault";
    command["match"] = match;
    command["action"] = action;
    command["times"] = times;
    return Ok(command);
}

bool OrgServerLink::DropOnce(const char* user, const char* kind)
{
    Json::Value command;
    command["op"] = "chaos";
    command["user"] = user;
    command["drops"] = 1;
    // A gap of [1, 1] places the single drop at the very next point of the given kind, and
    // resume_share 0 keeps it off the resume.
    command["gap"].append(1);
    command["gap"].append(1);
    command["kinds"].append(kind);
    command["resume_share"] = 0;
    return Ok(command);
}

bool OrgServerLink::Drop(const char* user, int* dropped)
{
    Json::Value command;
    command["op"] = "drop";
    command["user"] = user;
    Json::Value reply = Command(command);
    if (dropped != NULL)
        *dropped = reply.get("dropped", 0).asInt();
    return reply.get("ok", false).asBool();
}

bool OrgServerLink::AnswerResumes(const std::vector<const char*>& answers)
{
    Json::Value command;
    command["op"] = "resume";
    // Set explicitly so that an empty list goes out as [] rather than null.
    command["answers"] = Json::Value(Json::arrayValue);
    for (const char* answer : answers)
        command["answers"].append(answer);
    return Ok(command);
}

bool OrgServerLink::Headline(const char* user, const std::string& body)
{
    Json::Value command;
    command["op"] = "headline";
    command["to"] = user;
    command["body"] = body;
    return Ok(command);
}

Json::Value OrgServerLink::Match(const char* dir, const char* contains, const char* user)
{
    // An object from the start, so a match with every argument NULL is sent as {} rather than
    // null; each NULL argument is simply left out.
    Json::Value match(Json::objectValue);
    if (dir != NULL)
        match["dir"] = dir;
    if (contains != NULL)
        match["contains"] = contains;
    if (user != NULL)
        match["user"] = user;
    return match;
}
