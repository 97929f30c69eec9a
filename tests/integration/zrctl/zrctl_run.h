// Running zrctl as a child process in the tests: its status, standard output and standard error,
// and a strict look at the JSON it prints (QJsonDocument keeps the last of two equal keys and so
// cannot see a repeated one).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

namespace zrctl_test {

inline std::string readFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct CtlRun {
    int status = -1; // exit status; -1 when ended by a signal
    std::string out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object(); }
};

// Starts argv (argv[0] is the program's path) with its standard output and error in files.
inline pid_t start(const std::vector<std::string>& argv, const std::string& outFile,
                   const std::string& errFile, const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr)) _exit(126);
        std::vector<char*> a;
        for (const auto& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execv(a[0], a.data());
        _exit(127);
    }
    return pid;
}

// Waits up to ms for the child; true with *st set when it ended. A child still running is left so.
inline bool waitFor(pid_t pid, int* st, int ms) {
    for (int t = 0; t <= ms; t += 10) {
        if (waitpid(pid, st, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

inline CtlRun run(const std::vector<std::string>& argv, const std::string& dir,
                  const std::vector<std::string>& env = {}) {
    std::string outFile = dir + "/out.txt", errFile = dir + "/err.txt";
    pid_t pid = start(argv, outFile, errFile, env);
    int st = 0;
    if (!waitFor(pid, &st, 60000)) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    CtlRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

// A loopback port nobody listens on right now.
inline int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    close(s);
    return port;
}

// A socket connected to 127.0.0.1:port, or -1.
inline int connectLoopback(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    return -1;
}

inline bool canConnect(int port) {
    int s = connectLoopback(port);
    if (s >= 0) close(s);
    return s >= 0;
}

// A new directory "/tmp/<prefix>XXXXXX" for a test suite's files; empty when none could be made.
inline std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// The end of a suite: stops its simulator (when one runs) and removes its directory.
inline void stopSimAndRemove(pid_t sim, const std::string& dir) {
    if (sim > 0) {
        kill(sim, SIGTERM);
        waitpid(sim, nullptr, 0);
    }
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
}

#ifdef ZRSIMD_BIN
// Starts zrsimd on the scenario file with its state, control socket ("ctl") and log ("sim.log")
// in dir, any user accepted, and waits until it listens (a loaded machine may take seconds).
// Returns its process id, or -1 with the reason in *why.
inline pid_t startSim(const std::string& dir, const std::string& scenario, int port, std::string* why,
                      const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {ZRSIMD_BIN,   "--state",   dir + "/state.json",  "--scenario",
                                     scenario,     "--port",    std::to_string(port), "--ctl",
                                     dir + "/ctl", "--any-user"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_t pid = start(argv, dir + "/sim.log", dir + "/sim.err");
    for (int i = 0; i < 400 && !canConnect(port); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (canConnect(port)) return pid;
    *why = "zrsimd is not listening: " + readFile(dir + "/sim.log") + readFile(dir + "/sim.err");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}
#endif

// A strict reading of JSON text: every object's keys are recorded with the type of their value
// ('s' string, 'n' number, 'b' boolean, 'z' null, 'o' object, 'a' array). Repeated keys and
// syntax errors are noted in problems.
class JsonKeys {
public:
    std::map<std::string, std::set<char>> types; // key -> every type seen for it
    std::vector<std::string> problems;

    void read(const std::string& text) {
        s_ = text;
        i_ = 0;
        value("");
        ws();
        if (i_ != s_.size()) problems.push_back("trailing text in: " + s_);
    }

private:
    std::string s_;
    size_t i_ = 0;

    void ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
            i_++;
    }
    bool fail(const std::string& why) {
        problems.push_back(why + " at " + std::to_string(i_) + " in: " + s_);
        i_ = s_.size();
        return false;
    }
    bool string(std::string* out) {
        if (s_[i_] != '"') return fail("string expected");
        i_++;
        std::string r;
        while (i_ < s_.size() && s_[i_] != '"') {
            if (s_[i_] == '\\') i_++;
            if (i_ < s_.size()) r += s_[i_++];
        }
        if (i_ >= s_.size()) return fail("unterminated string");
        i_++;
        if (out) *out = r;
        return true;
    }
    // The value's type, or 0 after a syntax error.
    char value(const std::string& where) {
        ws();
        if (i_ >= s_.size()) return fail("value expected after " + where), 0;
        char c = s_[i_];
        if (c == '{') {
            i_++;
            std::set<std::string> seen;
            ws();
            if (s_[i_] == '}') return i_++, 'o';
            for (;;) {
                ws();
                std::string k;
                if (!string(&k)) return 0;
                if (!seen.insert(k).second) problems.push_back("key \"" + k + "\" repeated in: " + s_);
                ws();
                if (s_[i_] != ':') return fail("':' expected"), 0;
                i_++;
                char t = value(k);
                if (!t) return 0;
                types[k].insert(t);
                ws();
                if (s_[i_] == ',') {
                    i_++;
                    continue;
                }
                if (s_[i_] == '}') return i_++, 'o';
                return fail("',' or '}' expected"), 0;
            }
        }
        if (c == '[') {
            i_++;
            ws();
            if (s_[i_] == ']') return i_++, 'a';
            for (;;) {
                if (!value(where)) return 0;
                ws();
                if (s_[i_] == ',') {
                    i_++;
                    continue;
                }
                if (s_[i_] == ']') return i_++, 'a';
                return fail("',' or ']' expected"), 0;
            }
        }
        if (c == '"') return string(nullptr) ? 's' : 0;
        for (const char* word : {"true", "false", "null"})
            if (s_.compare(i_, strlen(word), word) == 0) {
                i_ += strlen(word);
                return word[0] == 'n' ? 'z' : 'b';
            }
        size_t start = i_;
        while (i_ < s_.size() && (isdigit(static_cast<unsigned char>(s_[i_])) || strchr("+-.eE", s_[i_])))
            i_++;
        if (i_ == start) return fail("value expected"), 0;
        return 'n';
    }
};

} // namespace zrctl_test
