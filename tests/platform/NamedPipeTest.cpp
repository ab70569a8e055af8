/*
 * Checks the named-pipe layer, which maps pipe names onto Unix sequenced-packet sockets in a
 * private folder under the runtime folder. The tests cover name mapping and the refusal of shared
 * or linked folders, message boundaries, closing, connect timeouts and writes that may not wait.
 * They also cover which of two servers with one name owns the socket, and the refusal of peers
 * that run as another user. The last two tests fork a child that changes its effective user, and
 * they skip when the machine cannot do that.
 */
#include "platform/NamedPipe.h"

#include "support/PipeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The runtime folder is a private temporary folder for each test.
class NamedPipeTest : public testing::Test {
protected:
    // Reads one message of up to 256 bytes. An error becomes "<error>", which matches no expected
    // message, and a read of 0 bytes gives an empty string.
    std::string message(platform::NamedPipe& pipe)
    {
        char buffer[256];
        const int64_t n = pipe.read(buffer, sizeof buffer);
        return n < 0 ? "<error>" : std::string(buffer, static_cast<size_t>(n));
    }

    // Gives each test its own runtime folder; the socket paths are built inside it, as
    // m_runtime.path() plus "/kelmo".
    testing_support::ScopedRuntimeFolder m_runtime;
};

} // namespace

TEST_F(NamedPipeTest, PipeNamesBecomeSocketsInAPrivateFolder)
{
    const std::string folder = m_runtime.path().string() + "/kelmo";
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\mypipe", false), "");
    // With false, the name maps to nothing while the folder does not exist; true creates the
    // folder with owner-only rights.
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\mypipe", true), folder + "/mypipe");
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    // Only what follows the last slash is kept, so "my pipe/../x!" leaves "x!". Spaces and
    // punctuation become underscores, which gives x_; likewise "a b?" gives a_b_.
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\my pipe/../x!", true), folder + "/x_");
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\a b?", true), folder + "/a_b_");

    std::string reason;
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\", true, &reason), "");
    EXPECT_NE(reason.find("names no pipe"), std::string::npos);
    // A bare "..", a prefix naming no pipe, and a name too long for a Unix socket address are all
    // refused.
    EXPECT_EQ(platform::namedPipeSocketPath("..", true), "");
    EXPECT_EQ(platform::namedPipeSocketPath(std::string(200, 'p'), true, &reason), "");
    EXPECT_NE(reason.find("too long"), std::string::npos);
}

TEST_F(NamedPipeTest, FolderOthersCanEnterIsRefused)
{
    const std::filesystem::path folder = m_runtime.path() / "kelmo";
    std::filesystem::create_directory(folder);
    // A folder that group and others can list and enter is refused by both the mapping and create.
    // A symlink standing in for the folder is refused as well.
    std::filesystem::permissions(folder,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
            | std::filesystem::perms::others_exec);
    std::string reason;
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\mypipe", true, &reason), "");
    EXPECT_NE(reason.find("not a private folder"), std::string::npos);
    platform::NamedPipeServer server;
    EXPECT_FALSE(server.create("\\\\.\\pipe\\mypipe"));

    std::filesystem::remove(folder);
    std::filesystem::create_directory_symlink(m_runtime.path(), folder);
    EXPECT_EQ(platform::namedPipeSocketPath("\\\\.\\pipe\\mypipe", true), "");
}

TEST_F(NamedPipeTest, MessagesKeepTheirBoundaries)
{
    platform::NamedPipeServer server;
    ASSERT_TRUE(server.create("\\\\.\\pipe\\test"));
    // Connecting to a name no server serves fails.
    EXPECT_FALSE(platform::NamedPipe::connect("\\\\.\\pipe\\other").isValid());

    platform::NamedPipe client = platform::NamedPipe::connect("\\\\.\\pipe\\test");
    ASSERT_TRUE(client.isValid());
    platform::NamedPipe served = server.accept();
    ASSERT_TRUE(served.isValid());

    // The socket keeps message boundaries, so three writes read back as three messages, and the
    // empty write arrives as an empty message.
    EXPECT_TRUE(client.write("abc", 3));
    EXPECT_TRUE(client.write("defgh", 5));
    EXPECT_TRUE(client.write("", 0));
    EXPECT_EQ(message(served), "abc");
    EXPECT_EQ(message(served), "defgh");
    EXPECT_EQ(message(served), "");
    EXPECT_TRUE(served.write("back", 4));
    EXPECT_EQ(message(client), "back");

    client.close();
    // After the client closes, the read returns 0 bytes, which message turns into the same empty
    // string as an empty message.
    EXPECT_EQ(message(served), "");
    // Writing to a closed peer fails without a SIGPIPE.
    EXPECT_FALSE(served.write("late", 4));
    EXPECT_FALSE(client.write("x", 1));
}

TEST_F(NamedPipeTest, ClosingTheServerWakesAWaitingAccept)
{
    platform::NamedPipeServer server;
    ASSERT_TRUE(server.create("\\\\.\\pipe\\test"));
    const std::string path = platform::namedPipeSocketPath("\\\\.\\pipe\\test", false);
    ASSERT_TRUE(std::filesystem::exists(path));
    bool accepted = true;
    std::thread waiter([&] { accepted = server.accept().isValid(); });
    // The pause gives the waiter time to block in accept; without it, close could run first and
    // the test would not exercise waking a waiting accept. Closing must also remove the socket
    // file that create made.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.close();
    waiter.join();
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NamedPipeTest, ClientsGiveUpOnAServerThatTakesNoConnections)
{
    testing_support::DeafPipe deaf("\\\\.\\pipe\\test");
    ASSERT_TRUE(deaf.valid());
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    // DeafPipe stands in for a server that never accepts. With 200 as its third argument, connect
    // must give up well inside two seconds and give a reason that names the connect step.
    EXPECT_FALSE(platform::NamedPipe::connect("\\\\.\\pipe\\test", &reason, 200).isValid());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(reason.find("connect"), std::string::npos) << reason;
}

TEST_F(NamedPipeTest, WritesThatMayNotWaitNeverStallOnAReaderThatReadsNothing)
{
    platform::NamedPipeServer server;
    ASSERT_TRUE(server.create("\\\\.\\pipe\\test"));
    platform::NamedPipe client = platform::NamedPipe::connect("\\\\.\\pipe\\test");
    ASSERT_TRUE(client.isValid());
    const std::string line(1000, 'x');
    int lost = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) {
        // The third argument false makes each write unable to wait. The server never accepts or
        // reads, so 5000 writes of 1000 bytes must fill the buffer, making some writes fail, and
        // must still finish within two seconds.
        lost += client.write(line.data(), line.size(), false) ? 0 : 1;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_GT(lost, 0) << "the reader's buffer never filled";
}

// The older server's socket was replaced when the newer one started; going
// away, the older one must leave the newer one's socket in place.
TEST_F(NamedPipeTest, ClosingAnOlderServerKeepsTheNewerOnesSocket)
{
    platform::NamedPipeServer older;
    platform::NamedPipeServer newer;
    ASSERT_TRUE(older.create("\\\\.\\pipe\\test"));
    ASSERT_TRUE(newer.create("\\\\.\\pipe\\test"));
    const std::string path = platform::namedPipeSocketPath("\\\\.\\pipe\\test", false);
    older.close();
    ASSERT_TRUE(std::filesystem::exists(path));
    std::thread client([] {
        platform::NamedPipe pipe = platform::NamedPipe::connect("\\\\.\\pipe\\test");
        pipe.write("still here", 10);
    });
    platform::NamedPipe accepted = newer.accept();
    client.join();
    ASSERT_TRUE(accepted.isValid());
    EXPECT_EQ(message(accepted), "still here");
    // Only the server that now owns the path removes the socket when it closes.
    newer.close();
    EXPECT_FALSE(std::filesystem::exists(path));
}

namespace {

// Runs `body` in a child process whose effective user is "nobody" while it
// keeps the file permissions of the test (which runs as root), so that it can
// reach the private folder and only the peer check can turn it away.
// Returns the child's exit code, or -1 when this machine cannot do that.
int runAsOtherUser(const std::function<int()>& body)
{
    // Only root can switch its effective user with seteuid; -1 tells the caller to skip.
    if (geteuid() != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Exit code 99 marks a failed switch, which becomes -1 below, so the test skips instead of
        // failing.
        if (prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0 || seteuid(65534) != 0) {
            _exit(99);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that did not exit normally, for example one killed by a signal, counts as 98, which
    // is a failure rather than a skip.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 98;
    return code == 99 ? -1 : code;
}

// A bare socket of the pipe's kind at `path`, as another program would make it.
int rawSocket(const std::string& path, bool listening)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // At most one byte less than sun_path is copied, so the zeroed address always ends the path
    // with a terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const sockaddr* a = reinterpret_cast<const sockaddr*>(&address);
    // A listening socket binds and queues one connection; otherwise the socket connects. On
    // failure the descriptor is closed and -1 is returned.
    const bool ok = listening ? bind(fd, a, sizeof address) == 0 && listen(fd, 1) == 0
                              : connect(fd, a, sizeof address) == 0;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A child acting as user 65534 connects through a raw socket while the server waits in accept on a
// thread. The server must turn that peer away and give a reason naming the user id.
TEST_F(NamedPipeTest, ServerTurnsAwayOtherUsers)
{
    platform::NamedPipeServer server;
    ASSERT_TRUE(server.create("\\\\.\\pipe\\test"));
    const std::string path = platform::namedPipeSocketPath("\\\\.\\pipe\\test", false);
    std::string reason;
    bool accepted = true;
    std::thread waiter([&] { accepted = server.accept(&reason).isValid(); });
    const int code = runAsOtherUser([&] {
        const int fd = rawSocket(path, false);
        return fd < 0 ? 2 : 0;
    });
    // When the child could not run or failed, nothing connected, so closing the server wakes the
    // waiting accept; otherwise join would wait forever.
    if (code != 0) {
        server.close();
    }
    waiter.join();
    // The skip comes after join, so the thread has finished before the test ends.
    if (code < 0) {
        GTEST_SKIP() << "needs root and secure bits to act as another user";
    }
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(accepted);
    EXPECT_NE(reason.find("user 65534"), std::string::npos) << reason;
}

TEST_F(NamedPipeTest, ClientRefusesAServerOfAnotherUser)
{
    // true creates the private folder, so the child, which keeps the test's file access, can bind
    // in it.
    const std::string path = platform::namedPipeSocketPath("\\\\.\\pipe\\test", true);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    int code = 0;
    // The child, as another user, listens at the pipe's path and writes 'r' once it is listening.
    // If the child fails, this thread writes 'x' instead, so the read below always gets a byte.
    std::thread serverChild([&] {
        code = runAsOtherUser([&] {
            const int fd = rawSocket(path, true);
            if (fd < 0) {
                return 2;
            }
            (void)!write(ready[1], "r", 1);
            // accept blocks until the test's client connects, so the child does not exit before
            // that connect is tried.
            close(accept(fd, nullptr, nullptr));
            return 0;
        });
        if (code != 0) {
            (void)!write(ready[1], "x", 1);
        }
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    std::string reason;
    // connect is only tried when the child reported 'r'; after 'x' no server is listening.
    const bool connected
        = signal == 'r' && platform::NamedPipe::connect("\\\\.\\pipe\\test", &reason).isValid();
    serverChild.join();
    close(ready[0]);
    close(ready[1]);
    if (code < 0) {
        GTEST_SKIP() << "needs root and secure bits to act as another user";
    }
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(connected);
    EXPECT_NE(reason.find("user 65534"), std::string::npos) << reason;
}
