/*
 * Runs a Python HTTPS server as a child process under a work folder. start() makes the folders,
 * runs the certificate script to its end, spawns the server and then polls for a port file, from
 * which it builds the address that base() gives. The object owns the server process and kills it
 * in its destructor.
 */
#pragma once

// A loopback HTTPS server for tests (serve.py beside this header) with a throw-away certificate
// authority (make_ca.sh) that only the test's own clients trust.

#include "platform/fs.hpp"
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace mirefold::test_support {

class LoopbackHttps {
public:
    // `work` holds the certificates, the served files (served()) and the request log.
    explicit LoopbackHttps(std::filesystem::path work) : m_work(std::move(work)) {}
    ~LoopbackHttps()
    {
        if (m_server)
            (void)m_server->kill_and_wait();
    }

    static bool available()
    {
        return std::filesystem::exists("/usr/bin/python3") && std::filesystem::exists("/usr/bin/openssl");
    }

    ::testing::AssertionResult start()
    {
        const std::filesystem::path fixtures = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "https";
        if (!platform::create_directories(certs()) || !platform::create_directories(served()))
            return ::testing::AssertionFailure() << "cannot make the server's folders";
        auto ca = platform::ChildProcess::spawn({ "/bin/sh", (fixtures / "make_ca.sh").string(), certs().string() });
        if (!ca)
            return ::testing::AssertionFailure() << ca.error().text;
        // Success needs three things: the wait itself worked, it gave an exit status, and that
        // status is zero.
        auto made = ca->wait_for(std::chrono::seconds(60));
        if (!made || !*made || **made != 0)
            return ::testing::AssertionFailure() << "make_ca.sh failed: " << ca->error_output();
        auto server = platform::ChildProcess::spawn({ "/usr/bin/python3", (fixtures / "serve.py").string(),
            served().string(), (certs() / "server.pem").string(), (certs() / "server.key").string(),
            (m_work / "port").string(), log().string() });
        if (!server)
            return ::testing::AssertionFailure() << server.error().text;
        // Stored before the wait for the port, so the destructor still kills the server when the
        // wait fails.
        m_server.emplace(std::move(*server));
        // Up to 2000 tries 5 ms apart, so about 10 seconds in all. The port file's text goes into
        // the address as it stands.
        for (int i = 0; i < 2000; ++i) {
            if (auto port = platform::read_file_capped(m_work / "port", 64)) {
                m_base = "https://127.0.0.1:" + *port + "/";
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ::testing::AssertionFailure() << "the server did not start: " << m_server->error_output();
    }

    const std::string& base() const { return m_base; }
    std::filesystem::path ca_file() const { return certs() / "ca.pem"; }
    std::filesystem::path served() const { return m_work / "served"; }
    std::filesystem::path log() const { return m_work / "requests.log"; }
    // One line per request: its path and its Range header.
    std::string requests() const { return platform::read_file_capped(log(), 1 << 20).value_or(""); }

private:
    std::filesystem::path certs() const { return m_work / "certs"; }

    std::filesystem::path m_work;
    // Empty until start() has spawned the server; the destructor then has nothing to kill.
    std::optional<platform::ChildProcess> m_server;
    // Empty until start() has succeeded.
    std::string m_base;
};

}
