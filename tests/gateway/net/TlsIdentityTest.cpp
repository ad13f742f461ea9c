#include "ZelvoGateway/net/TlsIdentity.h"

#include "gateway/support/RunTask.h"
#include "unit/net/TestCertificates.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zelvo::service {
namespace {

class TlsIdentityTest : public testing::Test {
protected:
    TlsIdentityTest()
    {
        std::string name = (std::filesystem::temp_directory_path() / "zelvo-tls-test-XXXXXX").string();
        folder = ::mkdtemp(name.data());
        files = {.certificate = folder / "chain.pem", .key = folder / "key.pem"};
        write(first);
    }
    ~TlsIdentityTest() override { std::filesystem::remove_all(folder); }

    static void write(std::string const& path, std::string const& text, mode_t mode = 0600)
    {
        std::filesystem::remove(path); // Its number in the file system changes.
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
    }
    void write(TestCertificates const& pair) const
    {
        write(files.certificate, pair.certificate, 0644);
        write(files.key, pair.key);
    }
    std::string failure() const
    {
        try {
            loadTlsPair(files);
        } catch (TlsError const& error) {
            return error.what();
        }
        return "";
    }
    /// Returns what is newly wrong with the files.
    std::string refresh(TlsIdentity& identity)
    {
        std::function<void(TlsPair const&)> const replace = [this](TlsPair const& pair) {
            if (cannotReplace)
                throw std::runtime_error("the disk is full");
            used.push_back(pair.certificate);
        };
        return runTask(io, identity.refresh(replace));
    }

    TestCertificates first{"one.example"};
    TestCertificates second{"two.example"};
    std::filesystem::path folder;
    TlsFiles files;
    asio::io_context io;
    std::ostringstream log;
    bool cannotReplace = false;
    std::vector<std::string> used;
};

TEST_F(TlsIdentityTest, holdsTheCertificateOfTheFiles)
{
    TlsIdentity const identity(files, io.get_executor(),
                               [this](std::string const& line) { log << line << "\n"; });

    EXPECT_EQ(identity.pair().certificate, first.certificate);
    EXPECT_EQ(log.str(), "");
}

TEST_F(TlsIdentityTest, takesANewPair)
{
    TlsIdentity identity(files, io.get_executor(), [this](std::string const& line) { log << line << "\n"; });
    auto const old = identity.pair().context;
    write(second);

    EXPECT_EQ(refresh(identity), "");

    EXPECT_EQ(identity.pair().certificate, second.certificate);
    EXPECT_NE(identity.pair().context, old);
    EXPECT_EQ(used, std::vector{second.certificate});
    EXPECT_EQ(log.str(), "uses the new certificate in " + files.certificate + "\n");
}

TEST_F(TlsIdentityTest, readsNothingWhileTheFilesStayAsTheyAre)
{
    TlsIdentity identity(files, io.get_executor(), [this](std::string const& line) { log << line << "\n"; });
    auto const old = identity.pair().context;

    refresh(identity);
    refresh(identity);

    EXPECT_EQ(identity.pair().context, old);
    EXPECT_TRUE(used.empty());
}

TEST_F(TlsIdentityTest, triesAgainIfTheNewPairCouldNotBePutIntoUse)
{
    TlsIdentity identity(files, io.get_executor(), [this](std::string const& line) { log << line << "\n"; });
    write(second);
    cannotReplace = true;

    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(refresh(identity), std::runtime_error);

    EXPECT_EQ(identity.pair().certificate, first.certificate);
    EXPECT_EQ(log.str(), "");
    cannotReplace = false;
    refresh(identity);
    EXPECT_EQ(identity.pair().certificate, second.certificate);
    EXPECT_EQ(used, std::vector{second.certificate});
}

TEST_F(TlsIdentityTest, keepsTheOldPairUntilBothFilesFitTogether)
{
    TlsIdentity identity(files, io.get_executor(), [this](std::string const& line) { log << line << "\n"; });

    write(files.certificate, second.certificate, 0644);
    std::string const problem = refresh(identity);
    EXPECT_EQ(refresh(identity), ""); // It is not new any more.

    EXPECT_EQ(identity.pair().certificate, first.certificate);
    EXPECT_TRUE(used.empty());
    EXPECT_NE(problem.find("belongs to the certificate"), std::string::npos) << problem;
    EXPECT_EQ(identity.problem(), problem);

    write(files.key, second.key);
    refresh(identity);

    EXPECT_EQ(identity.pair().certificate, second.certificate);
    EXPECT_EQ(identity.problem(), "");
    EXPECT_EQ(used.size(), 1u);
}

TEST_F(TlsIdentityTest, keepsTheOldPairWhenAFileGoes)
{
    TlsIdentity identity(files, io.get_executor(), [this](std::string const& line) { log << line << "\n"; });
    std::filesystem::remove(files.key);

    std::string const problem = refresh(identity);

    EXPECT_EQ(identity.pair().certificate, first.certificate);
    EXPECT_NE(problem.find("cannot read " + files.key), std::string::npos) << problem;
}

TEST_F(TlsIdentityTest, refusesAKeyThatEverybodyCanRead)
{
    for (mode_t const mode : {0604, 0666, 0601}) {
        write(files.key, first.key, mode);
        EXPECT_NE(failure().find("everybody on this computer"), std::string::npos) << mode;
    }
    write(files.key, first.key, 0640); // A group for certificates is usual.
    EXPECT_EQ(failure(), "");
}

TEST_F(TlsIdentityTest, saysWhatIsWrongWithAFileWithoutItsContent)
{
    std::string const encrypted =
        "-----BEGIN ENCRYPTED PRIVATE KEY-----\nAAAA\n-----END ENCRYPTED PRIVATE KEY-----\n";
    for (std::string const& text : {std::string(), std::string("secret"), encrypted, first.certificate}) {
        write(files.key, text);
        EXPECT_NE(failure().find("holds no key in PEM format"), std::string::npos) << failure();
        EXPECT_EQ(failure().find("secret"), std::string::npos);
    }
    write(first);
    for (std::string const& text : {std::string(), std::string("secret"), first.key}) {
        write(files.certificate, text);
        EXPECT_NE(failure().find("holds no certificate in PEM format"), std::string::npos) << failure();
    }
    write(files.certificate, std::string(2 << 20, 'x'));
    EXPECT_NE(failure().find("too large"), std::string::npos);
    std::filesystem::remove(files.certificate);
    ASSERT_EQ(::mkfifo(files.certificate.c_str(), 0600), 0);
    EXPECT_NE(failure().find("not a regular file"), std::string::npos);
}

TEST_F(TlsIdentityTest, logsEachDayThatTheEndIsNear)
{
    TlsIdentity identity(files, io.get_executor(), [this](std::string const& line) { log << line << "\n"; });
    Date const end = identity.pair().expires;
    auto const notedAt = [&](Date when) {
        log.str("");
        identity.noteExpiry(when);
        return log.str();
    };
    std::string const line = "the certificate in " + files.certificate + " ";

    EXPECT_EQ(notedAt(end - std::chrono::days(14)), "");
    EXPECT_EQ(notedAt(end - std::chrono::days(14) + 1s), line + "expires in 13 days\n");
    EXPECT_EQ(notedAt(end - std::chrono::days(13) - 1h), "");
    EXPECT_EQ(notedAt(end - 1h), line + "expires within a day\n");
    EXPECT_EQ(notedAt(end + 1h), line + "has expired\n");
}

} // namespace
} // namespace zelvo::service
