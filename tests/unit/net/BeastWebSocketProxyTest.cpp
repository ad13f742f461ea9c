#include "unit/net/SocketTest.h"
#include "unit/net/TestProxy.h"

#include <gmock/gmock.h>

namespace zelvo {

namespace {

using Kind = NetworkFailure::Kind;
using testing::HasSubstr;
using testing::IsEmpty;

class BeastWebSocketProxyTest : public SocketTest {
protected:
    /// Sends one message through the proxy and reads it at the server. Only the proxy can resolve the
    /// server's host name.
    std::string sentThrough(std::string const& url)
    {
        WebSocketRequest request;
        request.url = url;
        auto client = open(request);
        auto peer = wait(server.acceptUpgraded());
        wait(client->send("through"));
        return wait(peer->read())->payload;
    }

    TestProxy proxy{io.get_executor(), server.port()};
};

TEST_F(BeastWebSocketProxyTest, tunnelsPlainSocketsByConnect)
{
    ScopedVariable const variable("http_proxy", proxy.url());

    EXPECT_EQ(sentThrough("ws://only-the-proxy-knows.invalid/machines/connect"), "through");

    ASSERT_EQ(proxy.heads().size(), 1U);
    EXPECT_THAT(proxy.heads()[0],
                testing::StartsWith("CONNECT only-the-proxy-knows.invalid:80 HTTP/1.1\r\n"));
    EXPECT_THAT(proxy.heads()[0], Not(HasSubstr("Authorization")));
}

TEST_F(BeastWebSocketProxyTest, givesOnlyTheProxyItsCredentials)
{
    ScopedVariable const variable("all_proxy", proxy.url("Aladdin:open%20sesame"));
    WebSocketRequest request;
    request.url = "ws://only-the-proxy-knows.invalid:8080/";
    request.headers = {{"Authorization", "Bearer token"}};
    auto client = open(request);
    auto peer = wait(server.acceptUpgraded());

    ASSERT_EQ(proxy.heads().size(), 1U);
    EXPECT_THAT(proxy.heads()[0], HasSubstr("Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"));
    EXPECT_THAT(proxy.heads()[0], Not(HasSubstr("Bearer")));
    EXPECT_THAT(peer->requestHead, HasSubstr("Authorization: Bearer token\r\n"));
    EXPECT_THAT(peer->requestHead, Not(HasSubstr("Proxy-Authorization")));
}

TEST_F(BeastWebSocketProxyTest, goesPastTheProxyWhereNoProxySaysSo)
{
    ScopedVariable const variable("http_proxy", proxy.url());
    ScopedVariable const exempt("no_proxy", "example.org,127.0.0.1");

    EXPECT_EQ(sentThrough(server.url()), "through");

    EXPECT_THAT(proxy.heads(), IsEmpty());
}

TEST_F(BeastWebSocketProxyTest, usesTheProxyForTheLoopbackToo)
{
    ScopedVariable const variable("http_proxy", proxy.url());
    ScopedVariable const exempt("no_proxy", "example.org");

    EXPECT_EQ(sentThrough(server.url()), "through");

    EXPECT_EQ(proxy.heads().size(), 1U);
}

TEST_F(BeastWebSocketProxyTest, doesNotTakeTheProxysRefusalForTheServers)
{
    ScopedVariable const variable("http_proxy", proxy.url("user:secret"));
    std::vector<std::pair<std::string, Kind>> const cases{
        {"HTTP/1.1 401 Unauthorized\r\n\r\n", Kind::other},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 100\r\n\r\n", Kind::other},
        {"HTTP/1.1 502 Bad Gateway\r\n\r\n", Kind::unreachable},
        {"nonsense\r\n\r\n", Kind::other},
        {"HTTP/1.1 200 OK\r\n\r\nHTTP/1.1 401 Unauthorized\r\n\r\n", Kind::other},
        {std::string(40'000, 'x'), Kind::other},
    };
    for (auto const& [answer, kind] : cases) {
        proxy.refuseWith(answer);
        WebSocketRequest request;
        request.url = "ws://only-the-proxy-knows.invalid/";
        auto client = open(request);

        auto const failure = failureOfTask(client->receive());

        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, kind) << answer.substr(0, 40);
        EXPECT_EQ(client->httpStatus(), std::nullopt);
        EXPECT_THAT(failure->description, Not(HasSubstr("secret")));
    }
}

TEST_F(BeastWebSocketProxyTest, isUnreachableWhenTheProxyIs)
{
    ScopedVariable const variable("http_proxy", "http://127.0.0.1:1");
    WebSocketRequest request;
    request.url = server.url();

    EXPECT_EQ(failureOfTask(open(request)->receive())->kind, Kind::unreachable);
}

TEST_F(BeastWebSocketProxyTest, tunnelsTlsAndChecksTheServersNameInside)
{
    TestCertificates const certificates("only-the-proxy-knows.invalid");
    ScopedVariable const store("SSL_CERT_FILE", certificates.authorityFile);
    TestServer secureServer(io.get_executor(), &certificates);
    TestProxy secureProxy(io.get_executor(), secureServer.port());
    ScopedVariable const variable("https_proxy", secureProxy.url());
    WebSocketRequest request;
    request.url = "wss://only-the-proxy-knows.invalid/";

    auto client = open(request);
    auto peer = wait(secureServer.acceptUpgraded());
    wait(peer->write(textMessage("hello")));

    EXPECT_EQ(wait(client->receive()).payload, "hello");
    EXPECT_EQ(peer->serverName, "only-the-proxy-knows.invalid");
    EXPECT_THAT(secureProxy.heads().at(0), testing::StartsWith("CONNECT only-the-proxy-knows.invalid:443 "));
}

} // namespace

} // namespace zelvo
