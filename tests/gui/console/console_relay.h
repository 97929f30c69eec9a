// A TCP relay between the console and one agent of zrsimd, on its own thread (the console blocks
// its thread in every request, so the relay cannot share it). It forwards both ways and can cut
// the connection at one exact request: the first one of a given component and request number that
// the console sends, once.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace consoletest {

class Relay {
public:
    // Listens on listenAddr:port and forwards each connection to agentAddr:port.
    bool start(const char* listenAddr, const char* agentAddr, int port) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = addr(listenAddr, port);
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0)
            return false;
        agent_ = addr(agentAddr, port);
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~Relay() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) close(listen_);
        listen_ = -1;
    }
    // The next request (component, request) from the console closes both sides instead of being
    // passed on; once.
    void cutAt(int32_t component, int32_t request) {
        cutComponent_ = component;
        cutRequest_ = request;
        armed_ = true;
    }
    bool cut() const { return cut_; }
    int connections() const { return connections_; }

private:
    static sockaddr_in addr(const char* ip, int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, ip, &a.sin_addr);
        return a;
    }
    static int32_t be32(const unsigned char* p) {
        return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
    }

    struct Pair {
        int client = -1;
        int agent = -1;
        std::string fromClient; // bytes of the console's stream not yet framed
        size_t bodyLeft = 0;    // body bytes of the current request still to pass
    };

    void closePair(Pair& p) {
        if (p.client >= 0) close(p.client);
        if (p.agent >= 0) close(p.agent);
        p.client = p.agent = -1;
    }

    // Passes the console's bytes on a message at a time; false when the cut fell here.
    bool fromConsole(Pair& p, const char* data, size_t n) {
        p.fromClient.append(data, n);
        std::string out;
        for (;;) {
            if (p.bodyLeft > 0) {
                size_t take = std::min(p.bodyLeft, p.fromClient.size());
                out.append(p.fromClient, 0, take);
                p.fromClient.erase(0, take);
                p.bodyLeft -= take;
                if (p.bodyLeft > 0) break;
            }
            if (p.fromClient.size() < 24) break;
            auto* h = reinterpret_cast<const unsigned char*>(p.fromClient.data());
            int32_t component = be32(h + 12), request = be32(h + 16), length = be32(h + 20);
            if (armed_ && component == cutComponent_ && request == cutRequest_) {
                armed_ = false;
                cut_ = true;
                return false;
            }
            out.append(p.fromClient, 0, 24);
            p.fromClient.erase(0, 24);
            p.bodyLeft = length > 0 ? size_t(length) : 0;
        }
        return sendAll(p.agent, out.data(), out.size());
    }

    static bool sendAll(int fd, const char* d, size_t n) {
        while (n > 0) {
            ssize_t w = send(fd, d, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            d += w;
            n -= size_t(w);
        }
        return true;
    }

    void run() {
        std::vector<Pair> pairs;
        char buf[65536];
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.agent, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            const size_t polled = pairs.size();
            if (fds[0].revents & POLLIN) {
                Pair p;
                p.client = accept(listen_, nullptr, nullptr);
                p.agent = socket(AF_INET, SOCK_STREAM, 0);
                if (connect(p.agent, reinterpret_cast<sockaddr*>(&agent_), sizeof agent_) != 0) {
                    closePair(p);
                } else {
                    connections_++;
                    pairs.push_back(p);
                }
            }
            for (size_t i = 0; i < polled; i++) {
                Pair& p = pairs[i];
                short cr = fds[1 + 2 * i].revents, ar = fds[2 + 2 * i].revents;
                bool ok = true;
                if (cr & (POLLIN | POLLHUP | POLLERR)) {
                    ssize_t n = recv(p.client, buf, sizeof buf, 0);
                    ok = n > 0 && fromConsole(p, buf, size_t(n));
                }
                if (ok && (ar & (POLLIN | POLLHUP | POLLERR))) {
                    ssize_t n = recv(p.agent, buf, sizeof buf, 0);
                    ok = n > 0 && sendAll(p.client, buf, size_t(n));
                }
                if (!ok) closePair(p);
            }
            std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
        }
        for (Pair& p : pairs)
            closePair(p);
    }

    int listen_ = -1;
    sockaddr_in agent_{};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> armed_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> connections_{0};
    int32_t cutComponent_ = 0;
    int32_t cutRequest_ = 0;
};

} // namespace consoletest
