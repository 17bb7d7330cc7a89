#include "platform/single_instance.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kagami {
namespace {

// Each test gets a runtime directory of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kagami-instance-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // What SingleInstance::acquire answers in a second process.
    static SingleInstance::Result acquireInChild(const std::string& title) {
        pid_t pid = fork();
        if (pid == 0) {
            SingleInstance other;
            _exit(static_cast<int>(other.acquire(title)));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return static_cast<SingleInstance::Result>(WEXITSTATUS(status));
    }

    std::filesystem::path dir_;
};

TEST_F(SingleInstanceTest, SecondProcessRaisesTheListeningFirst) {
    SingleInstance first;
    ASSERT_EQ(first.acquire("Game"), SingleInstance::Result::Acquired);
    // Before its window exists the first copy does not listen: the second starts normally.
    EXPECT_EQ(acquireInChild("Game"), SingleInstance::Result::OtherNotListening);
    EXPECT_FALSE(first.pollRaiseRequest());

    ASSERT_TRUE(first.listen());
    EXPECT_EQ(acquireInChild("Game"), SingleInstance::Result::OtherRaised);
    EXPECT_TRUE(first.pollRaiseRequest());
    EXPECT_FALSE(first.pollRaiseRequest()) << "one request, one raise";

    // Another title is another game.
    EXPECT_EQ(acquireInChild("Other game"), SingleInstance::Result::Acquired);
    first.release();
    EXPECT_EQ(acquireInChild("Game"), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, TitlesNeverShapeThePaths) {
    SingleInstance instance;
    // Slashes, dots and Shift-JIS bytes in a title stay out of the file names.
    ASSERT_EQ(instance.acquire("../../etc/\x83\x65\x83\x58\x83\x67"),
              SingleInstance::Result::Acquired);
    ASSERT_TRUE(instance.listen());
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.rfind("kagami-", 0), 0u) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
    }
}

} // namespace
} // namespace kagami
