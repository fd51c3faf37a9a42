// A small HTTP server on 127.0.0.1 for the tests of the SMS gateway client:
// it listens on a port of its own choosing, records each request's line and
// headers, and answers as the test says — with a status and a body, or not
// at all (the connection stays open and silent until the server stops).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {

// One request as handle parses it from a connection; a header sent twice keeps only its last
// value.
struct HttpTestRequest {
    std::string method;
    std::string target;                         // path and query string, as sent
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// The answer given to every following request; the default is status 200 with an empty body.
struct HttpTestReply {
    int status = 200;
    std::string body;
    bool silent = false; // never answer
};

// One background thread accepts and handles connections one at a time. The test thread reads
// requests_ and replaces reply_ while that thread runs, so both stay behind mutex_.
class HttpTestServer {
public:
    using Request = HttpTestRequest;
    using Reply = HttpTestReply;

    HttpTestServer() : HttpTestServer(Reply{}) {}
    explicit HttpTestServer(Reply reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0)
            throw std::runtime_error("socket");
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname reads back into the same
        // address after bind.
        a.sin_port = 0;
        socklen_t len = sizeof a;
        // On any failure the listener is closed here, since a constructor that throws never runs
        // the destructor.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(listener_);
            throw std::runtime_error("bind 127.0.0.1");
        }
        port_ = ntohs(a.sin_port);
        // The thread starts last, once listener_ and port_ are set, because serve uses the
        // listener at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpTestServer() {
        // serve sees stop_ within its 50 ms poll timeout. Joining before the held sockets and the
        // listener are closed keeps the thread from using a closed descriptor.
        stop_ = true;
        thread_.join();
        for (int fd : held_)
            ::close(fd);
        ::close(listener_);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setReply(Reply reply) {
        std::lock_guard<std::mutex> l(mutex_);
        reply_ = std::move(reply);
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> l(mutex_);
        // Returns a copy, so the test can inspect it while the server thread keeps appending.
        return requests_;
    }

    // A port on 127.0.0.1 where nothing listens (bound, then let go).
    static int closedPort() {
        // Binds to port 0, reads the port given, and closes the socket, so a connection to that
        // port is refused unless something else takes it meanwhile.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

private:
    static std::string statusText(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            // Only the reason phrase depends on this; any other status is still sent with its own
            // number.
            return "Status";
        }
    }

    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms timeout lets the loop recheck stop_. Connections are handled serially, so
            // a second client waits until handle returns.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            handle(fd);
        }
    }

    // Reads the head (and a body of Content-Length bytes), records it and
    // answers.
    void handle(int fd) {
        std::string data;
        std::size_t headEnd = std::string::npos;
        char buf[4096];
        // Reads until the blank line that ends the head. If the peer closes or the server stops
        // first, nothing is recorded and the connection is dropped.
        while (!stop_ && (headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            data.append(buf, static_cast<std::size_t>(n));
        }
        if (headEnd == std::string::npos) {
            ::close(fd);
            return;
        }
        Request r;
        const std::string head = data.substr(0, headEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        // The request line splits at its first and last space: "POST /send?a=1 HTTP/1.1" gives
        // method "POST" and target "/send?a=1".
        const std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        r.method = first.substr(0, sp1);
        r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line =
                head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            r.headers[name] = line.substr(v);
        }
        // The body starts with whatever was read past the head, then grows until Content-Length
        // bytes have arrived. With no such header, it is only what came with the head.
        r.body = data.substr(headEnd + 4);
        const std::size_t want =
            r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        while (!stop_ && r.body.size() < want) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            r.body.append(buf, static_cast<std::size_t>(n));
        }
        Reply reply;
        {
            std::lock_guard<std::mutex> l(mutex_);
            requests_.push_back(r);
            reply = reply_;
        }
        if (reply.silent) {
            // A silent connection stays open and unanswered until the destructor closes it, so the
            // client sees only a timeout. handle returns at once so that other connections are
            // still served.
            held_.push_back(fd);
            return;
        }
        const std::string out =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + statusText(reply.status) +
            "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(reply.body.size()) +
            "\r\nConnection: close\r\n\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            // MSG_NOSIGNAL turns a client that already hung up into an error instead of a SIGPIPE
            // that would end the test process; the loop covers partial sends.
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    Reply reply_;
    std::vector<Request> requests_;
    std::vector<int> held_; // silent connections, closed when the server stops
};

} // namespace korvane::testing
