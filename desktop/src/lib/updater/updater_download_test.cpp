// Fetching from the update host: the limits, the free space and the
// accepted addresses.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "updater/updater_download.hpp"
#include "updater/updater_swap.hpp"
#include "updater/updater_test_tree.hpp"

namespace norvale::updater {
namespace {

namespace fs = std::filesystem;

// A loopback HTTP server answering every request with one fixed response.
class FixedServer {
public:
    // Binds to port 0, so the kernel chooses a free loopback port, which `getsockname` then reads
    // back into `address`. On failure `url_` stays empty and no thread starts.
    explicit FixedServer(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        // The path is never inspected by `serve`; any path gets the same response.
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/app/package.tar.gz";
        thread_ = std::thread([this] { serve(); });
    }
    FixedServer(const FixedServer&) = delete;
    FixedServer& operator=(const FixedServer&) = delete;
    // Shutting down the listening socket makes the blocked `accept` return an error, so `serve`
    // returns and `join` does not hang.
    ~FixedServer() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(fd_);
    }
    [[nodiscard]] const std::string& url() const { return url_; }
    // The number of connections accepted, read from the test thread while `serve` counts them,
    // hence the atomic.
    [[nodiscard]] int requests() const { return requests_; }

private:
    // One connection at a time: read until the blank line that ends the headers, send the whole
    // fixed response, close. The client learns where a body without a length ends only from that
    // close.
    void serve() {
        while (true) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            ++requests_;
            std::string request;
            char buffer[4096];
            // A client that closes early or fails ends the read. The response is sent anyway.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::size_t sent = 0;
            while (sent < response_.size()) {
                // `MSG_NOSIGNAL` turns a send to a client that already hung up into an error
                // return. This happens when a download is refused mid-body, and without the flag
                // the SIGPIPE would end the test process.
                const ssize_t n = ::send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::close(client);
        }
    }
    std::string response_;
    std::string url_;
    int fd_ = -1;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

std::string testdata(const std::string& name) {
    return read_file(fs::path(NORVALE_UPDATER_TESTDATA) / name);
}

// When `announce_length` is false no Content-Length header is sent, so libcurl reports length -1
// and only the running count in `write_download` can enforce the cap.
std::string http_response(const std::string& body, bool announce_length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/gzip\r\nConnection: close\r\n" +
           (announce_length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string()) + "\r\n" +
           body;
}

class UpdaterDownload : public UpdaterInstall {
protected:
    // The key file holds raw bytes, so they are base64-encoded here for `parse_public_key`. The
    // encoded length from libsodium counts a terminating NUL, which `resize` drops.
    [[nodiscard]] Verifier verifier() const {
        const std::string key_text = testdata("key.pub");
        std::string encoded(sodium_base64_encoded_len(key_text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(key_text.data()),
                          key_text.size(), sodium_base64_VARIANT_ORIGINAL);
        encoded.resize(encoded.size() - 1);
        auto key = parse_public_key(encoded);
        auto signature = parse_signature(testdata("package.prehashed.minisig"));
        EXPECT_TRUE(key.ok() && signature.ok());
        return {*key, *signature};
    }
    // Loopback http is always enabled, so the `FixedServer` URL passes `check_update_url`. The
    // target is the "download" sibling of the installed tree.
    result<void> download(const std::string& url, HttpOptions options) {
        options.allow_loopback_http = true;
        auto check = verifier();
        return download_verified(url, sibling_path(installed_, "download"), check, DownloadObserver{}, options);
    }
};

// The second download sets a cap equal to the body size and still succeeds: with N bytes and a cap
// of N, `length > max - received` is N > N, which is false.
TEST_F(UpdaterDownload, ASignedPackageWithinTheLimitsArrives) {
    const std::string body = testdata("package.bin");
    FixedServer server(http_response(body, true));
    HttpOptions options;
    options.max_download_bytes = body.size();
    auto check = verifier();
    const fs::path file = sibling_path(installed_, "download");
    const auto done = download_verified(server.url(), file, check, DownloadObserver{}, HttpOptions{30000, true});
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(read_file(file), body);
    fs::remove(file);
    EXPECT_TRUE(download(server.url(), options).ok());
}

// Whatever the host announces or sends, the download stops at the cap and
// leaves nothing behind; a download that would fill the disk never starts.
TEST_F(UpdaterDownload, SizeCapAndFreeSpace) {
    // The 5000-byte body is over the 4096-byte cap in each of the three cases below.
    const std::string body(5000, 'x');
    HttpOptions capped;
    capped.max_download_bytes = 4096;
    {
        // With the length announced, the refusal comes before any body is written.
        FixedServer announced(http_response(body, true));
        const auto refused = download(announced.url(), capped);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().starts_with("download failed: " + announced.url() + " is ")) << refused.error();
        EXPECT_TRUE(refused.error().ends_with(" an update may be")) << refused.error();
    }
    // The partial "download" file must be gone after each refusal.
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});
    {
        // Without a length, the refusal can come only from `write_download` counting the bytes as
        // they arrive.
        FixedServer unannounced(http_response(body, false));
        const auto refused = download(unannounced.url(), capped);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(),
                  "download failed: " + unannounced.url() + " sent more than the 1 MiB an update may be");
    }
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});
    {
        FixedServer server(http_response(body, true));
        HttpOptions roomy;
        // A reserve of 2^60 bytes is more than any disk holds, so the first free-space check
        // fails. That happens before any request, which the zero request count confirms.
        roomy.reserve_bytes = std::uint64_t{1} << 60;
        const auto refused = download(server.url(), roomy);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().starts_with("download failed: not enough free space in " + root_.string() + ": "))
            << refused.error();
        EXPECT_EQ(server.requests(), 0);
    }
    EXPECT_EQ(siblings(), std::vector<std::string>{"norvale-desktop"});
}

// The two flag values change the result only for http on a loopback host. A remote http host, a
// file URL and text that does not parse are refused even with the flag set.
TEST(UpdaterUrls, HttpsOnlyExceptLoopbackInTestBuilds) {
    EXPECT_TRUE(check_update_url("https://updates.example/app/desktop-latest.json", false).ok());
    EXPECT_FALSE(check_update_url("http://updates.example/app/desktop-latest.json", false).ok());
    EXPECT_FALSE(check_update_url("http://127.0.0.1:9000/app/desktop-latest.json", false).ok());
    EXPECT_TRUE(check_update_url("http://127.0.0.1:9000/app/desktop-latest.json", true).ok());
    EXPECT_FALSE(check_update_url("http://updates.example/app/desktop-latest.json", true).ok());
    EXPECT_FALSE(check_update_url("file:///etc/passwd", true).ok());
    EXPECT_FALSE(check_update_url("not a url", true).ok());
}

}  // namespace
}  // namespace norvale::updater
