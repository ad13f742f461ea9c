#include "platform/portable/net/ProxyChoice.h"

#include "platform/WebSocket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace zelvo {

namespace {

using Variables = std::map<std::string, std::string>;

std::optional<Proxy> chosen(Variables variables, bool secure, std::string host = "example.org")
{
    auto lookup = [variables](std::string const& name) -> std::optional<std::string> {
        auto const found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    return proxyFor(secure, std::move(host), secure ? 443 : 80, lookup);
}

TEST(ProxyChoice, isNoneWithoutVariables)
{
    EXPECT_EQ(chosen({}, true), std::nullopt);
    EXPECT_EQ(chosen({}, false), std::nullopt);
}

TEST(ProxyChoice, goesByTheKindOfConnection)
{
    Variables const variables{{"http_proxy", "http://plain:1"}, {"https_proxy", "http://secure:2"}};

    EXPECT_EQ(chosen(variables, false), (Proxy{"plain", 1, ""}));
    EXPECT_EQ(chosen(variables, true), (Proxy{"secure", 2, ""}));
}

TEST(ProxyChoice, fallsBackToTheOneForAll)
{
    EXPECT_EQ(chosen({{"all_proxy", "http://all:3"}}, true)->host, "all");
    EXPECT_EQ(chosen({{"ALL_PROXY", "http://all:3"}}, false)->host, "all");
    EXPECT_EQ(chosen({{"all_proxy", "http://all:3"}, {"https_proxy", "own:1"}}, true)->host, "own");
}

TEST(ProxyChoice, takesUpperCaseExceptForPlainHttp)
{
    EXPECT_EQ(chosen({{"HTTPS_PROXY", "http://upper:2"}}, true)->host, "upper");
    EXPECT_EQ(chosen({{"HTTPS_PROXY", "upper:2"}, {"https_proxy", "lower:2"}}, true)->host, "lower");
    EXPECT_EQ(chosen({{"HTTP_PROXY", "http://upper:2"}}, false), std::nullopt);
}

TEST(ProxyChoice, readsTheProxysAddress)
{
    auto const proxy = [](std::string text) { return *chosen({{"all_proxy", std::move(text)}}, true); };

    EXPECT_EQ(proxy("proxy:3128"), (Proxy{"proxy", 3128, ""}));
    EXPECT_EQ(proxy("http://proxy"), (Proxy{"proxy", 1080, ""}));
    EXPECT_EQ(proxy("http://[::1]:8/"), (Proxy{"::1", 8, ""}));
    EXPECT_EQ(proxy("http://us%40er:p%3Ass@proxy:8"), (Proxy{"proxy", 8, "us@er:p:ss"}));
    EXPECT_EQ(proxy("user@proxy:8"), (Proxy{"proxy", 8, "user:"}));
}

TEST(ProxyChoice, refusesProxiesOfOtherKindsWithoutRepeatingTheirAddress)
{
    for (char const* const text : {"socks5://user:secret@proxy:1", "https://user:secret@proxy:1", "http://",
                                   ":secret:", "http://user:secret@"}) {
        try {
            chosen({{"all_proxy", text}}, true);
            ADD_FAILURE() << text;
        } catch (NetworkFailure const& failure) {
            EXPECT_THAT(failure.description, Not(testing::HasSubstr("secret")));
        }
    }
}

TEST(ProxyChoice, leavesOutWhatNoProxyNames)
{
    Variables const variables{{"all_proxy", "proxy:1"}, {"no_proxy", "localhost, example.org,10.0.0.0/8"}};

    EXPECT_EQ(chosen(variables, true, "example.org"), std::nullopt);
    EXPECT_EQ(chosen(variables, true, "a.example.org"), std::nullopt);
    EXPECT_EQ(chosen(variables, false, "10.1.2.3"), std::nullopt);
    EXPECT_TRUE(chosen(variables, true, "example.com"));
    EXPECT_EQ(chosen({{"all_proxy", "proxy:1"}, {"NO_PROXY", "*"}}, true), std::nullopt);
}

TEST(ProxyChoice, matchesNamesByWholeLabelsWithoutRegardToCase)
{
    EXPECT_TRUE(isProxyExempt("example.org", "example.org", 80));
    EXPECT_TRUE(isProxyExempt(".example.org", "example.org", 80));
    EXPECT_TRUE(isProxyExempt(".example.org", "www.example.org", 80));
    EXPECT_TRUE(isProxyExempt("EXAMPLE.org.", "www.Example.ORG", 80));
    EXPECT_TRUE(isProxyExempt("example.org", "example.org.", 80));
    EXPECT_FALSE(isProxyExempt("example.org", "badexample.org", 80));
    EXPECT_FALSE(isProxyExempt("www.example.org", "example.org", 80));
    EXPECT_FALSE(isProxyExempt("", "example.org", 80));
    EXPECT_FALSE(isProxyExempt(" , ,, ", "example.org", 80));
    EXPECT_FALSE(isProxyExempt(".", "example.org", 80));
    EXPECT_TRUE(isProxyExempt("a b\texample.org", "example.org", 80));
    EXPECT_TRUE(isProxyExempt("*", "anything", 80));
    EXPECT_FALSE(isProxyExempt("*.example.org", "www.example.org", 80));
}

TEST(ProxyChoice, matchesAPortOnlyWhereOneIsNamed)
{
    EXPECT_TRUE(isProxyExempt("example.org:8080", "example.org", 8080));
    EXPECT_FALSE(isProxyExempt("example.org:8080", "example.org", 80));
    EXPECT_TRUE(isProxyExempt("[::1]:80", "::1", 80));
    EXPECT_FALSE(isProxyExempt("[::1]:81", "::1", 80));
    EXPECT_FALSE(isProxyExempt("example.org:x", "example.org", 80));
    EXPECT_FALSE(isProxyExempt(":80", "example.org", 80));
}

TEST(ProxyChoice, matchesAddressesAndNetworks)
{
    EXPECT_TRUE(isProxyExempt("127.0.0.1", "127.0.0.1", 80));
    EXPECT_FALSE(isProxyExempt("0.0.1", "127.0.0.1", 80));
    EXPECT_TRUE(isProxyExempt("192.168.0.0/16", "192.168.7.9", 80));
    EXPECT_FALSE(isProxyExempt("192.168.0.0/16", "192.169.7.9", 80));
    EXPECT_TRUE(isProxyExempt("::1", "::1", 80));
    EXPECT_TRUE(isProxyExempt("0:0:0:0:0:0:0:1", "::1", 80));
    EXPECT_TRUE(isProxyExempt("fe80::/10", "fe80::1", 80));
    EXPECT_FALSE(isProxyExempt("fe80::/10", "127.0.0.1", 80));
    EXPECT_FALSE(isProxyExempt("10.0.0.0/99", "10.0.0.1", 80));
    EXPECT_FALSE(isProxyExempt("10.0.0.0/8", "example.org", 80));
}

} // namespace

} // namespace zelvo
