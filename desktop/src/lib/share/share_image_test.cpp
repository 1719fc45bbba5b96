/*
 * Tests the strict decoder and the data URL wrapper by their exact bytes and error strings. Each
 * table row feeds one input and compares either the decoded text or the message, so a change to
 * any error wording, or to the order in which checks run, shows up here. That order matters
 * because an input with several faults reports only the first one found, with its offset.
 */
#include "share/share_image.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvale {
namespace {

// Turns the bytes into a string so results compare directly against literals, including non-ASCII
// bytes such as "\xfb".
std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(Base64, DecodesCanonicalStandardText) {
    struct Case {
        const char* in;
        const char* out;
    };
    // "" decodes to no bytes; the rows with two and one "=" cover both short final groups, and
    // "+/+/" covers the two symbols of the alphabet that are not letters or digits.
    for (const auto& c : {Case{"", ""}, Case{"Zg==", "f"}, Case{"Zm8=", "fo"}, Case{"Zm9v", "foo"},
                          Case{"Zm9vYg==", "foob"}, Case{"+/+/", "\xfb\xff\xbf"}}) {
        auto r = decode_base64_standard(c.in);
        ASSERT_TRUE(r.ok()) << c.in << ": " << r.error();
        EXPECT_EQ(text_of(*r), c.out) << c.in;
    }
}

TEST(Base64, RefusesWhatALenientDecoderWouldAccept) {
    struct Case {
        const char* in;
        const char* error;
    };
    for (const auto& c : {
             // "Zg" and "Zg=" hold only valid symbols, so the length check refuses them. In
             // "Zm9v\nYg==" the newline is refused as a byte before the length is checked. In
             // "Zg==Zg==" and "====" an "=" stands before the last two positions, so it is
             // misplaced padding. In "Zh==" and "Zm9=" the last symbol sets unused bits.
             Case{"Zg", "invalid length 2: standard Base64 comes in groups of 4 symbols, padded with \"=\""},
             Case{"Zg=", "invalid length 3: standard Base64 comes in groups of 4 symbols, padded with \"=\""},
             Case{"Zm9 v", "invalid byte 0x20 at offset 3"},
             Case{"Zm9v\nYg==", "invalid byte 0x0a at offset 4"},
             Case{"Zm-v", "invalid byte 0x2d ('-') at offset 2"},  // URL-safe alphabet
             Case{"Zm_v", "invalid byte 0x5f ('_') at offset 2"},
             Case{"Zg==Zg==", "invalid padding at offset 2"},
             Case{"Z===", "invalid padding at offset 1"},
             Case{"====", "invalid padding at offset 0"},
             Case{"Zh==", "non-canonical last symbol 0x68 ('h') at offset 1: its unused bits are not zero"},
             Case{"Zm9=", "non-canonical last symbol 0x39 ('9') at offset 2: its unused bits are not zero"},
         }) {
        auto r = decode_base64_standard(c.in);
        ASSERT_FALSE(r.ok()) << c.in;
        EXPECT_EQ(r.error(), c.error) << c.in;
    }
}

TEST(DataUrl, TakesThePayloadAfterTheFirstCommaWhateverTheMediaType) {
    // Whatever precedes the comma is accepted, including "anything at all" and nothing at all, and
    // the spaces, CR, LF and tab around the payload are trimmed.
    for (const char* url : {"data:image/png;base64,aGk=", "data:image/jpeg;base64,aGk=", "anything at all,aGk=",
                            "data:image/png;base64,  aGk=\r\n\t ", ",aGk="}) {
        auto r = png_bytes_from_data_url(url);
        ASSERT_TRUE(r.ok()) << url << ": " << r.error();
        EXPECT_EQ(text_of(*r), "hi") << url;
    }
}

TEST(DataUrl, FailsWithTheFixedTexts) {
    struct Case {
        std::string in;
        std::string error;
    };
    for (const auto& c : {
             // A missing comma, an empty payload, a payload of only white space and the empty
             // string all give the same message.
             Case{"data:image/png;base64", "invalid png data url"},
             Case{"data:image/png;base64,", "invalid png data url"},
             Case{"data:image/png;base64,   \n", "invalid png data url"},
             Case{"", "invalid png data url"},
             Case{"data:image/png;base64,aGk",
                  "decode png failed: invalid length 3: standard Base64 comes in groups "
                  "of 4 symbols, padded with \"=\""},
             Case{"data:image/png;base64,aG k=", "decode png failed: invalid byte 0x20 at offset 2"},
             // Only the first comma splits; a second one is part of the payload.
             Case{"data:,aGk=,aGk=", "decode png failed: invalid padding at offset 3"},
         }) {
        auto r = png_bytes_from_data_url(c.in);
        ASSERT_FALSE(r.ok()) << c.in;
        EXPECT_EQ(r.error(), c.error) << c.in;
    }
}

TEST(DataUrl, RefusesOversizedInputBeforeDecoding) {
    // The prefix is 22 characters long; resize fills up to the limit plus one with 'A', which
    // gives the 33554433 in the expected message.
    std::string url = "data:image/png;base64,";
    url.resize(max_share_data_url_length + 1, 'A');
    auto r = png_bytes_from_data_url(url);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "invalid png data url: 33554433 characters exceed the limit of 33554432");

    // 33554432 - 2 = 33554430 characters, of which 33554430 - 22 = 33554408 form the payload, a
    // multiple of 4, so the loop removes nothing; an all-'A' payload has no non-zero leftover bits
    // and decodes in full.
    url.resize(max_share_data_url_length - 2, 'A');  // payload length a multiple of 4 again
    while ((url.size() - 22) % 4 != 0) {
        url.pop_back();
    }
    EXPECT_TRUE(png_bytes_from_data_url(url).ok());
}

}  // namespace
}  // namespace norvale
