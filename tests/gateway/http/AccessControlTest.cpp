#include "ZelvoGateway/http/AccessControl.h"

#include "ZelvoGateway/http/HttpError.h"
#include "gateway/support/SteppedClock.h"

#include <gtest/gtest.h>

namespace zelvo::service {

namespace {

class AccessControlTest : public testing::Test {
protected:
    static HttpRequest requestWith(std::string name, std::string value)
    {
        HttpRequest request{.method = "GET"};
        request.headers.emplace(std::move(name), std::move(value));
        return request;
    }

    SteppedClock clock;
    ConsoleTimes times;
    ConsoleSessions sessions{clock, times};
    ApiKey key{"zk_0123456789abcdef0123456789abcdef"};
    std::string publicUrl;
    AccessControl access{key, publicUrl, sessions};
};

TEST_F(AccessControlTest, namesTheBuiltInKeyAsACallerThatReachesAll)
{
    Caller const caller = access.callerOf(requestWith("authorization", "Bearer " + key.value()));

    EXPECT_EQ(caller.keyId, ApiKey::id);
    EXPECT_EQ(caller.name, ApiKey::name);
    EXPECT_FALSE(caller.isConsole());
    EXPECT_TRUE(caller.reach.all);
}

TEST_F(AccessControlTest, namesTheConsoleAsACallerWithoutAKey)
{
    std::string const secret = sessions.begin("http://127.0.0.1:8737");

    Caller const caller = access.callerOf(requestWith("x-zelvo-console", secret));

    EXPECT_TRUE(caller.isConsole());
    EXPECT_TRUE(caller.reach.all);
}

TEST_F(AccessControlTest, knowsNoCallerWithoutARight)
{
    for (auto const& request :
         {HttpRequest{}, requestWith("authorization", "Bearer zk_another0123456789abcdef01234567"),
          requestWith("authorization", key.value()), requestWith("x-zelvo-console", "zs_guessed")}) {
        try {
            access.callerOf(request);
            ADD_FAILURE() << "There is no caller";
        } catch (HttpError const& error) {
            EXPECT_EQ(error.status, 401);
        }
    }
}

} // namespace

} // namespace zelvo::service
