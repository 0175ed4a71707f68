// The way to the server: proxies, and what is encrypted stays it.
#include "DownloadFixture.h"

using namespace korvane;
using namespace korvane::test;
using testing::HasSubstr;

namespace {

class DownloadWay : public DownloadFixture {
  protected:
    /// An identity that the downloader trusts from now on.
    void trust(const TlsIdentity& identity) {
        variables.set("SSL_CERT_FILE", folder.file("trusted.pem", identity.certificate()).string());
    }
    static std::string at(const TestServer& proxy) {
        return "http://127.0.0.1:" + std::to_string(proxy.port());
    }

    const std::string wantsPassword =
        "The proxy wants a name and a password that it knows (407); they go into its address, as in "
        "http://name:password@proxy:3128.";
    TestServer server{[this](const Received& request, Peer& peer) { serveFile(request, peer, content); }};
    TestServer proxy{actAsProxy};
};

TEST_F(DownloadWay, theEnvironmentNamesAProxy) {
    variables.set("http_proxy", at(proxy));
    download(modelAt(server.address("a.bin")));
    expectWhole();
    EXPECT_EQ(proxy.requests(), 1);
    EXPECT_EQ(proxy.received()[0].target, server.address("a.bin"));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(DownloadWay, allProxyServesToo) {
    variables.set("all_proxy", at(proxy));
    download(modelAt(server.address("a.bin")));
    expectWhole();
    EXPECT_EQ(proxy.requests(), 1);
}

TEST_F(DownloadWay, theEnvironmentNamesHostsWithoutProxy) {
    variables.set("http_proxy", at(proxy));
    variables.set("no_proxy", "example.org,127.0.0.1");
    download(modelAt(server.address("a.bin")));
    expectWhole();
    EXPECT_EQ(proxy.requests(), 0);
}

TEST_F(DownloadWay, theProxyThatIsNamedForThisDownloadWins) {
    variables.set("http_proxy", "http://127.0.0.1:9");
    variables.set("no_proxy", "*");
    options.proxy = at(proxy);
    download(modelAt(server.address("a.bin")));
    expectWhole();
    EXPECT_EQ(proxy.requests(), 1);
}

TEST_F(DownloadWay, aProxyThatIsGoneIsNotGoneAround) {
    options.proxy = "http://127.0.0.1:9";
    EXPECT_THAT(failure(modelAt(server.address("a.bin"))), HasSubstr("proxy"));
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(DownloadWay, aProxyThatWantsAPasswordGetsIt) {
    TestServer strict([&](const Received& request, Peer& peer) {
        if (request.header("proxy-authorization") == "Basic bmFtZTp3b3Jk")
            return actAsProxy(request, peer);
        peer.send(head("407 Who?", "Proxy-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n"));
    });
    options.proxy = at(strict);
    EXPECT_EQ(failure(modelAt(server.address("a.bin"))), wantsPassword);
    options.proxy = "http://name:word@127.0.0.1:" + std::to_string(strict.port());
    download(modelAt(server.address("a.bin")));
    expectWhole();
    for (const auto& request : server.received())
        EXPECT_EQ(request.header("authorization"), "");
}

TEST_F(DownloadWay, aProxyThatWantsAPasswordForATunnelGetsIt) {
    const TlsIdentity identity;
    trust(identity);
    TestServer safe([&](const Received& request, Peer& peer) { serveFile(request, peer, content); },
                    &identity);
    TestServer strict([&](const Received& request, Peer& peer) {
        if (request.header("proxy-authorization") == "Basic bmFtZTp3b3Jk")
            return actAsProxy(request, peer);
        peer.send(head("407 Who?", "Proxy-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n"));
    });
    options.firstPause = std::chrono::hours(1);
    options.proxy = at(strict);
    EXPECT_EQ(failure(modelAt(safe.address("a.bin"))), wantsPassword);
    EXPECT_EQ(strict.requests(), 1) << "asked again it would say the same";
    options.proxy = "http://name:other@127.0.0.1:" + std::to_string(strict.port());
    EXPECT_EQ(failure(modelAt(safe.address("a.bin"))), wantsPassword);
    options.proxy = "http://name:word@127.0.0.1:" + std::to_string(strict.port());
    download(modelAt(safe.address("a.bin")));
    expectWhole();
    for (const auto& request : safe.received())
        EXPECT_EQ(request.header("proxy-authorization"), "") << "it is for the proxy alone";
}

TEST_F(DownloadWay, aProxyThatForbidsAServerSaysSo) {
    TestServer strict([](const Received&, Peer& peer) {
        peer.send(head("403 Forbidden", "Content-Type: text/html\r\nContent-Length: 12\r\n") +
                  "<html>No<ht>");
    });
    options.firstPause = std::chrono::hours(1);
    options.proxy = at(strict);
    EXPECT_EQ(failure(modelAt("https://models.example/a.bin")),
              "The proxy doesn't let anything through from \"models.example\" (403).");
    EXPECT_EQ(strict.requests(), 1);
}

TEST_F(DownloadWay, aProxyThatIsBusyIsAskedAgain) {
    const TlsIdentity identity;
    trust(identity);
    TestServer safe([&](const Received& request, Peer& peer) { serveFile(request, peer, content); },
                    &identity);
    std::atomic<bool> first = true;
    TestServer busy([&](const Received& request, Peer& peer) {
        if (!first.exchange(false))
            return actAsProxy(request, peer);
        peer.send(head("503 Busy", "Content-Length: 0\r\n"));
    });
    options.proxy = at(busy);
    download(modelAt(safe.address("a.bin")));
    expectWhole();
    EXPECT_EQ(busy.requests(), 2);
}

TEST_F(DownloadWay, encryptedThroughAProxy) {
    const TlsIdentity identity;
    trust(identity);
    TestServer safe([&](const Received& request, Peer& peer) { serveFile(request, peer, content); },
                    &identity);
    variables.set("https_proxy", at(proxy));
    download(modelAt(safe.address("a.bin")));
    expectWhole();
    ASSERT_EQ(proxy.requests(), 1);
    EXPECT_EQ(proxy.received()[0].method, "CONNECT");
    EXPECT_EQ(safe.requests(), 1);
}

TEST_F(DownloadWay, aServerThatNobodyVouchesForIsRefusedAtOnce) {
    const TlsIdentity identity;
    TestServer unsafe([&](const Received& request, Peer& peer) { serveFile(request, peer, content); },
                      &identity);
    options.firstPause = std::chrono::hours(1);
    EXPECT_THAT(failure(modelAt(unsafe.address("a.bin"))), HasSubstr("certificate"));
    EXPECT_EQ(unsafe.requests(), 0);
}

TEST_F(DownloadWay, fromEncryptedToEncrypted) {
    const TlsIdentity identity;
    trust(identity);
    TestServer second([&](const Received& request, Peer& peer) { serveFile(request, peer, content); },
                      &identity);
    TestServer first(
        [&](const Received&, Peer& peer) {
            peer.send(
                head("302 Found", "Location: " + second.address("b.bin") + "\r\nContent-Length: 0\r\n"));
        },
        &identity);
    download(modelAt(first.address("a.bin")));
    expectWhole();
}

TEST_F(DownloadWay, neverFromEncryptedToOpen) {
    const TlsIdentity identity;
    trust(identity);
    options.firstPause = std::chrono::hours(1);
    TestServer first(
        [&](const Received&, Peer& peer) {
            peer.send(
                head("302 Found", "Location: " + server.address("a.bin") + "\r\nContent-Length: 0\r\n"));
        },
        &identity);
    EXPECT_THAT(failure(modelAt(first.address("a.bin"))), HasSubstr("without encryption"));
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(DownloadWay, fromOpenToEncrypted) {
    const TlsIdentity identity;
    trust(identity);
    TestServer second([&](const Received& request, Peer& peer) { serveFile(request, peer, content); },
                      &identity);
    TestServer first([&](const Received&, Peer& peer) {
        peer.send(head("302 Found", "Location: " + second.address("b.bin") + "\r\nContent-Length: 0\r\n"));
    });
    download(modelAt(first.address("a.bin")));
    expectWhole();
}

TEST_F(DownloadWay, neverToAFileOfThisMachine) {
    TestServer first([&](const Received&, Peer& peer) {
        peer.send(head("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n"));
    });
    failure(modelAt(first.address("a.bin")));
    EXPECT_TRUE(std::filesystem::is_empty(whole.parent_path()));
}

}  // namespace
