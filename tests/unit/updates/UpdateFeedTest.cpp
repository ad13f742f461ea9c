#include "platform/portable/updates/UpdateFeed.h"

#include "base/LocalizedTexts.h"
#include "platform/Updates.h"
#include "unit/updates/TestRelease.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

class UpdateFeedTest : public testing::Test {
protected:
    TestSigner signer;
    TestFeed feed{.version = "2.0", .archive = "the archive"};
    UpdateTarget target{.system = "linux", .architecture = "x86_64", .language = "en"};

    UpdateFeed read(std::string const& document) const
    {
        return readFeed(document, *UpdateKey::fromBase64(signer.publicKey()), target);
    }
    std::string failureOf(std::string const& document) const
    {
        try {
            read(document);
        } catch (UpdateAbort const& abort) {
            EXPECT_EQ(abort.code, UpdateAbort::failed);
            return abort.description;
        }
        return "none";
    }
    std::string failureOfFeed() const { return failureOf(feed.signedBy(signer)); }
    std::string failureOfText(std::string const& text) const
    {
        return failureOf(envelope(text, signer.sign(text)));
    }
};

TEST_F(UpdateFeedTest, offersTheArchiveOfThisSystem)
{
    UpdateFeed const found = read(feed.signedBy(signer));

    EXPECT_EQ(found.version, "2.0");
    EXPECT_EQ(found.notes, "New in 2.0");
    EXPECT_EQ(found.archive.address, feed.address);
    EXPECT_EQ(found.archive.bytes, 11);
    EXPECT_EQ(found.archive.signature, signer.sign("the archive"));
}

TEST_F(UpdateFeedTest, givesTheNotesInThePersonsLanguageElseInEnglish)
{
    target.language = "ru";
    EXPECT_EQ(read(feed.signedBy(signer)).notes, "Новое в 2.0");
    target.language = "de";
    EXPECT_EQ(read(feed.signedBy(signer)).notes, "New in 2.0");
}

TEST_F(UpdateFeedTest, refusesGarbage)
{
    for (std::string const& garbage :
         {std::string(), std::string("<html>"), std::string("[]"),
          std::string("{\"feed\":1,\"signature\":\"\"}"), std::string("{\"feed\":\"{}\"}"),
          std::string(1000, '['), std::string("{\"feed\":\"\xff\"}")})
        EXPECT_EQ(failureOf(garbage), localized("update.error.feed")) << garbage;
}

TEST_F(UpdateFeedTest, refusesAHugeDocument)
{
    feed.program.append(maxFeedBytes, ' ');

    EXPECT_EQ(failureOfFeed(), localized("update.error.feed"));
}

TEST_F(UpdateFeedTest, refusesASignatureByAnotherKey)
{
    TestSigner const other;

    EXPECT_EQ(failureOf(feed.signedBy(other)), localized("update.error.signature"));
}

TEST_F(UpdateFeedTest, refusesAChangedText)
{
    std::string const text = feed.text(signer);
    std::string changed = text;
    changed.replace(changed.find("2.0"), 3, "9.0");

    EXPECT_EQ(failureOf(envelope(changed, signer.sign(text))), localized("update.error.signature"));
    EXPECT_EQ(failureOf(envelope(text, "")), localized("update.error.signature"));
    EXPECT_EQ(failureOf(envelope(text, signer.sign(text) + "AAAA")), localized("update.error.signature"));
}

TEST_F(UpdateFeedTest, looksAtNothingBeforeTheSignature)
{
    EXPECT_EQ(failureOf(envelope("no JSON at all", signer.sign("something else"))),
              localized("update.error.signature"));
    EXPECT_EQ(failureOfText("no JSON at all"), localized("update.error.feed"));
}

TEST_F(UpdateFeedTest, refusesAFeedOfAnotherProgram)
{
    feed.program = "dev.zelvo.gateway";

    EXPECT_EQ(failureOfFeed(), localized("update.error.program"));
}

TEST_F(UpdateFeedTest, refusesAnotherFormat)
{
    feed.format = 2;

    EXPECT_EQ(failureOfFeed(), localized("update.error.format"));
}

TEST_F(UpdateFeedTest, hasNothingForAnotherSystem)
{
    feed.architecture = "riscv64";
    EXPECT_EQ(failureOfFeed(), localized("update.error.system"));

    feed.architecture = "x86_64";
    feed.system = "darwin";
    EXPECT_EQ(failureOfFeed(), localized("update.error.system"));
}

TEST_F(UpdateFeedTest, refusesAVersionThatIsNone)
{
    for (char const* const version : {"", "../../etc", "1/2", "1..2", ".1", "1.", "1.2.3.4.5", "2.0-beta",
                                      "2.0\n", "111111111111111111111111111111111"}) {
        feed.version = version;
        EXPECT_EQ(failureOfFeed(), localized("update.error.feed")) << version;
    }
}

TEST_F(UpdateFeedTest, refusesAnArchiveElsewhereThanOnHttps)
{
    for (char const* const address : {"http://updates.example/a", "file:///etc/passwd", "https://", "a/b", "",
                                      "https://user:password@updates.example/a"}) {
        feed.address = address;
        EXPECT_EQ(failureOfFeed(), localized("update.error.address")) << address;
    }
}

TEST_F(UpdateFeedTest, refusesALengthThatNoArchiveHas)
{
    for (std::int64_t const length : {std::int64_t{0}, std::int64_t{-1}, maxArchiveBytes + 1}) {
        feed.length = length;
        EXPECT_EQ(failureOfFeed(), localized("update.error.feed")) << length;
    }
}

TEST(UpdateKey, isThirtyTwoBytesOfBase64)
{
    EXPECT_TRUE(UpdateKey::fromBase64(TestSigner().publicKey()));
    for (char const* const text : {"", "key", "AAAA", "bW9yZSB0aGFuIG5vdGhpbmc="})
        EXPECT_FALSE(UpdateKey::fromBase64(text)) << text;
}

TEST(UpdateKey, verifiesWhatItSigned)
{
    TestSigner const signer;
    auto const key = UpdateKey::fromBase64(signer.publicKey());

    EXPECT_TRUE(key->verifies("content", signer.sign("content")));
    EXPECT_TRUE(key->verifies("", signer.sign("")));
    EXPECT_FALSE(key->verifies("Content", signer.sign("content")));
    EXPECT_FALSE(key->verifies("content", "AAAA"));
}

} // namespace
} // namespace zelvo
