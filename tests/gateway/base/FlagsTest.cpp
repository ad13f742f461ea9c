#include "ZelvoGateway/base/FlagTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvo::service {
namespace {

Flags read(std::vector<char const*> const& arguments)
{
    return readFlags(arguments);
}

std::string failureOf(std::vector<char const*> const& arguments)
{
    try {
        readFlags(arguments);
    } catch (FlagError const& error) {
        return error.what();
    }
    return "no failure";
}

TEST(Flags, haveDefaults)
{
    Flags const flags = read({"--data", "/d"});

    EXPECT_EQ(flags.command, Flags::Command::serve);
    EXPECT_EQ(flags.settings.listen, "127.0.0.1");
    EXPECT_EQ(flags.settings.port, 8737);
    EXPECT_EQ(flags.settings.platformName, "Zelvo Local");
    EXPECT_FALSE(flags.settings.personal);
    EXPECT_EQ(flags.settings.commandTimeout, 180s);
    EXPECT_TRUE(flags.settings.recordings.taken);
    EXPECT_EQ(flags.settings.recordings.kept, 30 * 24h);
    EXPECT_EQ(flags.settings.recordings.maxBytes, 2048_MiB);
    EXPECT_EQ(flags.settings.recordings.maxTotalBytes, 20480_MiB);
}

TEST(Flags, tellOfRecordings)
{
    Flags const flags = read({"--data=/d", "--no-recordings", "--recording-days", "7", "--recording-mib=100",
                              "--recordings-mib=1000"});

    EXPECT_FALSE(flags.settings.recordings.taken);
    EXPECT_EQ(flags.settings.recordings.kept, 7 * 24h);
    EXPECT_EQ(flags.settings.recordings.maxBytes, 100_MiB);
    EXPECT_EQ(flags.settings.recordings.maxTotalBytes, 1000_MiB);
    EXPECT_EQ(failureOf({"--recording-days", "0"}),
              "--recording-days: a number from 1 to 3650 is needed, not \"0\"");
}

TEST(Flags, tellWhichGatewayAnMcpClientJoins)
{
    Flags const flags = read({"mcp", "--gateway", "http://127.0.0.1:9000/", "--key-file=/k", "--connection",
                              "con_1", "--switches=width=800&tools=computer"});

    EXPECT_EQ(flags.command, Flags::Command::mcp);
    EXPECT_EQ(flags.gatewayUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(flags.keyFile, "/k");
    EXPECT_EQ(flags.connections, std::vector<std::string>{"con_1"});
    EXPECT_EQ(flags.mcpSwitches, "width=800&tools=computer");
    EXPECT_EQ(failureOf({"mcp", "--connection", "a", "--connection", "b"}), "mcp takes one --connection");
}

TEST(Flags, areReadInBothForms)
{
    Flags const flags =
        read({"serve", "--data=/d", "--port", "0", "--platform-name=A=B", "--personal", "--command-timeout=5",
              "--public-url", "https://x.example/", "--listen", "::1"});

    EXPECT_EQ(flags.settings.dataFolder, "/d");
    EXPECT_EQ(flags.settings.port, 0);
    EXPECT_EQ(flags.settings.platformName, "A=B");
    EXPECT_TRUE(flags.settings.personal);
    EXPECT_EQ(flags.settings.commandTimeout, 5s);
    EXPECT_EQ(flags.settings.publicUrl, "https://x.example");
    EXPECT_EQ(flags.settings.listen, "::1");
}

TEST(Flags, nameTheCommand)
{
    EXPECT_EQ(read({"provision", "--data=/d"}).command, Flags::Command::provision);
    EXPECT_EQ(read({"--data=/d", "console-link"}).command, Flags::Command::consoleLink);
    EXPECT_EQ(read({"--help", "--data=/d"}).command, Flags::Command::help);
}

TEST(Flags, nameWhatToDoWithKeys)
{
    Flags const added = read({"keys", "add", "--data=/d", "--name", "Acme", "--connection", "con_1",
                              "--end-user=ada", "--connection=con_2", "--key-file=/k"});
    EXPECT_EQ(added.command, Flags::Command::keys);
    EXPECT_EQ(added.keyAction, Flags::KeyAction::add);
    EXPECT_EQ(added.keyName, "Acme");
    EXPECT_EQ(added.connections, (std::vector<std::string>{"con_1", "con_2"}));
    EXPECT_EQ(added.endUsers, std::vector<std::string>{"ada"});
    EXPECT_EQ(added.keyFile, "/k");

    EXPECT_EQ(read({"keys", "list", "--data=/d"}).keyAction, Flags::KeyAction::list);
    EXPECT_EQ(read({"keys", "--data=/d", "revoke", "key_1"}).keyId, "key_1");
    EXPECT_EQ(read({"keys", "revoke", "--help", "--data=/d"}).command, Flags::Command::help);

    EXPECT_EQ(failureOf({"keys"}), "keys needs list, add or revoke");
    EXPECT_EQ(failureOf({"keys", "make"}),
              "\"keys make\" is no command; there are keys list, keys add and keys revoke");
    EXPECT_EQ(failureOf({"keys", "add"}), "keys add needs --name NAME");
    EXPECT_EQ(failureOf({"keys", "add", "Acme"}), "\"Acme\" is one argument too many");
    EXPECT_EQ(failureOf({"keys", "revoke"}), "keys revoke needs the ID of a key; keys list shows it");
    EXPECT_EQ(failureOf({"keys", "revoke", "key_1", "key_2"}), "\"key_2\" is one argument too many");
}

TEST(Flags, areRefusedInPlainWords)
{
    EXPECT_EQ(failureOf({"--prot", "1"}), "unknown flag --prot");
    EXPECT_EQ(failureOf({"--port"}), "--port needs a value: N");
    EXPECT_EQ(failureOf({"--port="}), "--port needs a value that is not empty");
    EXPECT_EQ(failureOf({"--port", "70000"}), "--port: a number from 0 to 65535 is needed, not \"70000\"");
    EXPECT_EQ(failureOf({"--port", "80x"}), "--port: a number from 0 to 65535 is needed, not \"80x\"");
    EXPECT_EQ(failureOf({"--personal=yes"}), "--personal takes no value");
    EXPECT_EQ(failureOf({"--public-url", "gateway"}),
              "--public-url: an address like https://gateway.example.org is needed, not \"gateway\"");
    EXPECT_EQ(
        failureOf({"srve"}),
        "unknown command \"srve\"; there are serve, provision, console-link, keys, backup, restore and mcp");
    EXPECT_EQ(failureOf({"serve", "now"}), "\"now\" is one argument too many");
}

TEST(Flags, nameTheFolderOfABackup)
{
    Flags const made = read({"backup", "/b", "--data=/d", "--with-recordings"});
    EXPECT_EQ(made.command, Flags::Command::backup);
    EXPECT_EQ(made.backupFolder, "/b");
    EXPECT_TRUE(made.withRecordings);
    EXPECT_EQ(read({"restore", "/b", "--data=/d"}).command, Flags::Command::restore);
    EXPECT_EQ(failureOf({"backup"}), "backup needs the FOLDER to make");
    EXPECT_EQ(failureOf({"restore"}), "restore needs the FOLDER of a backup");
    EXPECT_EQ(failureOf({"restore", "/b", "/c"}), "\"/c\" is one argument too many");
}

TEST(Flags, tellOfTlsProxiesAndStops)
{
    Flags const flags = read({"--data=/d", "--tls-certificate", "/c", "--tls-key=/k", "--trusted-proxy",
                              "10.0.0.0/8", "--trusted-proxy=::1", "--stop-timeout", "0"});

    EXPECT_EQ(flags.settings.tls.certificate, "/c");
    EXPECT_EQ(flags.settings.tls.key, "/k");
    EXPECT_TRUE(flags.settings.tls.isOn());
    ASSERT_EQ(flags.settings.trustedProxies.size(), 2u);
    EXPECT_EQ(flags.settings.trustedProxies.front(), addressRangeIn("10.0.0.0/8"));
    EXPECT_EQ(flags.settings.stopTimeout, 0s);
    EXPECT_EQ(read({"--data=/d"}).settings.stopTimeout, 25s);
    EXPECT_FALSE(read({"--data=/d"}).settings.tls.isOn());
    EXPECT_EQ(failureOf({"--tls-key=/k"}), "--tls-certificate and --tls-key need each other");
    EXPECT_EQ(failureOf({"--tls-certificate=/c"}), "--tls-certificate and --tls-key need each other");
    EXPECT_EQ(
        failureOf({"--trusted-proxy", "proxy.example"}),
        "--trusted-proxy: an address like 10.0.0.7, 10.0.0.0/8 or fd00::/8 is needed, not \"proxy.example\"");
    EXPECT_EQ(failureOf({"--trusted-proxy", "0.0.0.0/0"}),
              "--trusted-proxy: \"0.0.0.0/0\" would trust everybody");
}

TEST(Flags, keepPasswordsOutOfErrors)
{
    EXPECT_EQ(failureOf({"--public-url", "https://ada:secret@x.example"}),
              "--public-url: an address like https://gateway.example.org is needed, without a user name");
    EXPECT_EQ(failureOf({"--install-url", "https://ada:secret@x.example/y"}).find("secret"),
              std::string::npos);
}

TEST(Flags, ofTheLastOneCounts)
{
    EXPECT_EQ(read({"--data=/d", "--port", "1", "--port", "2"}).settings.port, 2);
}

TEST(Flags, areAllInTheHelp)
{
    for (Flag const& flag : allFlags())
        EXPECT_NE(flagsHelp().find("\n  " + std::string(flag.name) + " "), std::string::npos) << flag.name;
    for (std::string const command :
         {"serve", "provision", "console-link", "keys revoke", "backup", "restore", "mcp"})
        EXPECT_NE(flagsHelp().find(command), std::string::npos) << command;
}

} // namespace
} // namespace zelvo::service
